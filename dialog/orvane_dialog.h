// COrvane: the main dialog. It owns every piece of state the handlers share: the control
// wrappers, the mode flags, the selected count and the copy destination.
#pragma once

#include "platform/toolkit.h"
#include "resource.h"

#include <vector>

class COrvane : public CPropertyPage {
    DECLARE_DYNCREATE(COrvane)

public:
    COrvane();
    ~COrvane() override;

    enum { IDD = IDD_MAIN };

    // The serial text of one file: exactly `width` bytes (the last ones of seven zeros and
    // the number's decimal text), then a zero byte.
    void FormatSerial(int number, char* out, int width);
    // The drive and folder of the running executable, ending with a separator.
    CString GetModuleFolder();
    // Reads the preset file beside the executable and applies its fields.
    void LoadPreset();

    // Members, in the order the dialog's data and handlers rely on.
    CString m_strCopyDest;
    CString m_strPickedPath;
    int m_nSelectedCount;
    CString m_strHeader;
    CString m_strExtText;
    int m_bExtOnly;
    CEdit m_editHeader;
    CEdit m_editDirectory;
    CButton m_checkExtOnly;
    CProgressCtrl m_progress;
    CListBox m_listRenamed;
    CListBox m_listSelected;
    int m_bCopyMode;
    int m_bThreeDigits;

    // The renames of the last run, held in memory only, so that they can be undone while the
    // dialog is open: each file's new and old path as the run used them, in the order the run
    // renamed them, and the working folder the run read. Filled as the run goes; emptied by
    // the next choice of files, the next run, or a complete undo.
    struct UndoEntry {
        CString newPath;
        CString oldPath;
    };
    struct UndoRecord {
        CString folder;
        std::vector<UndoEntry> entries;
    };
    UndoRecord m_undo;

    // Handlers, public so that tests can call them as the message map does.
    void OnBrowse();
    void OnStartChange();
    void OnExtOnlyClicked();
    void OnCopyClicked();
    void OnThreeDigitsClicked();
    // The menu command "undo the last change": renames the last run's files back, last first.
    void OnUndo();

    void DoDataExchange(CDataExchange* dx) override;
    intptr_t DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Forgets the record of the last run and greys the undo command.
    void DropUndo();
    // Greys the undo command while there is nothing to undo.
    void UpdateUndoCommand();

    // The title's text: version, six spaces, copyright notice.
    static const char kTitle[];

    DECLARE_MESSAGE_MAP()
};
