// POSIX: what kind of file a path names.
#include "platform/system.h"

#include <sys/stat.h>

namespace sys {

bool IsRegularFile(const char* path) {
    // stat, not lstat: a link to a photo is chosen as the photo is, as the picker shows it.
    struct stat info{};
    return path != nullptr && *path != '\0' && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace sys
