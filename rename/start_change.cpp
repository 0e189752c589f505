// The "Start Change" run: every entry of the selection list gets its new name, in the list's
// sorted order, until the list ends or the first file operation fails.
#include "dialog/orvane_dialog.h"
#include "platform/file.h"
#include "rename/new_name.h"
#include "rename/run_display.h"

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// The start-number field: nine bytes of text and a zero byte.
constexpr size_t kStartFieldBytes = 10;
// The widest serial the run asks for (four digits), with its zero byte.
constexpr int kSerialBytes = 4 + 1;
// A new extension longer than this falls back to ".jpg".
constexpr int kMaxExtensionBytes = 6;
// A copy run's batch ends after this much copying (or when sys::CopyBatch is full): the list
// and the bar, which move as names appear, then never stand still much longer than this, while
// the batch's one wait for the disk still costs little beside its copying.
constexpr std::chrono::milliseconds kBatchCopying{500};

// The failure message: the new name, the first block of text, the new name again, the
// second block. Line feeds are single bytes; the Windows build turns the text into code
// page 932, the bytes the users' systems show.
const char kFailureAfterFirstName[] = " と同じ名前のファイルが存在するか、\n"
                                      "元ファイルがみつかりません。\n"
                                      "処理を中止しました。\n"
                                      "\n"
                                      "リネームされたファイルリストの中にある\n";
const char kFailureAfterSecondName[] = " は、作成されていません。\n"
                                       "\n"
                                       "プログレシブバーが途中で止まっていますが\n"
                                       "このまま、ヘッダを再度指定するか、「ＯＫ］\n"
                                       "ボタンを押して終了してください。\n";

// Shown instead of running when the start number cannot fit its field; nothing has been
// touched at that point.
const char kStartNumberTooLong[] = "スタート番号が長すぎます。\n"
                                   "スタート番号は 9 バイト以内で指定してください。\n"
                                   "ファイルは変更していません。";

// Shown instead of running when a text the run acts on holds a character that the ANSI code
// page has no exact form for: the field by its label in the dialog, then these lines. The
// look-alike the system would put in its place names another folder or file.
const char kUnrepresentableText[] = "に、この環境の文字コードで表せない文字が含まれています。\n"
                                    "表せる文字だけで指定してください。\n"
                                    "ファイルは変更していません。";

// The texts the run acts on, in the dialog's order, each with its label there.
struct RunText {
    int id;
    const char* label;
};
enum RunTextIndex { kDirectoryText, kHeaderText, kStartText, kExtNameText, kRunTextCount };
const RunText kRunTexts[kRunTextCount] = {
    {IDC_DIRECTORY, "ディレクトリ"},
    {IDC_HEADER, "ヘッダ文字列"},
    {IDC_START_NUMBER, "スタート番号"},
    {IDC_EXT_NAME, "拡張子名"},
};

void ShowFailure(const CString& newName) {
    CString text = newName;
    text += kFailureAfterFirstName;
    text += newName;
    text += kFailureAfterSecondName;
    AfxMessageBox(text, MB_ICONINFORMATION, 0);
}

} // namespace

// Deliberate: the selection list keeps the old names after a run, so a second run with the
// same list fails at its first entry, whose old name is gone; nothing is undone before it.
void COrvane::OnStartChange() {
    // Every text the run acts on is read once, before anything changes, and only as the user
    // wrote it: a text with a character the code page cannot hold stops the run with one
    // message naming its field, and bar, lists, members, copy destination and files stay as
    // they are.
    CString texts[kRunTextCount];
    for (int i = 0; i < kRunTextCount; ++i) {
        if (!GetDlgItemTextExact(kRunTexts[i].id, texts[i])) {
            CString message = kRunTexts[i].label;
            message += kUnrepresentableText;
            AfxMessageBox(message, MB_ICONINFORMATION, 0);
            return;
        }
    }
    const CString& startText = texts[kStartText];

    // A start number that does not fit its field stops the run before it changes anything:
    // bar, result list, copy destination and files stay as they are.
    if (startText.GetLength() >= static_cast<int>(kStartFieldBytes)) {
        AfxMessageBox(kStartNumberTooLong, MB_ICONINFORMATION, 0);
        return;
    }

    // The record of this run's renames, kept as the undo's only once the run has renamed a
    // file: a run that renamed nothing (a copy run, or one that failed at its first entry)
    // leaves the last run's undo as it was, and the files that undo gives back are untouched
    // by it.
    COrvane::UndoRecord record;
    struct UndoRecordKept {
        COrvane& dialog;
        COrvane::UndoRecord& record;
        ~UndoRecordKept() {
            if (record.entries.empty())
                return;
            std::swap(dialog.m_undo, record);
            dialog.UpdateUndoCommand();
        }
    } undoRecordKept{*this, record};

    // Deliberate: the bar's range is 16 bits wide and comes from the last Browse's count, not
    // from the list: past 65535 files the bar wraps while the loop still takes every entry.
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, m_nSelectedCount));
    m_progress.SendMessage(PBM_SETSTEP, 1);
    m_progress.SendMessage(PBM_SETPOS, 0);

    m_strHeader = texts[kHeaderText];

    CString prefix = texts[kDirectoryText];
    const CString folder = prefix;
    prefix += sys::kPathSeparator;

    const int width = m_bThreeDigits == 1 ? 3 : 4;

    // Deliberate: the default destination is joined to the prefix with one more separator;
    // the file system takes the doubled one, and paths are never cleaned.
    CString copyDest = m_strCopyDest;
    if (copyDest.IsEmpty()) {
        copyDest = prefix;
        copyDest += sys::kPathSeparator;
        copyDest += "new";
    }
    // Deliberate: made whenever copy mode is on, also in extension-only mode and for an empty
    // list, and its result is not looked at: a copy into a missing folder fails on its own.
    if (m_bCopyMode == 1)
        sys::_mkdir(copyDest);

    // Deliberate: the extension name's first byte (its star) is dropped whatever it is, so
    // ".jpg" gives "jpg"; a new extension over six bytes becomes ".jpg".
    m_strExtText = texts[kExtNameText];
    CString newExt = m_strExtText.Mid(1);
    if (newExt.GetLength() > kMaxExtensionBytes)
        newExt = ".jpg";

    m_listRenamed.ResetContent();
    const int entryCount = m_listSelected.GetCount();

    char startField[kStartFieldBytes] = {};
    sys::strcat_s(startField, sizeof(startField), startText);
    const int startNumber = sys::atoi(startField);

    const bool extOnly = m_bExtOnly != 0;
    const bool copy = !extOnly && m_bCopyMode != 0;
    if (!copy) {
        record.folder = folder;
        record.entries.reserve(static_cast<size_t>(entryCount > 0 ? entryCount : 0));
    }

    CWnd count;
    count.m_hWnd = GetDlgItemHandle(IDC_RENAMED_COUNT);
    RunDisplay display(m_listRenamed, count, m_progress);
    CString oldName;
    CString newName;
    CString oldPath;
    CString newPath;
    char serial[kSerialBytes];
    // The entry's new name, and its old and new paths.
    auto nameEntry = [&](int entry) {
        m_listSelected.GetText(entry, oldName);
        if (!extOnly) {
            // Wraps rather than overflows; a nine-byte start number leaves room for far more
            // entries than a list holds.
            FormatSerial(
                static_cast<int>(static_cast<unsigned>(startNumber) + static_cast<unsigned>(entry)),
                serial, width);
        }
        BuildNewName(newName, oldName, extOnly ? nullptr : serial, m_strHeader, newExt);

        oldPath = prefix;
        oldPath += oldName;
        newPath = copy ? copyDest : prefix;
        if (copy)
            newPath += sys::kPathSeparator;
        newPath += newName;
    };

    if (copy) {
        // Copies go in batches, so that the disk is waited for once a batch rather than once a
        // file (sys::CopyBatch): each batch's copies are written under hidden spare names, put
        // on the disk together, and then given their names in order. The outcome is that of
        // copying file by file: a copy that fails, or a name found taken when its copy would
        // take it, stops the run there, with the files before it under their names and no
        // spare left. The list, the count and the bar follow the names as they appear.
        sys::CopyBatch batch;
        std::vector<CString> batchNames;
        batchNames.reserve(static_cast<size_t>(sys::CopyBatch::kMaxFiles));
        for (int processed = 0; processed < entryCount;) {
            batchNames.clear();
            bool failed = false;
            const RunDisplay::Clock::time_point started = RunDisplay::Now();
            for (int entry = processed; entry < entryCount;) {
                nameEntry(entry);
                batchNames.push_back(newName);
                if (batch.Add(oldPath, newPath) != 0) {
                    failed = true;
                    break;
                }
                ++entry;
                if (batch.Full() || RunDisplay::Now() - started >= kBatchCopying)
                    break;
            }
            for (size_t i = 0; batch.Waiting() > 0; ++i) {
                // Listed as its copy takes its name, the failed name too.
                m_listRenamed.AddString(batchNames[i]);
                if (batch.NameNext() != 0) {
                    batch.Discard();
                    display.Finish();
                    ShowFailure(batchNames[i]);
                    return;
                }
                ++processed;
                m_progress.SendMessage(PBM_STEPIT);
                display.EntryDone(processed);
            }
            if (failed) {
                m_listRenamed.AddString(batchNames.back());
                display.Finish();
                ShowFailure(batchNames.back());
                return;
            }
        }
        return;
    }

    // The renames never overwrite, and each tells the identity of the file it renamed, so that
    // the undo can tell that file from one put under its name after the run.
    sys::RenameBatch renames;
    sys::FileIdentity identity;
    long identityError = 0;
    for (int processed = 0; processed < entryCount;) {
        nameEntry(processed);

        // Listed before the file is touched, so the failed name is in the list too.
        // Deliberate: no name is compared with another; a new name equal to the old one, or
        // one the run built before, goes to the system, which refuses what would replace.
        m_listRenamed.AddString(newName);

        // The failure is the system's refusal; its reason is not looked at.
        if (renames.Rename(oldPath, newPath, identity, identityError) != 0) {
            display.Finish();
            ShowFailure(newName);
            return;
        }
        record.entries.push_back(UndoEntry{newPath, oldPath, identity, identityError});

        ++processed;
        display.StepBar();
        display.EntryDone(processed);
    }
}
