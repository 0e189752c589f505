// What a whole "Start Change" costs next to the bare system calls it cannot avoid.
//
// For N files in a fresh temporary folder, the run (the dialog on the model toolkit with the
// POSIX services, its selection list filled as Browse would fill it) is timed from the click
// to its end. In the same process and on the same file system, a bare loop does the same file
// work: renameat2 with RENAME_NOREPLACE over N files for a rename run; for a copy run, the
// system calls that a copy keeping the mode and the modification time cannot avoid (open the
// source, fstat it, open the new file with O_EXCL and the source's mode, copy_file_range until
// the source's size is copied, futimens, close both; fchmod only where the umask took bits
// away). The two alternate, the one that goes first alternating too, for several repetitions;
// the ratio of the medians is printed, and the fastest and slowest of each. A copy run also gets
// two reference lines: the bare loop that copies the bytes alone (open, copy_file_range to the end,
// close), and `cp -p` over the same files into an empty folder, timed as a whole process.
//
// Numbered names have four digits, so a numbered run over more than 10,000 entries meets a
// name it gave already at entry 10,000 and stops there; its bare loop does the same work (the
// same renames or copies and the one refused). The extension-only run gives every entry a
// name of its own and so runs over all N. The undo of an extension-only run is timed from the
// answer to its question to its end, against a bare loop of renameat2 back, last first. Each
// rename mode also gets a reference line against its bare loop with an lstat a file, the
// identity the run records and the undo checks.
//
// rename_bench_qt (the linux-qt build) is the same program with the window shown in Qt
// widgets, painting as the run goes (platform/toolkit/qt); the run is timed until the window
// shows its end. Run it offscreen (QT_QPA_PLATFORM=offscreen) or on a display.
//
// Usage: rename_bench [repetitions] [N...]   (defaults: 5; 1000 10000 100000)
// The folder is made under $ORVANE_BENCH_DIR, else $TMPDIR, else /tmp.
#include "bench/away_from_presets.h"
#include "bench/peak_memory.h"
#include "dialog/orvane_dialog.h"
#include "platform/toolkit/model/model.h"
#include "platform/toolkit/model/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { Numbered, ExtensionOnly, Copy, Undo };

const char* NameOf(Mode mode) {
    switch (mode) {
    case Mode::Numbered:
        return "rename, numbered";
    case Mode::ExtensionOnly:
        return "rename, extension only";
    case Mode::Copy:
        return "copy, numbered";
    case Mode::Undo:
        return "undo, extension only";
    }
    return "";
}

// Serials wrap after this many entries: the numbered runs stop at the first repeat.
constexpr int kDistinctSerials = 10000;

int EntriesDone(Mode mode, int n) {
    return mode == Mode::ExtensionOnly || mode == Mode::Undo ? n : std::min(n, kDistinctSerials);
}

class Folder {
public:
    Folder() {
        const char* base = std::getenv("ORVANE_BENCH_DIR");
        if (base == nullptr)
            base = std::getenv("TMPDIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/orvane-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string OldName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "f%06d.dat", i);
    return name;
}

// N small files, each with content of its own, as a folder of photos would be (in size
// classes the page cache holds: the benchmark is about the run, not the disk).
void MakeFiles(const Folder& folder, int n) {
    char content[256];
    for (int i = 0; i < n; ++i) {
        const std::string path = folder.path() + "/" + OldName(i);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const int length =
            std::snprintf(content, sizeof(content), "photo %d of %d, some bytes to copy: %0*d\n", i,
                          n, 100 + i % 100, i);
        if (fd < 0 || write(fd, content, static_cast<size_t>(length)) != length) {
            std::perror(path.c_str());
            std::exit(1);
        }
        close(fd);
    }
}

// Wall-clock time of the timed part, and the CPU time it spent in the program and in the
// kernel, so that an extra cost of the run can be told from the file system's own noise.
struct Timing {
    double wall = 0;
    double user = 0;
    double system = 0;
};

class Stopwatch {
public:
    // Writes back what the setup left dirty first, so that the timed part does not share
    // the disk with it.
    explicit Stopwatch(const Folder& folder) {
        const int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            syncfs(fd);
            close(fd);
        }
        getrusage(RUSAGE_SELF, &m_usage);
        m_start = Clock::now();
    }
    Timing Stop() const {
        Timing timing;
        timing.wall = std::chrono::duration<double>(Clock::now() - m_start).count();
        struct rusage now{};
        getrusage(RUSAGE_SELF, &now);
        timing.user = Seconds(now.ru_utime) - Seconds(m_usage.ru_utime);
        timing.system = Seconds(now.ru_stime) - Seconds(m_usage.ru_stime);
        return timing;
    }

private:
    static double Seconds(const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
    }
    struct rusage m_usage{};
    Clock::time_point m_start;
};

// ---- the run ---------------------------------------------------------------------------------

Timing TimeRun(Mode mode, int n) {
    Folder folder;
    MakeFiles(folder, n);
    model::Reset();
    COrvane dialog;
    model::Open(dialog);
    model::SetText(dialog, IDC_DIRECTORY, folder.path().c_str());
    model::SetText(dialog, IDC_HEADER, "trip");
    for (int i = 0; i < n; ++i)
        dialog.m_listSelected.AddString(OldName(i).c_str());
    dialog.m_nSelectedCount = n;
    if (mode == Mode::ExtensionOnly || mode == Mode::Undo)
        model::Click(dialog, IDC_EXT_ONLY);
    if (mode == Mode::Copy)
        model::Click(dialog, IDC_COPY_RENAME);

    // The undo is timed from the answer to its question to its end; the run before it is not.
    if (mode == Mode::Undo) {
        model::Click(dialog, IDC_START_CHANGE);
        model::AnswerMessageBoxes({IDYES});
    }
    model::ViewSettle();
    const Stopwatch stopwatch(folder);
    if (mode == Mode::Undo)
        model::ChooseMenuCommand(dialog, IDM_UNDO);
    else
        model::Click(dialog, IDC_START_CHANGE);
    // Where the window is shown (the Qt build), until it shows the end of the run.
    model::ViewSettle();
    const Timing timing = stopwatch.Stop();

    const int done = EntriesDone(mode, n);
    const std::string count = model::Text(dialog, IDC_RENAMED_COUNT).str();
    const size_t messages = model::MessageBoxes().size();
    const bool whole = mode == Mode::Undo
                           ? count.empty() && messages == 1 &&
                                 access((folder.path() + "/" + OldName(n - 1)).c_str(), F_OK) == 0
                           : count == std::to_string(done) && messages == (done < n ? 1u : 0u);
    model::AnswerMessageBoxes({});
    if (!whole) {
        std::fprintf(stderr, "%s, %d files: the run finished %s entries with %zu messages\n",
                     NameOf(mode), n, count.c_str(), messages);
        std::exit(1);
    }
    model::Close(dialog);
    return timing;
}

// ---- the bare loops --------------------------------------------------------------------------

int BareRename(const char* from, const char* to) {
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

bool BareCopy(const char* from, const char* to) {
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    ssize_t copied;
    while ((copied = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0)) > 0) {
    }
    close(out);
    close(in);
    return copied == 0;
}

// The umask of this process, read once (setting it back at once).
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        const mode_t old = umask(022);
        umask(old);
        return old;
    }();
    return mask;
}

// What a copy that keeps the mode and the modification time cannot do without.
bool BareCopyKeeping(const char* from, const char* to) {
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info{};
    if (fstat(in, &info) != 0) {
        close(in);
        return false;
    }
    const mode_t mode = info.st_mode & 0777;
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    for (off_t done = 0; ok && done < info.st_size;) {
        const ssize_t copied =
            copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(info.st_size - done), 0);
        ok = copied > 0;
        done += copied;
    }
    if (ok && (mode & ~ProcessUmask()) != mode)
        ok = fchmod(out, mode) == 0;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ok = ok && futimens(out, times) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    return ok;
}

enum class CopyFloor { KeepingModeAndTime, BytesOnly };

// A rename's floor once the file's identity is kept too: an lstat of the file under its new
// name after each rename (the run's record), or before each rename back (the undo's check).
bool g_withIdentity = false;

bool IdentityRead(const char* path) {
    struct stat info{};
    return !g_withIdentity || lstat(path, &info) == 0;
}

Timing TimeBareLoop(Mode mode, int n, CopyFloor floor = CopyFloor::KeepingModeAndTime) {
    Folder folder;
    MakeFiles(folder, n);
    const std::string& dir = folder.path();
    const int done = EntriesDone(mode, n);
    char from[4096];
    char to[4096];

    // The undo's floor: the same files under the names the run gave them, renamed back.
    if (mode == Mode::Undo) {
        for (int k = 0; k < n; ++k) {
            std::snprintf(from, sizeof(from), "%s/f%06d.dat", dir.c_str(), k);
            std::snprintf(to, sizeof(to), "%s/f%06d.jpg", dir.c_str(), k);
            if (BareRename(from, to) != 0)
                std::exit(1);
        }
    }
    const Stopwatch stopwatch(folder);
    if (mode == Mode::Copy)
        mkdir((dir + "/new").c_str(), 0777);
    int i = 0;
    for (; i < n; ++i) {
        std::snprintf(from, sizeof(from), "%s/f%06d.dat", dir.c_str(), i);
        bool ok;
        switch (mode) {
        case Mode::Numbered:
            std::snprintf(to, sizeof(to), "%s/trip%04d.jpg", dir.c_str(), i % kDistinctSerials);
            ok = BareRename(from, to) == 0 && IdentityRead(to);
            break;
        case Mode::ExtensionOnly:
            std::snprintf(to, sizeof(to), "%s/f%06d.jpg", dir.c_str(), i);
            ok = BareRename(from, to) == 0 && IdentityRead(to);
            break;
        case Mode::Undo:
            // Last first, as the undo goes.
            std::snprintf(from, sizeof(from), "%s/f%06d.jpg", dir.c_str(), n - 1 - i);
            std::snprintf(to, sizeof(to), "%s/f%06d.dat", dir.c_str(), n - 1 - i);
            ok = IdentityRead(from) && BareRename(from, to) == 0;
            break;
        case Mode::Copy:
        default:
            std::snprintf(to, sizeof(to), "%s/new/trip%04d.jpg", dir.c_str(), i % kDistinctSerials);
            ok = floor == CopyFloor::BytesOnly ? BareCopy(from, to) : BareCopyKeeping(from, to);
            break;
        }
        if (!ok)
            break;
    }
    const Timing timing = stopwatch.Stop();
    if (i != done) {
        std::fprintf(stderr, "%s, %d files: the bare loop did %d entries\n", NameOf(mode), n, i);
        std::exit(1);
    }
    return timing;
}

// `cp -p` over the same N files into an empty folder, as a whole process: its start, its own
// reading of the arguments, the copies and its end.
Timing TimeCpPreserving(int n) {
    Folder folder;
    MakeFiles(folder, n);
    const std::string destination = folder.path() + "/new";
    mkdir(destination.c_str(), 0777);
    std::vector<std::string> arguments = {"cp", "-p"};
    for (int i = 0; i < n; ++i)
        arguments.push_back(folder.path() + "/" + OldName(i));
    arguments.push_back(destination);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const Stopwatch stopwatch(folder);
    pid_t child = 0;
    int status = -1;
    const bool ran = posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) == 0 &&
                     waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    const Timing timing = stopwatch.Stop();
    if (!ran) {
        std::fprintf(stderr, "cp -p over %d files failed (status %d)\n", n, status);
        std::exit(1);
    }
    return timing;
}

double Least(const std::vector<Timing>& timings) {
    double least = timings.front().wall;
    for (const Timing& timing : timings)
        least = std::min(least, timing.wall);
    return least;
}

double Most(const std::vector<Timing>& timings) {
    double most = timings.front().wall;
    for (const Timing& timing : timings)
        most = std::max(most, timing.wall);
    return most;
}

double Median(const std::vector<Timing>& timings, double Timing::* part) {
    std::vector<double> values;
    for (const Timing& timing : timings)
        values.push_back(timing.*part);
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// ---- peak memory -----------------------------------------------------------------------------

// Runs a whole extension-only run over n files in a child process and reports the child's
// peak resident size (KiB) with the dialog open and the list filled, and at the end.
void ReportPeakMemory(int n) {
    // Made and removed here: the child ends with _exit, which runs no destructor.
    Folder folder;
    const std::vector<long> peaks = bench::PeaksInChild(2, [&](const std::function<void()>& mark) {
        MakeFiles(folder, n);
        model::Reset();
        COrvane dialog;
        model::Open(dialog);
        model::SetText(dialog, IDC_DIRECTORY, folder.path().c_str());
        for (int i = 0; i < n; ++i)
            dialog.m_listSelected.AddString(OldName(i).c_str());
        dialog.m_nSelectedCount = n;
        model::Click(dialog, IDC_EXT_ONLY);
        mark();
        model::Click(dialog, IDC_START_CHANGE);
        mark();
        model::Close(dialog);
    });
    if (!peaks.empty())
        std::printf("peak memory, %d files (extension-only run in a child): %ld KiB with the "
                    "list filled, %ld KiB after the run\n",
                    n, peaks[0], peaks[1]);
    // What the undo record holds beyond the two paths of each file: its identity.
    const size_t identity = sizeof(COrvane::UndoEntry) - 2 * sizeof(CString);
    std::printf("undo record: %zu bytes an entry beside its paths' text, %zu of them the file's "
                "identity; %.0f KiB for 10,000 entries\n",
                sizeof(COrvane::UndoEntry), identity,
                10000.0 * static_cast<double>(identity) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    bench::KeepAwayFromPresets();
    int repetitions = 5;
    std::vector<int> sizes;
    if (argc > 1)
        repetitions = std::max(1, std::atoi(argv[1]));
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    // ORVANE_BENCH_ONLY=run or =bare times one side alone (for a profiler); the ratio is then
    // meaningless. ORVANE_BENCH_MODES=numbered,extension,copy picks the modes.
    const char* only = std::getenv("ORVANE_BENCH_ONLY");
    const char* modes = std::getenv("ORVANE_BENCH_MODES");
    auto wanted = [&](Mode mode) {
        const char* key = mode == Mode::Numbered        ? "numbered"
                          : mode == Mode::ExtensionOnly ? "extension"
                          : mode == Mode::Undo          ? "undo"
                                                        : "copy";
        return modes == nullptr || std::strstr(modes, key) != nullptr;
    };

    // First, while this process has shown no window: a child of one that has cannot show its
    // own (the Qt build).
    ReportPeakMemory(*std::max_element(sizes.begin(), sizes.end()));

    std::printf("%-24s %7s %7s %10s %10s %6s %8s | %9s %9s | %9s %9s\n", "mode", "files", "done",
                "run ms", "bare ms", "ratio", "run us/f", "run user", "bare user", "run sys",
                "bare sys");
    for (const int n : sizes) {
        for (const Mode mode : {Mode::Numbered, Mode::ExtensionOnly, Mode::Copy, Mode::Undo}) {
            if (!wanted(mode))
                continue;
            std::vector<Timing> runs;
            std::vector<Timing> bares;
            for (int r = 0; r < repetitions; ++r) {
                if (only != nullptr) {
                    // Profiling one side alone: the other is not run at all.
                    if (std::strcmp(only, "run") == 0)
                        runs.push_back(TimeRun(mode, n));
                    else
                        bares.push_back(TimeBareLoop(mode, n));
                    continue;
                }
                if (r % 2 == 0) {
                    runs.push_back(TimeRun(mode, n));
                    bares.push_back(TimeBareLoop(mode, n));
                } else {
                    bares.push_back(TimeBareLoop(mode, n));
                    runs.push_back(TimeRun(mode, n));
                }
            }
            if (runs.empty())
                runs.push_back(Timing{1e-9, 0, 0});
            if (bares.empty())
                bares.push_back(Timing{1e-9, 0, 0});
            const double run = Median(runs, &Timing::wall);
            const double bare = Median(bares, &Timing::wall);
            const int done = EntriesDone(mode, n);
            std::printf("%-24s %7d %7d %10.1f %10.1f %6.3f %8.2f | %9.1f %9.1f | %9.1f %9.1f\n",
                        NameOf(mode), n, done, run * 1e3, bare * 1e3, run / bare, run * 1e6 / done,
                        Median(runs, &Timing::user) * 1e3, Median(bares, &Timing::user) * 1e3,
                        Median(runs, &Timing::system) * 1e3, Median(bares, &Timing::system) * 1e3);
            if (only == nullptr)
                std::printf("%-24s %7d %7d  run min %.1f max %.1f ms, bare min %.1f max %.1f ms\n",
                            "  spread", n, done, Least(runs) * 1e3, Most(runs) * 1e3,
                            Least(bares) * 1e3, Most(bares) * 1e3);
            if (mode != Mode::Copy && only == nullptr) {
                // Reference line: the same run's median against a bare loop that also reads
                // each file's identity, as the run and the undo must.
                std::vector<Timing> identified;
                g_withIdentity = true;
                for (int r = 0; r < repetitions; ++r)
                    identified.push_back(TimeBareLoop(mode, n));
                g_withIdentity = false;
                const double floor = Median(identified, &Timing::wall);
                std::printf("%-24s %7d %7d %10.1f %10.1f %6.3f\n", "  vs bare + lstat", n, done,
                            run * 1e3, floor * 1e3, run / floor);
            }
            if (mode == Mode::Copy && only == nullptr) {
                // Reference lines: the same run's median against a floor that keeps neither the
                // mode nor the time, and against cp -p (whose ratio below 1 means the run is
                // faster).
                std::vector<Timing> bytesOnly;
                std::vector<Timing> cp;
                for (int r = 0; r < repetitions; ++r) {
                    bytesOnly.push_back(TimeBareLoop(mode, n, CopyFloor::BytesOnly));
                    cp.push_back(TimeCpPreserving(std::min(n, kDistinctSerials)));
                }
                const double bytes = Median(bytesOnly, &Timing::wall);
                const double cpWall = Median(cp, &Timing::wall);
                std::printf("%-24s %7d %7d %10.1f %10.1f %6.3f\n", "  vs bare bytes only", n, done,
                            run * 1e3, bytes * 1e3, run / bytes);
                std::printf("%-24s %7d %7d %10.1f %10.1f %6.3f\n", "  vs cp -p (process)", n, done,
                            run * 1e3, cpWall * 1e3, run / cpWall);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
