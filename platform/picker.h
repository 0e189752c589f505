// The picker's contract: what the toolkit asks a backend's file picker to show, and what the
// user chose in it. Toolkit axis, shared: CFileDialog (platform/filedialog.h) builds the
// request from its record and writes the choice into the caller's buffer; each toolkit
// backend shows its own window for it (backend::RunFilePicker).
//
// What a backend must provide: one modal picker per request, owned by request.owner, showing
// request.fileTypes with request.fileTypeIndex in force, opening in request.initialFolder
// (the system's choice when empty); on confirmation, every chosen file's full path in the
// picker's order with the item's own name in its folder beside it, as the picker itself
// reports that name (not split from the path), and the count of chosen files whose names
// have no form in the ANSI code page. A name the user typed that names an existing file is
// chosen whatever the type in force shows; one the picker's window could not hand back is
// counted (PickerChoice::notReturned), never dropped unseen. A picker whose file-name box
// keeps a limited number of characters leaves out the last file of a choice whose names
// reach it (cutByNameBox). It writes no selection buffer itself.
#pragma once

#include "platform/cstring.h"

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
