// System services: the operating-system and runtime-library operations that the program
// calls outside the windowing toolkit. Each has a Windows implementation (platform/win32)
// and a POSIX one (platform/posix); the number, text and multibyte routines are portable
// and written once (platform/runtime.cpp).
//
// Texts are zero-terminated 8-bit strings in the ANSI code page; sizes are in bytes,
// terminator included.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

namespace sys {

// The separator that joins a folder and a name: "\" on Windows, "/" on POSIX.
extern const char kPathSeparator[];
// The longest name and path (in bytes, terminator excluded) that the system accepts:
// 255 and 259 on Windows, NAME_MAX and PATH_MAX - 1 on POSIX.
extern const int kMaxNameBytes;
extern const int kMaxPathBytes;

// True when the byte starts a double-byte character in the current code page.
bool IsLeadByte(unsigned char byte);

// True when the byte separates names in a path: "\\" or "/" on Windows, "/" on POSIX.
bool IsPathSeparator(unsigned char byte);
// True when the system can take the path whole: at most kMaxPathBytes bytes and no name in
// it longer than kMaxNameBytes. A longer path is refused by the callers rather than cut.
bool FitsPathLimits(const char* path);
// True when the system reaches a file by this name as it is written. Win32 drops a final dot
// or space from a name, so that "a.jpg." and "a.jpg " would reach a.jpg; POSIX takes every
// name as written.
bool KeepsNameAsWritten(const char* name);

// Runtime-library routines (portable).
int atoi(const char* text);
int _itoa_s(int value, char* buffer, size_t size, int radix);
int strcat_s(char* buffer, size_t size, const char* text);
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize,
                 char* name, size_t nameSize, char* ext, size_t extSize);
const unsigned char* _mbspbrk(const unsigned char* text, const unsigned char* set);
int _mbscmp(const unsigned char* a, const unsigned char* b);

// Ends the process with the status. On the model backend the end is reported to the test
// (model::ProcessExit is thrown) rather than taken.
void exit(int status);

// Operating-system services.
BOOL InitCommonControlsEx(uint32_t recordSize, uint32_t classes);
BOOL GetComputerNameA(char* buffer, uint32_t* size);
BOOL GetUserNameA(char* buffer, uint32_t* size);
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);
BOOL SetCurrentDirectoryA(const char* folder);
uint32_t GetModuleFileNameA(void* module, char* buffer, uint32_t size);
// Copies the file; with failIfExists an existing destination is never overwritten, and a
// failed copy leaves no partial destination behind.
BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists);
int _mkdir(const char* folder);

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
