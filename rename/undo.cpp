// Undo of the last run: the files it renamed get their old names back, last first, with the
// same rename that never overwrites. The record lives in the dialog while it is open; nothing
// of it is written anywhere.
#include "dialog/orvane_dialog.h"
#include "rename/rename_file.h"

#include <cstddef>

namespace {

// The question before anything is touched: the number of files, then the folder they are in.
const char kUndoQuestion[] = "%d 個のファイルを元の名前に戻しますか？\n\n%s";

// The failure of one file, in the way of the run's failure message: the old name that is
// taken, or the new name that is gone; what stays as it is; how to go on.
const char kUndoFailureTaken[] = " と同じ名前のファイルが存在するか、\n";
const char kUndoFailureGone[] = " がみつかりません。\n"
                                "元に戻す処理を中止しました。\n"
                                "\n";
const char kUndoFailureNotBack[] = " は、元の名前に戻っていません。\n"
                                   "\n";
const char kUndoFailureRest[] = " 個のファイルは、原因を取り除いてから、もう一度\n"
                                "「直前の変更を元に戻す」で元の名前に戻せます。\n";

// The count of files in decimal.
constexpr size_t kCountTextBytes = 20;

} // namespace

void COrvane::DropUndo() {
    m_undo.folder.Empty();
    // The room of a large run goes too.
    std::vector<UndoEntry>().swap(m_undo.entries);
    UpdateUndoCommand();
}

void COrvane::UpdateUndoCommand() { EnableMenuCommand(IDM_UNDO, m_undo.entries.empty() ? 0 : 1); }

void COrvane::OnUndo() {
    // The command is greyed then; a command that arrives all the same does nothing.
    if (m_undo.entries.empty())
        return;

    CString question;
    question.Format(kUndoQuestion, static_cast<int>(m_undo.entries.size()),
                    m_undo.folder.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES)
        return;

    // Names are shown as the run showed them: the path without the working folder's prefix.
    const int prefixLength = m_undo.folder.GetLength() + 1;
    for (size_t left = m_undo.entries.size(); left > 0; --left) {
        const UndoEntry& entry = m_undo.entries[left - 1];
        if (RenameFile(entry.newPath, entry.oldPath))
            continue;

        // The files after this one are back; this one and those before it stay in the record,
        // so that the undo can be tried again once the cause is gone.
        const CString newName = entry.newPath.Mid(prefixLength);
        const CString oldName = entry.oldPath.Mid(prefixLength);
        m_undo.entries.erase(m_undo.entries.begin() + static_cast<std::ptrdiff_t>(left),
                             m_undo.entries.end());
        char countText[kCountTextBytes];
        sys::_itoa_s(static_cast<int>(left), countText, sizeof(countText), 10);
        CString text = oldName;
        text += kUndoFailureTaken;
        text += newName;
        text += kUndoFailureGone;
        text += newName;
        text += kUndoFailureNotBack;
        text += countText;
        text += kUndoFailureRest;
        AfxMessageBox(text, MB_ICONINFORMATION, 0);
        return;
    }

    // Every file is back: the dialog shows no run any more, and the choice of files is as the
    // Browse left it, ready to be run again.
    DropUndo();
    m_listRenamed.ResetContent();
    SetDlgItemText(IDC_RENAMED_COUNT, "");
    m_progress.SendMessage(PBM_SETPOS, 0);
}
