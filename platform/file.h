// The toolkit's file classes: CFile (read a whole file; the rename that never overwrites) and
// CFileException, thrown by pointer on every failure. System axis: the class is declared
// here once; each system backend implements it (platform/system/<backend>/file_<backend>.cpp
// for opening and reading, rename_<backend>.cpp for the native rename behind the shared
// CFile::Rename of platform/file_services.cpp).
//
// What a backend must provide: the constructor, GetLength, Read and Close over the system's
// own file handle, a file opened for reading shared with nobody (a file another process holds
// is refused as busy); the native rename of platform/system/native.h, which refuses to replace
// an existing file through the system call itself, never by a look before the act; and
// CFileException::OsErrorToException, its table from the system's error codes to the causes
// below.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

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
