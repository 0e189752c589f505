/*
 * Makes each special file with a single system call; a path that already exists gives false.
 */
#include "support/special_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

bool MakeHostLink(const std::string& path, const std::string& hostTarget) {
    return symlink(hostTarget.c_str(), path.c_str()) == 0;
}

} // namespace testsupport
