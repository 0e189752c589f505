// Files dropped on a window that takes them (CWnd::DragAcceptFiles): the record a toolkit
// backend hands the dialog (CDialog::OnDropFiles), read from its system's drop (WM_DROPFILES,
// a text/uri-list, the test's list). A backend must provide:
// - every dropped item's full path, in the drop's order, in the program's code page exactly as the
//   system names it (a path the code page cannot hold is counted, never a look-alike);
// - the count of items that are no file of this machine;
// - nothing else checked: folders, missing files and over-long paths are the dialog's to tell.
#pragma once

#include "platform/cstring.h"

#include <vector>

struct DroppedFiles {
    // The items' full paths, in the drop's order.
    std::vector<CString> paths;
    // Items whose path has no exact form in the program's code page; they are not in paths.
    int unrepresentable = 0;
    // Items that name no file of this machine (a file manager's sftp: or smb: location); they
    // are not in paths.
    int notLocal = 0;
};
