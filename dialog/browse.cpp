// COrvane::OnBrowse: choosing the files of the next rename run with the multi-select picker.
#include "dialog/multi_file_dialog.h"
#include "dialog/orvane_dialog.h"
#include "platform/filedialog.h"
#include "platform/system.h"

namespace {

// The picker's type list after the user's own filter: nine pairs of description and
// pattern.
const char kFixedFilter[] = "画像(*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|"
                            "画像(*.gif)|*.gif|"
                            "画像(*.bmp)|*.bmp|"
                            "動画(*.avi)|*.avi|"
                            "動画(*.mpeg,mpg)|*.mpg|"
                            "ｻｳﾝﾄﾞ(*.wav)|*.wav|"
                            "ｻｳﾝﾄﾞ(*.mid)|*.mid|"
                            "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|"
                            "All(*.*)|*.*|";

const char kPickerTitle[] = "変換処理ファイルの選択";

// Only the multi-selection changes an open picker; files and folders need not exist.
constexpr uint32_t kPickerFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT;

const char kNoBufferMessage[] =
    "ファイルの選択に使うメモリを確保できませんでした。ファイルを選択できません。";

// The extension name guessed from a name: "*" and the name from its first "." on (the
// whole name without one), except that a name ending in jpg, peg or jpe gives "*.jpg".
CString GuessExtensionName(const CString& name) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(name.GetString());
    const unsigned char* dot = sys::_mbspbrk(text, reinterpret_cast<const unsigned char*>("."));
    const CString candidate =
        CString("*") + (dot != nullptr ? name.Mid(static_cast<int>(dot - text)) : name);
    const CString tail = name.Right(3);
    for (const char* jpeg : {"jpg", "peg", "jpe"}) {
        if (sys::_mbscmp(reinterpret_cast<const unsigned char*>(tail.GetString()),
                         reinterpret_cast<const unsigned char*>(jpeg)) == 0)
            return CString("*.jpg");
    }
    return candidate;
}

// One box for every chosen file that could not be listed, with the reasons.
void ReportLeftOut(int tooLong, int unrepresentable) {
    if (tooLong <= 0 && unrepresentable <= 0)
        return;
    CString message;
    message.Format("選択されたファイルのうち %d 個は、一覧に加えませんでした。",
                   tooLong + unrepresentable);
    if (tooLong > 0) {
        CString line;
        line.Format("\n名前が %d バイトまたはパスが %d バイトを超えています: %d 個",
                    sys::kMaxNameBytes, sys::kMaxPathBytes, tooLong);
        message += line;
    }
    if (unrepresentable > 0) {
        CString line;
        line.Format("\n名前をこのシステムの文字コードで表せません: %d 個", unrepresentable);
        message += line;
    }
    AfxMessageBox(message, MB_ICONINFORMATION);
}

} // namespace

void COrvane::OnBrowse() {
    char countText[10] = {};

    GetDlgItemText(IDC_EXT_FILTER, m_strExtText);
    CString filter;
    if (!m_strExtText.IsEmpty())
        filter = m_strExtText + "|" + m_strExtText + "|";
    filter += kFixedFilter;

    // The picker and its buffer live until the handler returns, whichever way it does.
    CMultiFileDialog picker(TRUE, nullptr, nullptr, kPickerFlags, filter, nullptr);
    if (picker.m_pszFileBuffer == nullptr) {
        AfxMessageBox(kNoBufferMessage, MB_ICONINFORMATION);
        return;
    }

    CString folder;
    GetDlgItemText(IDC_DIRECTORY, folder);
    if (!folder.IsEmpty())
        picker.GetOFN().lpstrInitialDir = folder;
    picker.GetOFN().lpstrTitle = kPickerTitle;

    if (picker.DoModal() != IDOK) {
        // A choice of files that the code page cannot name comes back empty: say why.
        ReportLeftOut(0, picker.GetUnrepresentableCount());
        return;
    }

    // The list paints once when the names are in, not after each: a visible list that
    // repaints on every insertion takes many times longer for a large choice.
    m_listSelected.SetRedraw(FALSE);
    m_listSelected.ResetContent();
    POSITION position = picker.GetStartPosition();
    m_strPickedPath = picker.GetPathName();
    CString name = picker.GetFileName();

    // The bytes to cut from each full path to leave the bare name: for one file everything
    // before its name; for several the folder and the separator the picker put after it,
    // which it leaves out at the root.
    int prefixLength = 0;
    if (!name.IsEmpty())
        prefixLength = m_strPickedPath.GetLength() - name.GetLength();
    else if (filedialog::IsRootFolder(m_strPickedPath))
        prefixLength = m_strPickedPath.GetLength();
    else
        prefixLength = m_strPickedPath.GetLength() + 1;
    SetDlgItemText(IDC_DIRECTORY, m_strPickedPath.Left(prefixLength));

    // A name or path longer than the system accepts could be neither renamed nor copied: it
    // is left out here, counted nowhere, and reported once the list is done.
    m_nSelectedCount = 0;
    int tooLong = 0;
    CString lastName;
    bool listed = false;
    while (position != nullptr) {
        m_strPickedPath = picker.GetNextPathName(position);
        name = m_strPickedPath.Mid(prefixLength);
        if (name.GetLength() > sys::kMaxNameBytes ||
            m_strPickedPath.GetLength() > sys::kMaxPathBytes) {
            ++tooLong;
            continue;
        }
        m_listSelected.AddString(name);
        m_nSelectedCount += 1;
        lastName = name;
        listed = true;
    }
    m_listSelected.SetRedraw(TRUE);
    m_listSelected.Invalidate();

    // The guess comes from the picker's last listed name, not from the sorted list's last.
    if (listed) {
        m_strExtText = GuessExtensionName(lastName);
        SetDlgItemText(IDC_EXT_NAME, m_strExtText);
    }

    sys::_itoa_s(m_nSelectedCount, countText, sizeof(countText), 10);
    SetDlgItemText(IDC_SELECTED_COUNT, countText);

    m_listRenamed.ResetContent();

    ReportLeftOut(tooLong, picker.GetUnrepresentableCount());
}
