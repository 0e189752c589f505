// System axis: what a system backend (platform/system/<name>/rename_<name>.cpp) provides to the
// shared file services of the rename run (platform/file_services.cpp): the native operation alone,
// which refuses to replace an existing file in the same step that would replace it, and returns the
// system's own error. The shared CFile::Rename and sys::CopyFileA check their arguments (null
// paths, the path limits) once, before any backend is asked. Only the platform layer includes this
// header, and the tests that need its seam.
#pragma once

namespace sys {
namespace native {

// The system's error codes for the two refusals the shared checks make: a null path, and a
// path or name past the limits (EINVAL and ENAMETOOLONG on POSIX; ERROR_INVALID_PARAMETER
// and ERROR_FILENAME_EXCED_RANGE on Windows).
extern const long kInvalidParameter;
extern const long kPathTooLong;

// Renames without ever replacing: 0, or the system's error. Old and new path equal is done
// once the file is there, as MoveFileA has it.
long RenameNoReplace(const char* oldPath, const char* newPath);
// Copies into a destination that must not exist yet, or over one (failIfExists false) without
// ever showing half a file: 0, or the system's error. A failed copy leaves no destination
// behind, and keeps what stood under the name before.
long Copy(const char* source, const char* destination, bool failIfExists);
// Makes the error what the caller of a failed CopyFileA reads (GetLastError, errno).
void SetCopyError(long error);

namespace testing {
// Called, when set, each time a piece of a copy's bytes has been written, with the path of the
// file being written and the bytes written to it so far. Null in the program; a test sets it
// to stop a copy at a point of its choosing (a child process killing itself half-way through
// a file), so that what a kill leaves behind is tried without guessing at timing.
extern void (*g_afterCopyWrite)(const char* path, long long bytesSoFar);
} // namespace testing

} // namespace native
} // namespace sys
