/*
 * Keeps one heap buffer for the object's whole life: the constructor obtains it, DoModal hands it
 * to the base picker, and the destructor frees it.
 */
#include "dialog/multi_file_dialog.h"

#include <new>

IMPLEMENT_DYNAMIC(CMultiFileDialog, CFileDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CMultiFileDialog, CFileDialog)
END_MESSAGE_MAP()
// clang-format on

namespace {
// The nothrow form turns exhaustion into null, which the constructor and DoModal test for, instead
// of an exception.
char* AllocateBuffer(size_t size) { return new (std::nothrow) char[size]; }
} // namespace

char* (*CMultiFileDialog::s_pfnAllocateBuffer)(size_t size) = AllocateBuffer;

CMultiFileDialog::CMultiFileDialog(BOOL openFileDialog, const char* defaultExtension,
                                   const char* fileName, uint32_t flags, const char* filter,
                                   CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent, 0, TRUE),
      m_pszFileBuffer(s_pfnAllocateBuffer(kFileBufferSize)) {
    if (m_pszFileBuffer != nullptr)
        m_pszFileBuffer[0] = '\0';
}

// A replacement for s_pfnAllocateBuffer must therefore return memory from new char[], or null,
// which delete[] ignores.
CMultiFileDialog::~CMultiFileDialog() { delete[] m_pszFileBuffer; }

intptr_t CMultiFileDialog::DoModal() {
    if (m_pszFileBuffer == nullptr)
        return IDCANCEL;
    GetOFN().lpstrFile = m_pszFileBuffer;
    GetOFN().nMaxFile = kFileBufferSize;
    return CFileDialog::DoModal();
}
