// The toolkit's file classes: CFile (read a whole file; the rename that never overwrites) and
// CFileException, thrown by pointer on every failure. System axis: the checks of the
// arguments are shared (platform/file.cpp). A system backend must provide:
// - in file_<name>.cpp, the constructor, GetLength, Read and Close over the system's own
//   handle, the file opened for reading shared with nobody (one another process holds is busy);
// - there too, CFileException::OsErrorToException, from the system's errors to the causes below;
// - in native_<name>.cpp, the native renames of platform/system/native.h, which refuse to
//   replace a file in the system call itself, never by a look before the act, and
//   RenameBatch's constructor and destructor with the batch's Memory.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

namespace sys {

// What tells one file from another, taken from the file under a name: the volume (the device
// on POSIX, the volume serial number on Windows), the file's number on it (the inode, the file
// index), its size and its modification time (nanoseconds on POSIX, the FILETIME's 100 ns
// units on Windows). The undo takes it from each file as the run names it, and before it
// renames a file back it takes it again from the file now under that name: the two differ when
// someone else moved the file away and put another one there.
// Where a file system numbers its files anew as they are looked up, the number says nothing
// (FAT and exFAT, the kernel's as well as FUSE's, where one file read twice can get two inode
// numbers; any FUSE file system, whose numbers are whatever its daemon hands out; Windows' FAT
// and exFAT, whose file index is the place of the name in its folder): there the file is told
// by its volume, its size and its modification time alone (`numbered` false).
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t number = 0;
    uint64_t size = 0;
    int64_t modified = 0;
    bool numbered = true;
    // fusefat forgets a renamed file's modification time once the kernel has forgotten the
    // file, and gives the time of the rename instead. There the identity taken right after a
    // rename also holds the time it was taken (nanoseconds, as `modified`), and a modification
    // time within a FAT time step of it is the file's too; 0 elsewhere.
    int64_t renamedAround = 0;
};

// How far a FAT modification time may stand from the moment it was given: FAT keeps it in
// two-second steps, and the look follows the rename within that.
constexpr int64_t kFatTimeStep = int64_t{3} * 1000000000;

// The identity of the file under `path`, not following a last symbolic link: 0, or the
// system's error when it cannot be read (the name gone, a folder that cannot be searched).
long GetFileIdentity(const char* path, FileIdentity& identity);

// Whether `now` is the file that `recorded` was taken from, as far as the file system can tell.
inline bool IsSameFile(const FileIdentity& recorded, const FileIdentity& now) {
    const bool numbered = recorded.numbered && now.numbered;
    const int64_t fromRename = now.modified - recorded.renamedAround;
    const bool timed =
        recorded.modified == now.modified ||
        (recorded.renamedAround != 0 && fromRename > -kFatTimeStep && fromRename < kFatTimeStep);
    return recorded.volume == now.volume && (!numbered || recorded.number == now.number) &&
           recorded.size == now.size && timed;
}

// Whether the system refused a rename because the new name is taken or the file is not there,
// the two reasons the undo names itself; any other it tells in the system's own text.
bool IsNameTakenOrFileGone(long osError);

// What the undo's rename did with one file.
enum class RenameBackResult {
    renamed,  // it has its old name again
    replaced, // another file stands under its new name, and was left alone
    refused,  // the system refused the look or the rename, for the reason in its error
};

// The renames of one run, or of one undo: each made as CFile::Rename makes it, never over
// another file (the refusal comes from the system call itself), and each file told by its
// identity as it is renamed. On Windows each file is opened once, without access to its bytes
// and sharing everything that lets it be renamed: its identity comes from that handle, and
// the file that handle holds is the one renamed, so no other file can come between the look
// and the rename; a file another program holds for a moment (a scanner, the indexer) is tried
// again for about a second before the system's refusal stands. On POSIX the rename is
// renameat2's and the identity an lstat's, both made in the batch's folder, which is kept open
// from its first file: a folder put under its path during the run is not renamed in. What
// holds for every file of a folder (the volume it is on, whether that volume keeps its files'
// numbers) is asked of the system once a batch, at the folder's first file.
class RenameBatch {
public:
    RenameBatch();
    ~RenameBatch();
    RenameBatch(const RenameBatch&) = delete;
    RenameBatch& operator=(const RenameBatch&) = delete;

    // Renames the file under oldPath to newPath: 0, or the system's error (the name taken, the
    // file gone, a path past the limits, which is refused rather than cut). Once it is renamed,
    // `identity` is the renamed file's, or `identityError` the system's error that kept it from
    // being read (0 when it was read).
    long Rename(const char* oldPath, const char* newPath, FileIdentity& identity,
                long& identityError);
    // Gives the file under `path` the name `oldPath` back, never over another file, and only
    // when it is the file `recorded` was taken from; `osError` is the system's error of a
    // refusal, 0 otherwise.
    RenameBackResult RenameBack(const char* path, const char* oldPath, const FileIdentity& recorded,
                                long& osError);

    // What the system backend keeps of the batch (native_<name>.cpp).
    struct Memory;

private:
    Memory* m_memory;
};

// The system's own text for an error code (strerror on POSIX; on Windows FormatMessageW's, in
// Japanese where the system has it, converted exactly to code page 932, else the error's
// number), in the program's code page, without a line end of its own.
CString ErrorText(long osError);

} // namespace sys

// The toolkit's file exception. It is thrown by pointer and the catcher calls Delete().
class CFileException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(int cause, long osError, const char* fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    void Delete() { delete this; }

    // The cause that an operating-system error code (errno, or GetLastError on Windows)
    // stands for; each system backend has its own table.
    static int OsErrorToException(long osError);
    // Throws the exception for that error and file.
    [[noreturn]] static void ThrowOsError(long osError, const char* fileName) {
        throw new CFileException(OsErrorToException(osError), osError, fileName ? fileName : "");
    }

    int m_cause;
    long m_lOsError;
    CString m_strFileName;
};

// The toolkit's file class, reduced to what the program needs: read a whole file, and the
// static rename that never overwrites. Every failure throws CFileException*.
class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        shareExclusive = 0x0010,
        typeBinary = 0x8000,
    };

    CFile(const char* path, UINT openFlags);
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    uint64_t GetLength() const;
    UINT Read(void* buffer, UINT count);
    void Close();

    // Renames the file; throws when a file of the new name exists, the old file is missing,
    // or the system refuses. Never overwrites: the refusal comes from the system call.
    static void Rename(const char* oldPath, const char* newPath);

private:
    intptr_t m_handle;
    CString m_path;
};
