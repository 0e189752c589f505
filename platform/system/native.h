// System axis: the native operations under the shared file services (platform/file.cpp,
// copy.cpp), which check their arguments once before any backend is asked. Only the platform
// includes this header, and the tests that need its seam. A system backend must provide, in
// native_<name>.cpp (and file_<name>.cpp for kWriteModeCause):
// - the system's error codes of the shared refusals (kInvalidParameter, kPathTooLong,
//   kNameTaken, kWriteModeCause);
// - RenameNoReplace: a rename that refuses to replace in the system call itself;
// - RenameIdentified and RenameBackIfSame, the same rename for a sys::RenameBatch, with the
//   file's identity, and the batch's Memory (platform/file.h);
// - SetCopyError, and the copy's steps: Exists, WriteSpare, FlushSpares, MoveSpare,
//   RemoveSpare.
// The shared code gives the backends the names of files on their way (SpareName, ...).
#pragma once

#include "platform/file.h"

#include <string>
#include <vector>

namespace sys {
namespace native {

// The system's error codes for the two refusals the shared checks make: a null path, and a
// path or name past the limits (EINVAL and ENAMETOOLONG on POSIX; ERROR_INVALID_PARAMETER
// and ERROR_FILENAME_EXCED_RANGE on Windows).
extern const long kInvalidParameter;
extern const long kPathTooLong;
// The error of a copy whose name is taken already (EEXIST, ERROR_FILE_EXISTS).
extern const long kNameTaken;
// The cause a CFile asked to write is refused with (file_<name>.cpp): the one each system's
// reading half has always given (genericException on POSIX; badPath on Windows, the cause of
// ERROR_INVALID_PARAMETER).
extern const int kWriteModeCause;

// The checks of CFile's arguments before a backend opens anything, made once in the shared
// code (platform/file.cpp): throws CFileException* for a null path, a request to write, or a
// path past the limits.
void CheckFileArguments(const char* path, unsigned int openFlags);

// Renames without ever replacing: 0, or the system's error. Old and new path equal is done
// once the file is there, as MoveFileA has it.
long RenameNoReplace(const char* oldPath, const char* newPath);
// The same rename for a batch (sys::RenameBatch::Rename, whose paths are checked already):
// 0, or the system's error; once renamed, the renamed file's identity, or in identityError the
// error that kept it from being read.
long RenameIdentified(RenameBatch::Memory& memory, const char* oldPath, const char* newPath,
                      FileIdentity& identity, long& identityError);
// The undo's rename (sys::RenameBatch::RenameBack, whose paths are checked already): the file
// under `path` gets the name `oldPath` only when it is the file `recorded` was taken from.
RenameBackResult RenameBackIfSame(RenameBatch::Memory& memory, const char* path,
                                  const char* oldPath, const FileIdentity& recorded, long& osError);
// Makes the error what the caller of a failed CopyFileA reads (GetLastError, errno).
void SetCopyError(long error);

// A copy on its way to its name. The copy itself is written once, in the shared code
// (platform/copy.cpp: sys::CopyBatch and CopyFileA), over the four steps below: each
// copy is written whole under a hidden spare name in its destination's folder, the spares are
// put on the disk together, and only then does each take its name, in order; a spare that will
// not take its name is removed. So no name ever holds part of a file, not even after a kill
// or a power cut, and the disk is waited for once for many files rather than once a file.
struct Spare {
    std::string destination; // the name the copy is to take
    std::string path;        // the hidden spare it is written to
    unsigned long long bytes = 0;
    bool replace = false; // takes its name over an existing file (CopyFileA without fail-if-exists)
    // What the backend keeps of the spare until it is flushed (Windows: its handle, kept open
    // so that it is flushed without being opened again; -1 when there is none).
    long long handle = -1;
    // What the copy takes once it has its name, when the backend gives it then (Windows: the
    // source's attributes, which would end the spare's hidden one if given before).
    unsigned long attributes = 0;
};

// Whether anything stands under `path`: the look that spares the copying of a file whose
// name is taken. It only saves the work; the refusal that counts is MoveSpare's own.
bool Exists(const char* path);
// Copies `source` whole into a new hidden spare in the folder of spare.destination, with the
// source's modification time and permissions (attributes): 0 with spare.path and
// spare.bytes set, or the system's error, and then no spare is left. The spare need not be on
// the disk yet.
long WriteSpare(const char* source, Spare& spare);
// Puts every spare's bytes and its times on the disk: 0 or the system's error. Whatever the
// result, the backend holds nothing of them afterwards (handles are closed).
long FlushSpares(std::vector<Spare>& spares);
// Gives the flushed spare its destination's name: without ever replacing an existing file,
// or (`replace`) over one in one step. 0 or the system's error; the spare is still there on
// failure.
long MoveSpare(const Spare& spare, bool replace);
// Removes the spare, whatever the backend still holds of it.
void RemoveSpare(Spare& spare);

// Given to the backends by the shared file services: a name in `folder` (which ends with its
// separator, or is empty) for a file on its way to its own name, a copy's or a renamed
// file's (`kind`), made by the process `process`. Hidden, and unlike any name a run gives,
// so that one left behind by a killed run is never taken for a result:
// ".orvane-<kind>-<process>-<n>", n counting up in the process; in a folder whose path is near
// the limit, where a name the run gives may still fit, the short ".o<m>" (m counting up on its
// own), hidden all the same. A taken name is the caller's to refuse and to try another. Deliberate:
// a spare that a killed run left stays where it is; no later run removes it, since it cannot tell
// one left behind from one another Orvane is still writing, and a spare is only ever a second copy
// of a source that is still in place.
std::string SpareName(const std::string& folder, const char* kind, unsigned long process);
// The same for a file system that keeps a name of more than 13 characters in more than one
// directory slot and then damages its directories (FAT driven by fusefat, when such a name
// is written and renamed): ".orv<pppp><nnnn>", twelve characters, the low 16 bits of the
// process and of n in hexadecimal, hidden all the same. A taken name is the caller's to
// refuse and to try another, as above.
std::string ShortSpareName(const std::string& folder, unsigned long process);
// The second name of a file whose new name differs from its old one only in letter case, on
// a file system that will not rename a file onto another spelling of its own name: the file
// passes through it, beside its old name, and a run killed between the two steps leaves it
// there. So it is the file's own name with a mark that says whose it is, not a hidden one:
// "<stem>~orvane-<n><extension>", the extension kept so that the file still opens as what it
// is ("IMG_0001.JPG" goes through "IMG_0001~orvane-3.JPG"). Where that is longer than a name
// or, after `folder` (which ends with its separator, or is empty), a path may be, the stem is
// cut at a character's start until it fits; where even the mark and the extension do not
// fit, the name is "~<n>". The stem is all before the last dot, a leading dot not counted.
std::string CaseChangeName(const std::string& folder, const std::string& name, unsigned long n);

// Called, when set, between the pieces of a long copy, before each spare is waited onto the
// disk, and between the waits for a file that another program holds for a moment: the
// toolkit's chance to tell the system that the window's thread is alive while the file work
// keeps it (Windows takes a window whose thread has not looked at its queue for five seconds
// for hung). The toolkit sets it as the program starts; null: nothing is called.
extern void (*g_whileBusy)();

namespace testing {
// Called, when set, each time a piece of a copy's bytes has been written, with the path of the
// file being written and the bytes written to it so far. Null in the program; a test sets it
// to stop a copy at a point of its choosing (a child process killing itself half-way through
// a file), so that what a kill leaves behind is tried without guessing at timing.
extern void (*g_afterCopyWrite)(const char* path, long long bytesSoFar);
// Called, when set, just before a file is renamed to `path`: by the POSIX backend on a file
// system that has neither a no-replace rename nor hard links (onto the name's reservation, or
// where the file system itself refuses a taken name); by the Windows backend once the file is
// open (and, for the undo, found to be the recorded one), before it is renamed through that
// handle. Null in the program; a test takes the name, or swaps the file, there as another
// program would, at the one moment a look before the act would miss.
extern void (*g_beforeNaming)(const char* path);
// The Windows backend's: called, when set, in place of each wait before a file that another
// program holds is tried again, with the wait's length in milliseconds. Null in the program; a
// test lets the holder go at a wait of its choosing and adds up the waits, without a clock.
extern void (*g_waitForHolder)(unsigned long milliseconds);
// The Windows backend's: called, when set, before each rename through a handle; when it returns
// true that rename is refused as a file system that takes none refuses it (ERROR_NOT_SUPPORTED),
// so that the rename by path behind it is tried. Null in the program.
extern bool (*g_refuseRenameThroughHandle)(const char* path);
} // namespace testing

} // namespace native
} // namespace sys
