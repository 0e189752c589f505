// COrvane: the main dialog. It owns every piece of state the handlers share: the control
// wrappers, the mode flags, the selected count and the copy destination.
#pragma once

#include "platform/toolkit.h"
#include "resource.h"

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

    // Handlers, public so that tests can call them as the message map does.
    void OnBrowse();
    void OnStartChange();
    void OnExtOnlyClicked();
    void OnCopyClicked();
    void OnThreeDigitsClicked();

    void DoDataExchange(CDataExchange* dx) override;
    intptr_t DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The title's text: version, six spaces, copyright notice.
    static const char kTitle[];

    DECLARE_MESSAGE_MAP()
};
