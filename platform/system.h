// Operating-system services: what the program asks of the system outside the windowing
// toolkit. System axis: each system backend in platform/system/<name>/ implements them. It must
// provide, in system_<name>.cpp unless named:
// - machine and user names, the current directory and the executable's path, with the size
//   and result conventions below;
// - the preset folders, the process's start (BeginProcess), folder creation;
// - whether a path names a regular file (filekind_<name>.cpp);
// - the native steps of the copy (native_<name>.cpp; CopyFileA itself is shared,
//   platform/copy.cpp).
// The runtime routines are platform/runtime.h's; exit and InitCommonControlsEx are the
// toolkit's (platform/toolkit/process.h).
//
// Texts are zero-terminated 8-bit strings in the program's code page; sizes are in bytes,
// terminator included.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sys {

// The system's part of the program's start, before the toolkit's (AfxWinMain). On POSIX the
// process enters the user's locale, so that the multibyte rules and the list order follow its
// character set (a Shift JIS locale gives the code page 932 rule); on Windows the program's
// code page is 932 whatever the process's, converted at every call, and nothing needs doing.
// Tests that run the program's code in process choose their locale themselves.
void BeginProcess();

BOOL GetComputerNameA(char* buffer, uint32_t* size);
BOOL GetUserNameA(char* buffer, uint32_t* size);
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);
BOOL SetCurrentDirectoryA(const char* folder);
uint32_t GetModuleFileNameA(void* module, char* buffer, uint32_t size);
// Copies the file; with failIfExists an existing destination is never overwritten, and a
// failed copy leaves no partial destination behind. The copy is on the disk before its name
// appears: a batch of one (CopyBatch).
BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists);
int _mkdir(const char* folder);

namespace native {
struct Spare;
}

// Many copies made as CopyFileA makes one, with fail-if-exists, at the cost of one wait for
// the disk: each is written whole under a hidden spare name beside its destination (Add), the
// batch is put on the disk at once (Flush: one syncfs() of the file system on POSIX, where it
// reaches the disk; FlushFileBuffers of each spare on Windows), and then each spare takes its
// name in the order it was added, never replacing (NameNext). A name never holds part of a
// file, and a kill leaves at most the batch's spares. The caller decides where a batch ends;
// Full says where it must.
class CopyBatch {
public:
    // The most files and bytes a batch holds: past them the wait for the disk costs little
    // beside the copying, while a user would wait ever longer to see names appear.
    static constexpr int kMaxFiles = 1000;
    static constexpr uint64_t kMaxBytes = uint64_t{256} << 20;

    CopyBatch();
    // Removes every spare that has not taken its name.
    ~CopyBatch();
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    // Copies source into a spare for destination: 0, or the system's error, and then nothing
    // is added. A destination whose name is taken already fails here, before any byte is
    // copied; `replace` (CopyFileA without fail-if-exists) takes its name over it instead.
    long Add(const char* source, const char* destination, bool replace = false);
    // The spares waiting to take their names.
    int Waiting() const;
    // True once the batch holds kMaxFiles files or kMaxBytes bytes.
    bool Full() const;
    // Puts every spare on the disk: 0, or the system's error, and then none of them may take
    // its name (NameNext refuses them all).
    long Flush();
    // The first waiting spare takes its name: 0, or the system's error (the name taken
    // meanwhile), and then that spare is removed. Once none waits, the batch is empty again.
    long NameNext();
    // Removes every waiting spare: the batch is empty again.
    void Discard();

private:
    std::vector<native::Spare> m_spares;
    size_t m_next = 0;
    uint64_t m_bytes = 0;
    long m_flushError = 0;
    bool m_flushed = false;
};

// The folders where the program looks for the preset file when there is none beside the
// executable, in the order it looks, each ending with a separator. On POSIX, since an
// installed program's folder is not the user's to write: the user's own,
// $XDG_CONFIG_HOME/orvane/ (by default ~/.config/orvane/), then the system-wide ones, orvane/
// in each folder of $XDG_CONFIG_DIRS (by default /etc/xdg/orvane/). Only absolute folders
// count; empty and relative entries are passed over. None where the system has no such
// places (Windows: the program's folder it is).
std::vector<CString> GetPresetFolders();

// True when the path names a regular file (following a symbolic link to it): not a folder, a
// device, a pipe or a socket, and not missing. Files dropped on the window are chosen only when
// they are; a folder's path would be joined to names as if it were a file's.
bool IsRegularFile(const char* path);

} // namespace sys
