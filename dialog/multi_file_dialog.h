// CMultiFileDialog: the file picker with a selection buffer large enough for tens of
// thousands of names, in place of the toolkit's own buffer of 260 bytes.
#pragma once

#include "platform/filedialog.h"

#include <cstddef>

class CMultiFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CMultiFileDialog)

public:
    // About 31,000 names of 12 bytes, each with its zero byte.
    enum { kFileBufferSize = 404800 };

    // The arguments of CFileDialog's own constructor, in its order; the picker is the
    // modern shell one. The buffer is allocated here and starts as an empty text, so no name
    // is proposed; m_pszFileBuffer is null when it could not be allocated.
    CMultiFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                     uint32_t flags, const char* filter, CWnd* parent);
    ~CMultiFileDialog() override;

    // Points the picker at the selection buffer, then runs it. Without a buffer the picker is
    // not shown and the result is IDCANCEL.
    intptr_t DoModal() override;

    char* m_pszFileBuffer;

    // How the selection buffer is obtained: null when there is no memory for it. Tests
    // replace it to see the failure handled.
    static char* (*s_pfnAllocateBuffer)(size_t size);

    DECLARE_MESSAGE_MAP()
};
