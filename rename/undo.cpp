// Undo of the last run: the files it renamed get their old names back, last first, with the
// same rename that never overwrites, and only when the file under the new name is still the
// one the run gave it. The record lives in the dialog while it is open; nothing of it is
// written anywhere.
#include "dialog/orvane_dialog.h"
#include "platform/file.h"
#include "rename/run_display.h"

#include <cstddef>

namespace {

// The question before anything is touched: the number of files, then the folder they are in.
const char kUndoQuestion[] = "%d 個のファイルを元の名前に戻しますか？\n\n%s";

// The failure of one file, in the way of the run's failure message: why it stays as it is,
// that the undo stopped, and how to go on. The name taken or gone: the old name that is
// taken, or the new name that is gone.
const char kUndoFailureTaken[] = " と同じ名前のファイルが存在するか、\n";
const char kUndoFailureGone[] = " がみつかりません。\n";
// Another program put another file under the new name after the run.
const char kUndoFailureReplaced[] =
    " は、変更後に別のファイルに置き換えられたため、元の名前に戻していません。\n";
// Any other refusal: the system's own words follow on a line of their own.
const char kUndoFailureOtherBefore[] = " の名前を ";
const char kUndoFailureOtherAfter[] = " に変更できませんでした。\n";
const char kUndoFailureStopped[] = "元に戻す処理を中止しました。\n"
                                   "\n";
const char kUndoFailureNotBack[] = " は、元の名前に戻っていません。\n"
                                   "\n";
const char kUndoFailureRest[] = " 個のファイルは、原因を取り除いてから、もう一度\n"
                                "「直前の変更を元に戻す」で元の名前に戻せます。\n";

// The count of files in decimal.
constexpr size_t kCountTextBytes = 20;

// Why one file was not given its old name back.
struct Refusal {
    enum Kind { takenOrGone, replaced, other } kind;
    long osError;
};

// Renames the entry's file back, when the file under its new name is the one the run renamed:
// true, or false with the reason it was left.
// Deliberate: the file is told by its identity alone (volume, number, size, modification
// time), never by its bytes: no file is read to undo it. Where the system renames the very
// file it looked at (Windows, through one handle) nothing can come between the look and the
// rename; where it renames by path (POSIX), a file swapped in between the two is the one thing
// the check cannot see.
bool RenameBack(sys::RenameBatch& renames, const COrvane::UndoEntry& entry, Refusal& refusal) {
    long error = entry.identityError;
    if (error == 0) {
        switch (renames.RenameBack(entry.newPath, entry.oldPath, entry.identity, error)) {
        case sys::RenameBackResult::renamed:
            return true;
        case sys::RenameBackResult::replaced:
            refusal = {Refusal::replaced, 0};
            return false;
        case sys::RenameBackResult::refused:
            break;
        }
    }
    refusal = {sys::IsNameTakenOrFileGone(error) ? Refusal::takenOrGone : Refusal::other, error};
    return false;
}

CString FailureText(const Refusal& refusal, const CString& oldName, const CString& newName,
                    int waiting) {
    CString text;
    switch (refusal.kind) {
    case Refusal::takenOrGone:
        text = oldName;
        text += kUndoFailureTaken;
        text += newName;
        text += kUndoFailureGone;
        break;
    case Refusal::replaced:
        text = newName;
        text += kUndoFailureReplaced;
        break;
    case Refusal::other:
        text = newName;
        text += kUndoFailureOtherBefore;
        text += oldName;
        text += kUndoFailureOtherAfter;
        text += sys::ErrorText(refusal.osError);
        text += "\n";
        break;
    }
    text += kUndoFailureStopped;
    if (refusal.kind != Refusal::replaced) {
        text += newName;
        text += kUndoFailureNotBack;
    }
    char countText[kCountTextBytes];
    sys::_itoa_s(waiting, countText, sizeof(countText), 10);
    text += countText;
    text += kUndoFailureRest;
    return text;
}

// Removes the result list's entry `name`, looked for first at `hint` (where it is when the new
// names sort as the run gave them, last first), then among the entries equal to it but for
// letter case, whose exact bytes tell which. The index it was at, or -1 when it is not there.
int RemoveResult(CListBox& list, const CString& name, int hint) {
    CString text;
    const int count = list.GetCount();
    if (hint >= count)
        hint = count - 1;
    if (hint >= 0) {
        list.GetText(hint, text);
        if (text == name) {
            list.DeleteString(hint);
            return hint;
        }
    }
    const int first = list.FindStringExact(-1, name);
    for (int index = first; index != LB_ERR;) {
        list.GetText(index, text);
        if (text == name) {
            list.DeleteString(index);
            return index;
        }
        index = list.FindStringExact(index, name);
        if (index <= first)
            break;
    }
    return -1;
}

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
    const int total = static_cast<int>(m_undo.entries.size());

    // The result list, the count and the bar show the files that still carry their new names,
    // from the start: what a run after the recorded one showed (a failed one, which renamed
    // nothing), or the name that stopped the recorded run, is not among them. Then each file
    // that goes back leaves the list, and the count and the bar count down, painted as the
    // run paints them.
    CWnd count;
    count.m_hWnd = GetDlgItemHandle(IDC_RENAMED_COUNT);
    RunDisplay display(m_listRenamed, count, m_progress, total);
    m_listRenamed.ResetContent();
    for (const UndoEntry& entry : m_undo.entries)
        m_listRenamed.AddString(entry.newPath.Mid(prefixLength));
    m_progress.SendMessage(PBM_SETPOS, static_cast<uintptr_t>(total));

    sys::RenameBatch renames;
    int hint = total - 1;
    for (int left = total; left > 0; --left) {
        const UndoEntry& entry = m_undo.entries[static_cast<size_t>(left - 1)];
        Refusal refusal{Refusal::other, 0};
        if (RenameBack(renames, entry, refusal)) {
            hint = RemoveResult(m_listRenamed, entry.newPath.Mid(prefixLength), hint) - 1;
            display.SetBar(left - 1);
            display.EntryDone(left - 1);
            continue;
        }

        // The files after this one are back; this one and those before it stay in the record,
        // so that the undo can be tried again once the cause is gone.
        const CString newName = entry.newPath.Mid(prefixLength);
        const CString oldName = entry.oldPath.Mid(prefixLength);
        m_undo.entries.erase(m_undo.entries.begin() + static_cast<std::ptrdiff_t>(left),
                             m_undo.entries.end());
        display.Finish();
        AfxMessageBox(FailureText(refusal, oldName, newName, left), MB_ICONINFORMATION, 0);
        return;
    }

    // Every file is back: the dialog shows no run any more, and the choice of files is as the
    // Browse left it, ready to be run again.
    display.Finish();
    DropUndo();
    m_listRenamed.ResetContent();
    SetDlgItemText(IDC_RENAMED_COUNT, "");
    m_progress.SendMessage(PBM_SETPOS, 0);
}
