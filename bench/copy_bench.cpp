// What a copy run costs next to the ways of copying the same files that it can be measured
// against, side by side on the same file system, in one process.
//
// Two sets of files, made once with content of their own in a fresh folder: 2,000 files of
// 50 KB (small photos, documents) and 100 files of 6 MB (camera photos). For each set every
// repetition times each way once, into an empty destination folder that is removed afterwards,
// the order of the ways turning by one each repetition; before each timed part the file system
// is synced, so that no way pays for what the one before it left dirty. The ways:
//
//   orvane        the copy run behind "Start Change" (the dialog on the model toolkit with the
//                 POSIX services), from the click to its end;
//   cp -p         `cp -p` over the files into the folder, as a whole process: not durable;
//   file by file  a bare durable loop: copy to a hidden spare (open, fstat, open O_EXCL with
//                 the source's mode, copy_file_range, futimens), fsync, close, then the
//                 no-replace rename (renameat2 RENAME_NOREPLACE), file by file;
//   batch floor   the same spares all written first, one syncfs(), then all the renames: the
//                 least a durable copy of the whole set can wait for the disk;
//   4 threads     the file-by-file loop in four threads over interleaved shares of the files.
//
// Each repetition gives the run's time over each way's; the ratios are printed with their
// minimum, median and maximum over the repetitions, and the medians of the times themselves.
// "best durable" is, each repetition, the fastest of the durable ways (file by file, batch
// floor, 4 threads).
//
// Usage: copy_bench [repetitions] [small|photos ...]   (defaults: 7; small photos)
// The folder is made under $ORVANE_BENCH_DIR, else $TMPDIR, else /tmp. Pin it to a few cores
// (taskset) on a shared machine.
#include "bench/away_from_presets.h"
#include "bench/statistics.h"
#include "dialog/orvane_dialog.h"
#include "platform/toolkit/model/model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

using bench::Median;

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

std::string MakeTempFolder() {
    const char* base = std::getenv("ORVANE_BENCH_DIR");
    if (base == nullptr)
        base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/orvane-copy-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("mkdtemp");
    return pattern;
}

void SyncFileSystem(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

std::string SourceName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "IMG_%05d.JPG", i);
    return name;
}

std::string CopyName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "trip%04d.jpg", i);
    return name;
}

// The set's files, each of its own bytes (a simple generator seeded by its number).
void MakeSources(const std::string& folder, int count, size_t size) {
    std::vector<unsigned char> bytes(size);
    for (int i = 0; i < count; ++i) {
        unsigned long long state = 0x9e3779b97f4a7c15ULL * static_cast<unsigned long long>(i + 1);
        for (unsigned char& byte : bytes) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(state >> 56);
        }
        const std::string path = folder + "/" + SourceName(i);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), size) != static_cast<ssize_t>(size))
            Fail(path);
        close(fd);
    }
}

// ---- the ways --------------------------------------------------------------------------------

struct Set {
    const char* name;
    int count;
    size_t size;
};

void TimeOrvane(const std::string& sources, const std::string& destination, int count) {
    model::Reset();
    COrvane dialog;
    model::Open(dialog);
    model::SetText(dialog, IDC_DIRECTORY, sources.c_str());
    model::SetText(dialog, IDC_HEADER, "trip");
    for (int i = 0; i < count; ++i)
        dialog.m_listSelected.AddString(SourceName(i).c_str());
    dialog.m_nSelectedCount = count;
    dialog.m_strCopyDest = destination.c_str();
    model::Click(dialog, IDC_COPY_RENAME);
    model::Click(dialog, IDC_START_CHANGE);
    const std::string done = model::Text(dialog, IDC_RENAMED_COUNT).str();
    if (done != std::to_string(count) || !model::MessageBoxes().empty()) {
        std::fprintf(stderr, "the run copied %s of %d files\n", done.c_str(), count);
        std::exit(1);
    }
    model::Close(dialog);
}

void TimeCp(const std::string& sources, const std::string& destination, int count) {
    std::vector<std::string> arguments = {"cp", "-p"};
    for (int i = 0; i < count; ++i)
        arguments.push_back(sources + "/" + SourceName(i));
    arguments.push_back(destination);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("cp -p");
}

// Copies one source to a hidden spare keeping its mode and time; fsync when `sync`.
void WriteSpare(const std::string& from, const std::string& spare, bool sync) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (in < 0 || fstat(in, &info) != 0)
        Fail(from);
    const int out =
        open(spare.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0)
        Fail(spare);
    for (off_t done = 0; done < info.st_size;) {
        const ssize_t copied =
            copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(info.st_size - done), 0);
        if (copied <= 0)
            Fail("copy_file_range");
        done += copied;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(out, times) != 0 || (sync && fsync(out) != 0) || close(out) != 0)
        Fail(spare);
    close(in);
}

void MoveNoReplace(const std::string& from, const std::string& to) {
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        Fail(to);
}

std::string SparePath(const std::string& destination, int i) {
    return destination + "/.spare-" + std::to_string(i);
}

void FileByFile(const std::string& sources, const std::string& destination, int first, int step,
                int count) {
    for (int i = first; i < count; i += step) {
        WriteSpare(sources + "/" + SourceName(i), SparePath(destination, i), true);
        MoveNoReplace(SparePath(destination, i), destination + "/" + CopyName(i));
    }
}

void TimeFileByFile(const std::string& sources, const std::string& destination, int count) {
    FileByFile(sources, destination, 0, 1, count);
}

void TimeBatchFloor(const std::string& sources, const std::string& destination, int count) {
    for (int i = 0; i < count; ++i)
        WriteSpare(sources + "/" + SourceName(i), SparePath(destination, i), false);
    SyncFileSystem(destination);
    for (int i = 0; i < count; ++i)
        MoveNoReplace(SparePath(destination, i), destination + "/" + CopyName(i));
}

void TimeFourThreads(const std::string& sources, const std::string& destination, int count) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { FileByFile(sources, destination, t, 4, count); });
    for (std::thread& thread : threads)
        thread.join();
}

struct Way {
    const char* name;
    bool durable;
    void (*run)(const std::string& sources, const std::string& destination, int count);
};

const Way kWays[] = {
    {"orvane", true, TimeOrvane},           {"cp -p", false, TimeCp},
    {"file by file", true, TimeFileByFile}, {"batch floor", true, TimeBatchFloor},
    {"4 threads", true, TimeFourThreads},
};
constexpr int kWayCount = sizeof(kWays) / sizeof(kWays[0]);

double TimeWay(const Way& way, const std::string& root, const std::string& sources, int count) {
    const std::string destination = root + "/dest";
    if (mkdir(destination.c_str(), 0777) != 0)
        Fail(destination);
    SyncFileSystem(root);
    const Clock::time_point start = Clock::now();
    way.run(sources, destination, count);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::error_code ignored;
    std::filesystem::remove_all(destination, ignored);
    return seconds;
}

void Measure(const Set& set, int repetitions) {
    const std::string root = MakeTempFolder();
    const std::string sources = root + "/sources";
    if (mkdir(sources.c_str(), 0777) != 0)
        Fail(sources);
    MakeSources(sources, set.count, set.size);

    std::vector<std::vector<double>> times(kWayCount);
    for (int r = 0; r < repetitions; ++r) {
        for (int k = 0; k < kWayCount; ++k) {
            const int w = (k + r) % kWayCount;
            times[w].push_back(TimeWay(kWays[w], root, sources, set.count));
        }
    }

    std::printf("\n%s: %d files of %zu KB, %d repetitions, order turning\n", set.name, set.count,
                set.size / 1024, repetitions);
    std::printf("%-14s %10s | %-24s\n", "way", "median ms", "orvane / it: min median max");
    std::vector<double> best(static_cast<size_t>(repetitions), 1e99);
    for (int w = 0; w < kWayCount; ++w) {
        std::vector<double> ratios;
        for (int r = 0; r < repetitions; ++r) {
            ratios.push_back(times[0][static_cast<size_t>(r)] / times[w][static_cast<size_t>(r)]);
            if (w != 0 && kWays[w].durable)
                best[static_cast<size_t>(r)] =
                    std::min(best[static_cast<size_t>(r)], times[w][static_cast<size_t>(r)]);
        }
        std::printf("%-14s %10.1f | %6.2f %6.2f %6.2f\n", kWays[w].name, Median(times[w]) * 1e3,
                    *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
        ratios.push_back(times[0][static_cast<size_t>(r)] / best[static_cast<size_t>(r)]);
    std::printf("%-14s %10.1f | %6.2f %6.2f %6.2f\n", "best durable", Median(best) * 1e3,
                *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace

int main(int argc, char** argv) {
    bench::KeepAwayFromPresets();
    int repetitions = 7;
    if (argc > 1)
        repetitions = std::max(1, std::atoi(argv[1]));
    const Set sets[] = {{"small", 2000, 50 * 1024}, {"photos", 100, 6 * 1024 * 1024}};
    for (const Set& set : sets) {
        bool wanted = argc <= 2;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], set.name) == 0;
        if (wanted)
            Measure(set, repetitions);
    }
    return 0;
}
