// The Qt backend's file picker: QFileDialog in open mode, the desktop's own dialog where the
// platform has one. Writing the choice into the selection buffer is shared code
// (platform/filedialog.cpp).
//
// A path is handed on only when its bytes turn back into the same text: a name whose bytes
// are not valid in the system's character set is shown with stand-in characters, and that
// spelling names another file or none. Such names are counted and left out.
#include "platform/backend.h"
#include "platform/filedialog.h"
#include "platform/toolkit/qt/qt.h"
#include "platform/toolkit/model/model.h"
#include "platform/toolkit/qt/view_qt.h"

#include <QFile>
#include <QFileDialog>

namespace qtview {
namespace {
bool g_qtOwnPicker = false;

// A file type in Qt's form: the description, then its patterns in brackets, separated by
// spaces.
QString NameFilter(const PickerFileType& type) {
    QString patterns = QString::fromLocal8Bit(type.pattern.GetString(), type.pattern.GetLength());
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString description =
        QString::fromLocal8Bit(type.description.GetString(), type.description.GetLength());
    return QStringLiteral("%1 (%2)").arg(description, patterns.simplified());
}
} // namespace

void SetQtOwnPicker(bool on) {
    g_qtOwnPicker = on;
}

} // namespace qtview

namespace model {
// The desktop's picker keeps nothing from one run to the next.
void ResetPicker() {}
} // namespace model

namespace backend {

int RunFilePicker(const PickerRequest& request, PickerChoice& choice) {
    // Only the open picker is offered.
    if (!request.open)
        return -1;
    qtview::EnsureApplication();
    QFileDialog picker(qtview::WidgetOf(request.owner));
    if (!request.title.IsEmpty())
        picker.setWindowTitle(
            QString::fromLocal8Bit(request.title.GetString(), request.title.GetLength()));
    if (!request.initialFolder.IsEmpty())
        picker.setDirectory(QFile::decodeName(
            QByteArray(request.initialFolder.GetString(), request.initialFolder.GetLength())));
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    if (qtview::g_qtOwnPicker)
        picker.setOption(QFileDialog::DontUseNativeDialog, true);

    QStringList filters;
    for (const PickerFileType& type : request.fileTypes)
        filters.push_back(qtview::NameFilter(type));
    if (!filters.isEmpty()) {
        picker.setNameFilters(filters);
        const int index = request.fileTypeIndex >= 0 && request.fileTypeIndex < filters.size()
                              ? request.fileTypeIndex
                              : 0;
        picker.selectNameFilter(filters[index]);
    }
    if (!request.fileName.IsEmpty())
        picker.selectFile(QFile::decodeName(
            QByteArray(request.fileName.GetString(), request.fileName.GetLength())));

    if (picker.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QStringList chosen = picker.selectedFiles();
    choice.paths.reserve(static_cast<size_t>(chosen.size()));
    for (const QString& path : chosen) {
        const QByteArray bytes = QFile::encodeName(path);
        if (path.contains(QChar::ReplacementCharacter) || QFile::decodeName(bytes) != path) {
            ++choice.unrepresentable;
            continue;
        }
        choice.paths.push_back(CString(bytes.constData(), static_cast<int>(bytes.size())));
    }
    return IDOK;
}

} // namespace backend
