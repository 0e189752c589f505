// The picker's contract: what the toolkit asks a backend's file picker to show, and what the
// user chose in it. Toolkit axis, shared: CFileDialog (platform/filedialog.h) builds the
// request from its record and writes the choice into the caller's buffer; each toolkit
// backend shows its own window for it (backend::RunFilePicker).
//
// What a backend must provide: one modal picker per request, owned by request.owner, showing
// request.fileTypes with request.fileTypeIndex in force, opening in request.initialFolder
// (the system's choice when empty); on confirmation, every chosen file's full path in the
// picker's order, and the count of chosen files whose names have no form in the ANSI code
// page. It writes no selection buffer itself.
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
    uint32_t flags = 0;
    CString title;         // empty: the system's own title
    CString initialFolder; // empty: the system chooses
    CString fileName;      // the proposed file name, usually empty
    CString defaultExtension;
    CString filterText; // as the record held it, before the split
    std::vector<PickerFileType> fileTypes;
    int fileTypeIndex = 0; // the type in force when the picker opens, from 0
};

// What the user chose, as the picker reports it.
struct PickerChoice {
    // The full path of every chosen file, in the picker's order.
    std::vector<CString> paths;
    // Chosen files the picker could not report because their names have no form in the ANSI
    // code page; they are not in paths.
    int unrepresentable = 0;
};
