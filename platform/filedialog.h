// The toolkit's file picker, CFileDialog, in open mode with multi-selection. Toolkit axis,
// shared: a backend provides only the picker's window, for the contract of platform/picker.h.
//
// The picker's own window belongs to the backend (backend::RunFilePicker): the Common Item
// Dialog on Windows, a scripted picker on the model backend. Everything around it is shared:
// the request is built here from the record, and the chosen paths are written into the
// caller's selection buffer in the system's format by this code, with one overflow rule on
// every backend:
//
//   one file:      full path, 0, 0
//   several files: folder, 0, name, 0, name, 0, ..., 0
//
// The folder ends without a separator except at the root (E:\ on Windows, / on POSIX). A
// name is stored only when it fits whole in the room left, one byte being kept back for the
// closing zero; a name that does not fit is left out and the next one is tried.
#pragma once

#include "platform/cstring.h"
#include "platform/picker.h"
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

// Writes the choice into the buffer in the system's format with the overflow rule. Returns
// the number of files stored (0 when nothing fits; the buffer then reads as empty) and sets
// *firstNameOffset to where the first name starts.
int WriteSelection(const std::vector<CString>& paths, char* buffer, size_t size,
                   uint16_t* firstNameOffset);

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
    // shown or nothing fitted the buffer.
    intptr_t DoModal() override;

    // The first result, or null when there is none.
    POSITION GetStartPosition() const;
    // One file: its full path. Several: their folder.
    CString GetPathName() const;
    // One file: its name without folder. Several: the empty text.
    CString GetFileName() const;
    // The full path at the position; the position moves on, and becomes null after the last.
    CString GetNextPathName(POSITION& position) const;

    // Chosen files left out of the buffer because their names have no form in the ANSI code
    // page (their number, from the last confirmed choice).
    int GetUnrepresentableCount() const { return m_nUnrepresentable; }

private:
    bool IsSingleFile() const;

    OpenFileRecord m_ofn;
    BOOL m_bOpenFileDialog;
    BOOL m_bModernStyle;
    CString m_strFilter;
    CString m_strDefaultExtension;
    int m_nUnrepresentable = 0;
    char m_szFileName[kOwnBufferSize] = {};
};
