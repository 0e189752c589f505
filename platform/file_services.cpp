// The rename run's two file services, the same on every system: the checks of their arguments
// are made here once, and the backend (platform/system/native.h) does the native operation.
#include "platform/system/native.h"

#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system.h"

#include <atomic>

void CFile::Rename(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr)
        CFileException::ThrowOsError(sys::native::kInvalidParameter, oldPath);
    // A path past the limits is refused whole, never cut to fit: a cut path names another file.
    if (!sys::FitsPathLimits(oldPath) || !sys::FitsPathLimits(newPath))
        CFileException::ThrowOsError(sys::native::kPathTooLong, oldPath);
    // Deliberate: what the old path names is not looked at; a file replaced by a folder
    // after Browse is renamed like the file, as the system's own rename would.
    if (const long error = sys::native::RenameNoReplace(oldPath, newPath))
        CFileException::ThrowOsError(error, oldPath);
}

namespace sys {

std::string native::SpareName(const std::string& folder, const char* kind, unsigned long process) {
    static std::atomic<unsigned long> counter{0};
    const std::string n = std::to_string(counter++);
    const std::string name = folder + ".orvane-" + kind + "-" + std::to_string(process) + "-" + n;
    return name.size() <= static_cast<size_t>(kMaxPathBytes) ? name : folder + ".o" + n;
}

// The test hook of every system backend's copy, defined once.
void (*native::testing::g_afterCopyWrite)(const char* path, long long bytesSoFar) = nullptr;

BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists) {
    long error = 0;
    if (source == nullptr || destination == nullptr)
        error = native::kInvalidParameter;
    else if (!FitsPathLimits(source) || !FitsPathLimits(destination))
        error = native::kPathTooLong;
    else
        error = native::Copy(source, destination, failIfExists != FALSE);
    native::SetCopyError(error);
    return error == 0 ? TRUE : FALSE;
}

} // namespace sys
