// What platform/file.h declares that is the same on every system: the checks of the arguments
// of the open and of the renames, made once before the backend (platform/system/native.h) is
// asked.
#include "platform/file.h"

#include "platform/path_limits.h"
#include "platform/system/native.h"

#include <cstring>

void sys::native::CheckFileArguments(const char* path, unsigned int openFlags) {
    if (path == nullptr)
        throw new CFileException(CFileException::badPath, kInvalidParameter, "");
    // Only reading is offered; a request to write is refused rather than half honoured.
    if ((openFlags & 0x3u) != 0)
        throw new CFileException(kWriteModeCause, kInvalidParameter, path);
    // A path past the limits does not fit the system's buffers; it is refused whole rather
    // than let a long-path prefix or a cut name reach some other file.
    if (std::strlen(path) > static_cast<size_t>(kMaxPathBytes))
        throw new CFileException(CFileException::badPath, kPathTooLong, path);
}

namespace {

// The checks of every rename's two paths: 0, or the system's error for them.
long CheckRenamePaths(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr)
        return sys::native::kInvalidParameter;
    // A path past the limits is refused whole, never cut to fit: a cut path names another file.
    if (!sys::FitsPathLimits(oldPath) || !sys::FitsPathLimits(newPath))
        return sys::native::kPathTooLong;
    return 0;
}

} // namespace

void CFile::Rename(const char* oldPath, const char* newPath) {
    if (const long error = CheckRenamePaths(oldPath, newPath))
        CFileException::ThrowOsError(error, oldPath);
    // Deliberate: what the old path names is not looked at; a file replaced by a folder
    // after Browse is renamed like the file, as the system's own rename would.
    if (const long error = sys::native::RenameNoReplace(oldPath, newPath))
        CFileException::ThrowOsError(error, oldPath);
}

namespace sys {

long RenameBatch::Rename(const char* oldPath, const char* newPath, FileIdentity& identity,
                         long& identityError) {
    identityError = 0;
    if (const long error = CheckRenamePaths(oldPath, newPath))
        return error;
    // Deliberate: what the old path names is not looked at, as in CFile::Rename.
    return native::RenameIdentified(*m_memory, oldPath, newPath, identity, identityError);
}

RenameBackResult RenameBatch::RenameBack(const char* path, const char* oldPath,
                                         const FileIdentity& recorded, long& osError) {
    osError = CheckRenamePaths(path, oldPath);
    if (osError != 0)
        return RenameBackResult::refused;
    return native::RenameBackIfSame(*m_memory, path, oldPath, recorded, osError);
}

} // namespace sys
