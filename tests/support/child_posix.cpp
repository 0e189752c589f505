#include "support/child.h"
#include "support/read_all.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Opens the path one component at a time where it is longer than PATH_MAX, so that a
// program or folder that deep can be reached too.
int OpenPath(const std::string& path, int flags) {
    const int direct = open(path.c_str(), flags | O_CLOEXEC);
    if (direct >= 0 || errno != ENAMETOOLONG)
        return direct;
    int at = open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t from = 0;
    while (at >= 0) {
        size_t end = path.find('/', from);
        const bool last = end == std::string::npos;
        if (last)
            end = path.size();
        if (end > from) {
            const std::string part = path.substr(from, end - from);
            const int next =
                openat(at, part.c_str(), (last ? flags : O_RDONLY | O_DIRECTORY) | O_CLOEXEC);
            close(at);
            at = next;
        }
        if (last)
            break;
        from = end + 1;
    }
    return at;
}

// The exec argument vector of the program and its arguments: pointers into `argv`, which
// must outlive them, ended by a null.
std::vector<char*> ArgvOf(std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for the child through interruptions: true with its status as waitpid gives it.
bool Wait(pid_t child, int& status) {
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Forks a child that runs `inChild` with the write end of a pipe (it must end the child
// itself), and reads what the child writes there to its end: the child's pid, or -1 when no
// pipe or no child could be made.
pid_t ForkReading(const std::function<void(int writeEnd)>& inChild, std::string& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        inChild(pipeEnds[1]);
        _exit(127);
    }
    close(pipeEnds[1]);
    output = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    return child;
}

} // namespace

std::string SelfPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder, const Environment& environment,
               const std::string& logPath) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<char*> pointers = ArgvOf(argv);

    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0 || dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0)
            _exit(125);
        // Through descriptors, so that neither the program's path nor the folder's has to
        // fit PATH_MAX.
        const int here = OpenPath(folder, O_RDONLY | O_DIRECTORY);
        const int executable = OpenPath(program, O_RDONLY);
        if (here < 0 || fchdir(here) != 0 || executable < 0)
            _exit(126);
        // A child that never ends (a reader waiting on a FIFO) is stopped by the alarm, which
        // the program inherits, and fails the test rather than hangs it.
        alarm(120);
        fexecve(executable, pointers.data(), environ);
        _exit(127);
    }
    int status = 0;
    if (!Wait(child, status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildResult RunInChild(const std::function<std::string()>& body) {
    ChildResult result{false, -1, std::string()};
    const pid_t child = ForkReading(
        [&](int writeEnd) {
            const std::string report = body();
            for (size_t written = 0; written < report.size();) {
                const ssize_t wrote =
                    write(writeEnd, report.data() + written, report.size() - written);
                if (wrote <= 0)
                    break;
                written += static_cast<size_t>(wrote);
            }
            _exit(0);
        },
        result.report);
    if (child > 0 && Wait(child, result.status))
        result.exitedCleanly = WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
    return result;
}

ChildRun RunCapturing(const std::string& program, const std::vector<std::string>& args,
                      const Environment& environment, const std::vector<std::string>& unset) {
    ChildRun run;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<char*> pointers = ArgvOf(argv);
    const pid_t child = ForkReading(
        [&](int writeEnd) {
            dup2(writeEnd, STDOUT_FILENO);
            dup2(writeEnd, STDERR_FILENO);
            close(writeEnd);
            for (const std::string& name : unset)
                unsetenv(name.c_str());
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            alarm(120);
            execv(pointers[0], pointers.data());
            _exit(127);
        },
        run.output);
    int status = 0;
    if (child > 0 && Wait(child, status) && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace testsupport
