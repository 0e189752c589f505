#include "support/child_posix.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ChildResult RunInChild(const std::function<std::string()>& body) {
    ChildResult result{false, -1, std::string()};
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return result;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string report = body();
        for (size_t written = 0; written < report.size();) {
            const ssize_t wrote =
                write(pipeEnds[1], report.data() + written, report.size() - written);
            if (wrote <= 0)
                break;
            written += static_cast<size_t>(wrote);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    char buffer[1024];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        result.report.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (waitpid(child, &result.status, 0) == child)
        result.exitedCleanly = WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
    return result;
}

} // namespace testsupport
