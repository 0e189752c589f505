#include "rename/rename_file.h"

// The rename alone is guarded: its file exception is the failure.
bool RenameFile(const CString& oldPath, const CString& newPath) {
    try {
        CFile::Rename(oldPath, newPath);
    } catch (CFileException* error) {
        error->Delete();
        return false;
    }
    return true;
}
