// Files that are no regular files, for the tests of what reads or copies one: a FIFO, and a
// symbolic link to a device of the host. Made on POSIX; elsewhere they cannot be made, and the
// callers leave those cases out.
#pragma once

#include <string>

namespace testsupport {

// A FIFO at the path (in the platform's form): true when it was made.
bool MakeFifo(const std::string& path);
// A symbolic link at the path to a host path such as /dev/zero: true when it was made.
bool MakeHostLink(const std::string& path, const std::string& hostTarget);

} // namespace testsupport
