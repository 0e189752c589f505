// The preset file "Vezuz.szp" beside the executable, or where there is none, in the first of
// the system's preset folders that has one (POSIX: $XDG_CONFIG_HOME/orvane/, then orvane/ in
// each folder of $XDG_CONFIG_DIRS): read once when the dialog opens, and when it can be read
// whole, its three fields replace the working folder, the extension filter and the extension
// name, set the current directory and the copy destination.
#include "dialog/orvane_dialog.h"
#include "preset/preset_split.h"

#include <cstring>

namespace {

const char kPresetName[] = "Vezuz.szp";
const char kDefaultExtName[] = "*.jpg";
// A longer extension filter is not taken as the extension name.
constexpr size_t kMaxExtNameBytes = 6;
// The drive with its colon, or nothing.
constexpr size_t kDriveBytes = 3;

} // namespace

// Empty when the executable's path cannot be had whole: a cut path would name some other
// folder, and an empty one would send the reader to the root.
CString COrvane::GetModuleFolder() {
    const size_t room = static_cast<size_t>(sys::kMaxPathBytes) + 1;
    CString module;
    char* path = module.GetBuffer(static_cast<int>(room));
    std::memset(path, 0, room);
    const uint32_t length = sys::GetModuleFileNameA(nullptr, path, static_cast<uint32_t>(room));
    module.ReleaseBuffer(length > 0 && length < room ? static_cast<int>(length) : 0);
    if (module.IsEmpty())
        return CString();

    char drive[kDriveBytes] = {};
    CString folder;
    char* dir = folder.GetBuffer(static_cast<int>(room));
    std::memset(dir, 0, room);
    const int split =
        sys::_splitpath_s(module, drive, sizeof(drive), dir, room, nullptr, 0, nullptr, 0);
    folder.ReleaseBuffer();
    if (split != 0 || folder.IsEmpty())
        return CString();

    CString result;
    result.Format("%s%s", drive, folder.GetString());
    return result;
}

namespace {

enum class PresetRead { Held, Missing, Refused };

// Reads the preset at the path whole into the buffer and splits it. Missing only when there
// is no such file: a file that is there but cannot be read is refused, not passed over.
PresetRead ReadPreset(const CString& path, unsigned char* data, size_t size,
                      preset::Fields& fields) {
    try {
        CFile file(path, CFile::modeRead | CFile::typeBinary);
        const uint64_t length = file.GetLength();
        // A file longer than the buffer is not read at all; the file closes as it goes.
        if (length > size)
            return PresetRead::Refused;
        file.Read(data, static_cast<UINT>(length));
        const bool held = preset::SplitPreset(data, static_cast<size_t>(length), fields);
        file.Close();
        return held ? PresetRead::Held : PresetRead::Refused;
    } catch (CFileException* error) {
        // The preset is optional: one that cannot be read is not applied, and nothing is
        // shown.
        const bool missing = error->m_cause == CFileException::fileNotFound;
        error->Delete();
        return missing ? PresetRead::Missing : PresetRead::Refused;
    }
}

} // namespace

void COrvane::LoadPreset() {
    preset::Fields fields;
    std::memset(&fields, 0, sizeof(fields));
    unsigned char data[preset::kMaxFileBytes];
    std::memset(data, 0, sizeof(data));

    // Beside the executable first; where there is none, in the system's preset folders in
    // their order (POSIX: the user's own, then the system-wide ones). The first place where a
    // file of the name is decides: one that is there but cannot be read ends the search with
    // nothing applied, rather than a preset from further down the list that the user did not
    // choose taking its place.
    // Deliberate: the folders already end with a separator and one more is joined; the
    // system accepts the doubled one, and paths are never cleaned.
    PresetRead read = PresetRead::Missing;
    const CString folder = GetModuleFolder();
    if (!folder.IsEmpty())
        read = ReadPreset(folder + sys::kPathSeparator + kPresetName, data, sizeof(data), fields);
    for (const CString& place : sys::GetPresetFolders()) {
        if (read != PresetRead::Missing)
            break;
        read = ReadPreset(place + sys::kPathSeparator + kPresetName, data, sizeof(data), fields);
    }
    if (read != PresetRead::Held)
        return;

    // Only after the file is read and closed, so that a failure never applies half a preset.
    const char* workFolder = fields.text[0];
    const char* extFilter = fields.text[1];
    // Deliberate: every field is set whatever it holds, an empty one empties its control, and
    // 1000 shows field 1 even when it names no folder: the preset is the user's own text.
    SetDlgItemText(IDC_DIRECTORY, workFolder);
    SetDlgItemText(IDC_EXT_FILTER, extFilter);
    SetDlgItemText(IDC_EXT_NAME,
                   std::strlen(extFilter) <= kMaxExtNameBytes ? extFilter : kDefaultExtName);
    // Deliberate: the result is not looked at; a field 1 that names no folder leaves the
    // current directory as it was, and nothing is shown.
    sys::SetCurrentDirectoryA(workFolder);
    m_strCopyDest += fields.text[2];
}
