// The toolkit's file picker, CFileDialog, in open mode with multi-selection. Toolkit axis,
// shared: a backend provides only the picker's window, for the contract of
// platform/toolkit/picker.h.
//
// The picker's own window belongs to the backend (backend::RunFilePicker): the Common Item
// Dialog on Windows, a scripted picker on the model backend. Everything around it is shared:
// the request is built here from the record; each chosen path is split once, at the item's
// own name as the picker reports it (a path that does not end in it is left out, and files
// of several folders are no choice); the names are written into the caller's selection
// buffer in the system's format by this code, with one overflow rule on every backend:
//
//   one file:      full path, 0, 0
//   several files: folder, 0, name, 0, name, 0, ..., 0
//
// The folder ends without a separator except at the root (E:\ on Windows, / on POSIX). A
// name is stored only when it fits whole in the room left, one byte being kept back for the
// closing zero; a name that does not fit is left out and the next one is tried.
#pragma once

#include "platform/cstring.h"
#include "platform/toolkit/picker.h"
#include "platform/toolkit.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An opaque position in a list of results; null after the last one.
struct PositionTag {};
typedef PositionTag* POSITION;

// The fields of the system's open-file record that the program and the toolkit use.
struct OpenFileRecord {
    uint32_t lStructSize = sizeof(OpenFileRecord);
    void* hwndOwner = nullptr;
    // Filter text in the toolkit's form: description "|" pattern "|" ..., split at every "|"
    // that is not the second byte of a double-byte character.
    const char* lpstrFilter = nullptr;
    // 0 or 1: the first type; n: the n-th type.
    uint32_t nFilterIndex = 0;
    // The selection buffer and its size in bytes. Its text on entry is the file name the
    // picker proposes.
    char* lpstrFile = nullptr;
    uint32_t nMaxFile = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    uint32_t Flags = 0;
    // After a confirmed choice: where the first name starts in lpstrFile.
    uint16_t nFileOffset = 0;
    const char* lpstrDefExt = nullptr;
};

// Chosen files that a confirmed choice left out of the selection buffer, by reason.
struct LeftOutCounts {
    // Names with no form in the program's code page.
    int unrepresentable = 0;
    // Paths that do not end in a separator and the item's own name (cut short by the picker).
    int cut = 0;
    // Paths past the system's limits (Browse adds the names whose run path would be).
    int tooLong = 0;
    // Names that did not fit the room left in the selection buffer.
    int overflow = 0;
    // Typed names of existing files that the picker's window did not hand back.
    int notReturned = 0;
    // The last name of a choice that filled the picker's file-name box, which may have cut it.
    int nameBoxCut = 0;
};

namespace filedialog {

// Writes the names of one folder into the buffer in the system's format with the overflow
// rule. `folder` is what comes before each name in its path, separator included. Returns the
// number of names stored (0 when nothing fits; the buffer then reads as empty) and sets
// *firstNameOffset to where the first name starts.
int WriteSelection(const CString& folder, const std::vector<CString>& names, char* buffer,
                   size_t size, uint16_t* firstNameOffset);

} // namespace filedialog

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)

public:
    // The toolkit's own selection buffer, used until a caller points the record elsewhere.
    enum { kOwnBufferSize = 260 };

    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                         const char* fileName = nullptr,
                         uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parent = nullptr,
                         uint32_t recordSize = 0, BOOL modernStyle = TRUE);
    ~CFileDialog() override;

    OpenFileRecord& GetOFN() { return m_ofn; }
    const OpenFileRecord& GetOFN() const { return m_ofn; }

    // Shows the picker and, when the user confirms, fills the selection buffer. IDOK when at
    // least one file was stored; IDCANCEL when the user cancelled, the picker could not be
    // shown, nothing was left to store, or the chosen files lie in more than one folder
    // (SpansSeveralFolders then says so, and the buffer stays empty: joined to one folder,
    // the names would name other files).
    intptr_t DoModal() override;

    // The first result, or null when there is none.
    POSITION GetStartPosition() const;
    // One file: its full path. Several: their folder.
    CString GetPathName() const;
    // One file: its name without folder. Several: the empty text.
    CString GetFileName() const;
    // The full path at the position; the position moves on, and becomes null after the last.
    CString GetNextPathName(POSITION& position) const;

    // The chosen files' folder as the selection buffer spells it: for one file everything
    // before its name (so it ends in a separator); for several the buffer's folder (which
    // does not, except at the root). Empty without a choice.
    CString GetFolderText() const;
    // The name at the position, without its folder; the position moves on as with
    // GetNextPathName.
    CString GetNextFileName(POSITION& position) const;

    // Chosen files left out of the buffer, by reason, from the last confirmed choice.
    const LeftOutCounts& GetLeftOutCounts() const { return m_leftOut; }
    // True when the last confirmed choice held files of more than one folder.
    bool SpansSeveralFolders() const { return m_bSeveralFolders; }

private:
    bool IsSingleFile() const;

    OpenFileRecord m_ofn;
    BOOL m_bOpenFileDialog;
    BOOL m_bModernStyle;
    CString m_strFilter;
    CString m_strDefaultExtension;
    LeftOutCounts m_leftOut;
    bool m_bSeveralFolders = false;
    char m_szFileName[kOwnBufferSize] = {};
};
