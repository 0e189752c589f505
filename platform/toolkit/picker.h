// The picker's contract: what the toolkit asks a backend's file picker to show, and what the
// user chose in it. CFileDialog (platform/filedialog.h) builds the request and writes the
// choice into the caller's buffer; the backend only shows its window (backend::RunFilePicker).
// A backend's picker must provide:
// - one modal picker per request, owned by request.owner, with request.fileTypes and
//   request.fileTypeIndex in force, opening in request.initialFolder (empty: the system's);
// - on confirmation, each chosen file's full path in the picker's order, with its own name as
//   the picker reports it (not split from the path);
// - the count of names with no form in the program's code page, and of names it could not hand
//   back (notReturned), never dropped unseen;
// - a typed name of an existing file chosen whatever the type in force shows;
// - with a limited file-name box, the last file whose name reaches the limit left out
//   (cutByNameBox); a box the picker sizes itself holds filedialog::NameBoxRoom characters;
// - the choice made in its list taken whole, however long its text in the file-name box;
// - no selection buffer written.
// Below the contract: the rules of filter texts, paths and the file-name box that the shared
// picker code and the backends' pickers both follow (namespace filedialog, platform/picker.cpp).
#pragma once

#include "platform/cstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One file type of the picker's type list.
struct PickerFileType {
    CString description;
    CString pattern;
};

// What the picker's window is asked to show.
struct PickerRequest {
    void* owner = nullptr;
    bool open = true;
    bool multiSelect = false;
    // The modern shell picker was asked for; every backend shows only that kind.
    bool modernStyle = true;
    uint32_t flags = 0;
    CString title;         // empty: the system's own title
    CString initialFolder; // empty: the system chooses
    CString fileName;      // the proposed file name, usually empty
    CString defaultExtension;
    // The size of the selection buffer the choice goes into, in bytes (0: not known); a
    // picker with a file-name box of its own making gives it the room NameBoxRoom says.
    size_t selectionBytes = 0;
    CString filterText; // as the record held it, before the split
    std::vector<PickerFileType> fileTypes;
    int fileTypeIndex = 0; // the type in force when the picker opens, from 0
};

// One chosen item as the picker reports it: its full file-system path and its own name
// within its folder. A path that does not end in its own name has been cut short or changed
// on the way and would name another file.
struct PickedItem {
    CString path;
    CString name;
};

// What the user chose, as the picker reports it.
struct PickerChoice {
    // Every chosen file, in the picker's order.
    std::vector<PickedItem> items;
    // Chosen files the picker could not report because their names have no form in the ANSI
    // code page; they are not in items.
    int unrepresentable = 0;
    // Existing files the user named by typing that the picker's window did not hand back
    // (a window that returns only what its view shows); they are not in items.
    int notReturned = 0;
    // The picker's last chosen file, left out of items: the text of the picker's file-name
    // box, or the names of the choice written as the box holds them, reach the box's limit
    // (filedialog::FillsNameBox), so the box may have cut that name and the picker reported
    // the file of the cut name. 0 or 1.
    int cutByNameBox = 0;
};

// The path and name-box rules that the shared picker code (platform/filedialog.cpp) and the
// backends' pickers both follow, written once in platform/picker.cpp. They keep the namespace
// of the shared picker code, whose callers they have always had.
namespace filedialog {

// Splits the toolkit's filter text into file types at every "|" that a multibyte-aware
// scan finds. A description without a pattern after it is dropped, and so is a pattern that
// is empty; an empty description shows the pattern.
std::vector<PickerFileType> SplitFilter(const char* text);

// True for the root folder: a drive root of exactly three bytes (second ":", third "\")
// on Windows, "/" on POSIX.
bool IsRootFolder(const CString& folder);

// The offset just past the last separator of the path (0 when it has none), found by a
// multibyte-aware scan so that a "\" that ends a double-byte character does not count.
int NameOffset(const CString& path);

// The part of the path before its own name, separator included, or false when the path does
// not end in a separator and that name: such a path names some other file.
bool SplitAtOwnName(const CString& path, const CString& name, CString* folder);

// The full path of a name in a folder as the selection buffer holds them: the folder, the
// separator (none after the root) and the name.
CString JoinFolderAndName(const CString& folder, const CString& name);

// The characters the names take written as a picker's file-name box holds a choice: one name
// alone as it is, several quoted with one space between ("a.jpg" "b.jpg" ...). `nameCharacters`
// are the names' lengths in the box's characters.
size_t NameBoxCharacters(const std::vector<size_t>& nameCharacters);

// The characters a file-name box that the picker sizes itself keeps, for a selection buffer of
// `bufferBytes`: twice as many, which holds whole every list of names that the buffer can hold,
// written as the box holds them, so that only the buffer's rule leaves a name of such a list
// out. A name takes at least two bytes in the buffer (a byte and its zero), and in the box at
// most two characters more than it takes bytes there (its quotes and a space for its zero; a
// character is at least one byte).
size_t NameBoxRoom(size_t bufferBytes);

// True when a file-name box keeping at most `limit` characters (0: no limit) may have cut a
// text of `characters`: it reaches the limit, or comes within the two characters (a space and
// a quote) that may follow the last whole name of a full box. A pasted or typed list is cut
// there without a word: the last name the picker reports may be a cut one, naming another
// file, and names after it are lost.
bool FillsNameBox(size_t characters, size_t limit);

} // namespace filedialog
