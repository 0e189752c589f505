// The Qt backend's file picker: QFileDialog in open mode. Writing the choice into the
// selection buffer is shared code (platform/filedialog.cpp).
//
// The choice follows the system picker's rules, which Qt's dialog does not keep by itself:
// - a type whose pattern is "*.*" or "*" shows and takes every file, whether or not its name
//   holds a dot (Qt's "*.*" matches only names with one);
// - every name the user types that names an existing file is chosen, whatever the type in
//   force shows: Qt's dialog refuses Open for a typed name its view hides, and of a mix of
//   shown and hidden names it returns only the shown ones;
// - a typed name that the dialog does not hand back and that names no file (Qt's dialog takes
//   the others of a typed mix and drops it) is counted (PickerChoice::notReturned), as is a
//   typed name of an existing file that the dialog still does not hand back, so that Browse
//   says so; a lone typed name of no file keeps the dialog open with Qt's own alert;
// - text that reaches the name box by any route (typed, pasted, set through the accessibility
//   interface or by a program) is typed text; only Qt's own copy of the view's selection is
//   not, whole or cut at the box's limit: a choice made in the view is the view's selection,
//   however long its text;
// - the name box keeps filedialog::NameBoxRoom characters for the selection buffer, not Qt's
//   32,767, so that every list of names the buffer can hold is typed or pasted whole; a text
//   that fills it may end in a name the box cut, which is left out and counted
//   (PickerChoice::cutByNameBox), as on the system's picker.
//
// A path is handed on only when its bytes turn back into the same text: a name whose bytes
// are not valid in the system's character set is shown with stand-in characters, and that
// spelling names another file or none. Such names are counted and left out.
#include "platform/toolkit/backend.h"
#include "platform/toolkit/picker.h"
#include "platform/toolkit/qt/qt.h"
#include "platform/toolkit/qt/view_qt.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace qtview {
namespace {
bool g_qtOwnPicker = false;
bool g_takeTypedNames = true;

// True for a pattern that the system matches against every name.
bool MatchesEverything(const QString& pattern) {
    return pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
}

// A file type in Qt's form: the description, then its patterns in brackets, separated by
// spaces. A type that holds "*.*" or "*" among its patterns shows every file: Qt's "*"
// does, its "*.*" would not.
QString NameFilter(const PickerFileType& type) {
    const QString text = QString::fromLocal8Bit(type.pattern.GetString(), type.pattern.GetLength());
    QStringList patterns;
    for (const QString& pattern : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.simplified();
        if (trimmed.isEmpty())
            continue;
        if (MatchesEverything(trimmed)) {
            patterns = QStringList{QStringLiteral("*")};
            break;
        }
        patterns.push_back(trimmed);
    }
    const QString description =
        QString::fromLocal8Bit(type.description.GetString(), type.description.GetLength());
    return QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
}

// The bytes that name the file in the file system, or false when the text is a stand-in: a
// name whose bytes are not valid in the system's character set is shown with replacement
// characters, and that spelling names another file or none.
bool FileSystemBytes(const QString& text, CString& bytes) {
    const QByteArray encoded = QFile::encodeName(text);
    if (text.contains(QChar::ReplacementCharacter) || QFile::decodeName(encoded) != text)
        return false;
    bytes = CString(encoded.constData(), static_cast<int>(encoded.size()));
    return true;
}

// The desktop's own dialog is not used. GTK's (through Qt's platform theme) opens in the
// folder with the type list and several files, but takes one typed name at a time and cannot
// be asked what was typed, so a typed mix cannot be chosen whole nor a dropped name counted;
// the portal's is GTK's or the desktop's dialog again, behind the same interface.
bool DesktopPickerKeepsTheRules() { return false; }

QString Clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void ShowNamesWhole(QFileDialog& picker);

// Qt's own dialog with the system picker's rules for typed names.
class Picker : public QFileDialog {
public:
    // `boxRoom`: the characters the name box keeps (0: Qt's own limit).
    Picker(QWidget* parent, int boxRoom) : QFileDialog(parent), m_boxRoom(boxRoom) {}

    // Qt's own dialog makes its widgets as it first shows.
    void setVisible(bool visible) override {
        QFileDialog::setVisible(visible);
        if (visible && !m_hooked && testOption(QFileDialog::DontUseNativeDialog)) {
            m_hooked = true;
            KeepTypedNames();
            ShowNamesWhole(*this);
        }
    }

    // The names typed into the name box, as full paths, in the typed order; `allFiles` tells
    // whether each names an existing file.
    QStringList TypedPaths(bool* allFiles = nullptr) const {
        QStringList paths;
        bool all = true;
        const QStringList typed = TypedNames();
        for (const QString& name : typed) {
            paths.push_back(Resolve(name));
            all = all && QFileInfo(paths.back()).isFile();
        }
        if (allFiles != nullptr)
            *allFiles = all && !typed.isEmpty();
        return paths;
    }

    // What the user chose once the dialog was accepted.
    QStringList chosen;
    // Typed files that were not handed back.
    int notReturned = 0;
    // 1 when the typed text filled the name box and its last name was left out.
    int cutByNameBox = 0;

    void accept() override {
        if (m_name == nullptr) {
            QFileDialog::accept();
            if (result() == QDialog::Accepted)
                chosen = selectedFiles();
            return;
        }
        // Taken before Qt's own course, which may clear the box (a folder typed is entered).
        QStringList typed = TypedPaths();
        // The last name of a text that fills the box may be one the box cut, naming another
        // file or none.
        QString cut;
        cutByNameBox = 0;
        if (!typed.isEmpty() &&
            filedialog::FillsNameBox(static_cast<size_t>(m_typed.size()),
                                     static_cast<size_t>(m_name->maxLength()))) {
            cut = Clean(typed.takeLast());
            cutByNameBox = 1;
        }
        if (TakeMixWithNamesOfNoFile(typed, !cut.isEmpty()))
            return;
        setResult(QDialog::Rejected);
        // The paths Qt's own accepting hands out: asking again for a large choice costs as
        // much as the accepting did.
        QStringList accepted;
        bool handed = false;
        const QMetaObject::Connection taken =
            connect(this, &QFileDialog::filesSelected, this, [&](const QStringList& files) {
                accepted = files;
                handed = true;
            });
        QFileDialog::accept();
        disconnect(taken);
        if (result() != QDialog::Accepted)
            return;
        chosen = handed ? accepted : selectedFiles();
        if (typed.isEmpty() && cut.isEmpty())
            return;
        // Qt's dialog selects the cut name's file, when there is one, as it selects every
        // typed name's; it stays chosen only when another typed name names it whole.
        auto isCut = [&cut](const QString& path) { return Clean(path) == cut; };
        if (!cut.isEmpty() && std::none_of(typed.begin(), typed.end(), isCut))
            chosen.removeIf(isCut);
        QSet<QString> seen;
        for (const QString& path : chosen)
            seen.insert(Clean(path));
        for (const QString& path : typed) {
            if (seen.contains(Clean(path)))
                continue;
            if (g_takeTypedNames && QFileInfo(path).isFile()) {
                chosen.push_back(path);
                seen.insert(Clean(path));
            } else {
                ++notReturned;
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_open && event->type() == QEvent::EnabledChange && !m_open->isEnabled())
            QMetaObject::invokeMethod(this, [this] { ReviewOpen(); }, Qt::QueuedConnection);
        else if (watched != m_open &&
                 (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            m_typed.clear(); // a pick in a view: the box now shows the view's selection
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // A typed mix of existing files and names of nothing at all: Qt's dialog drops the latter
    // when a shown name is among them and stops at its not-found alert when none is. The
    // system's picker takes the files in either case, and the others are counted. So it does
    // with the files of a text whose cut last name was taken off (`cut`), which Qt's dialog
    // would still look for.
    bool TakeMixWithNamesOfNoFile(const QStringList& typed, bool cut) {
        if (!g_takeTypedNames)
            return false;
        QStringList files;
        int nothing = 0;
        for (const QString& path : typed) {
            const QFileInfo info(path);
            if (info.isFile())
                files.push_back(path);
            else if (!info.exists() && !info.isSymLink())
                ++nothing;
            else
                return false; // a folder or another kind of entry: Qt's own course
        }
        if (files.isEmpty() || (nothing == 0 && !cut))
            return false;
        chosen = files;
        notReturned = nothing;
        QDialog::accept();
        return true;
    }

    void KeepTypedNames() {
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        m_open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (m_open == nullptr || m_name == nullptr) {
            m_name = nullptr;
            return;
        }
        if (m_boxRoom > 0)
            m_name->setMaxLength(m_boxRoom);
        // Qt turns Open off whenever a typed name is one its view hides; it is turned back on
        // when every typed name is an existing file.
        m_open->installEventFilter(this);
        // What the user typed stays the choice until the user picks in a view: Qt writes the
        // view's selection into the box whenever it changes (as a folder's listing comes in),
        // and that selection holds only the names the view shows.
        connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_typed = text;
            ReviewOpen();
        });
        // A change without keys (the accessibility interface's text, a program's setText) is
        // typed text too, unless it is Qt's own copy of the view's selection.
        connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.isEmpty() || !IsSelectionCopy(text))
                m_typed = text;
            ReviewOpen();
        });
        m_listed = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
    }

    // The names in the box as Qt's dialog reads them: one name, or several each in quotes.
    QStringList TypedNames() const {
        const QString& text = m_typed;
        if (text.isEmpty())
            return {};
        if (!text.contains(QLatin1Char('"')))
            return {text};
        QStringList names;
        const QStringList pieces = text.split(QLatin1Char('"'));
        for (int i = 1; i < pieces.size(); i += 2) {
            if (!pieces[i].isEmpty())
                names.push_back(pieces[i]);
        }
        return names;
    }

    // The box's text as Qt writes the view's selection into it: the selected names, each in
    // quotes when there are several, separated by spaces.
    QString SelectionText() const {
        if (m_listed == nullptr || m_listed->selectionModel() == nullptr)
            return QString();
        QStringList names;
        for (const QModelIndex& index : m_listed->selectionModel()->selectedRows())
            names.push_back(index.data().toString());
        if (names.size() > 1) {
            for (QString& name : names)
                name = QLatin1Char('"') + name + QLatin1Char('"');
        }
        return names.join(QLatin1Char(' '));
    }

    // True for Qt's own copy of the view's selection in the box: that text whole, or its start
    // in a full box, which is where Qt cuts what it writes there.
    bool IsSelectionCopy(const QString& text) const {
        const QString selection = SelectionText();
        return text == selection ||
               (text.size() >= m_name->maxLength() && selection.startsWith(text));
    }

    QString Resolve(const QString& name) const {
        if (QFileInfo(name).isAbsolute())
            return QDir::cleanPath(name);
        return QDir::cleanPath(directory().absoluteFilePath(name));
    }

    void ReviewOpen() {
        if (!g_takeTypedNames || m_open == nullptr || m_open->isEnabled())
            return;
        // One typed name of an existing file is enough: of a mix, the names of no file are
        // counted, not chosen. A lone name of no file leaves Open as Qt set it.
        const QStringList typed = TypedPaths();
        if (std::any_of(typed.begin(), typed.end(),
                        [](const QString& path) { return QFileInfo(path).isFile(); }))
            m_open->setEnabled(true);
    }

    bool m_hooked = false;
    int m_boxRoom = 0;
    QString m_typed; // the box's text as the user last typed it
    QLineEdit* m_name = nullptr;
    QAbstractItemView* m_listed = nullptr; // the list of the folder's files
    QPushButton* m_open = nullptr;
};

// Long names are shown with both ends, so that names alike at the start stay told apart;
// the name column takes the room the dialog gives it. The size, type and date columns are
// sized to what they show (Qt's guess of their widths cuts a type such as "JPEG 画像" and the
// date), again as the listing comes in, is filtered or learns a file's type, until the user
// resizes one by hand: from then on they are the user's.
void ShowNamesWhole(QFileDialog& picker) {
    for (QAbstractItemView* view : picker.findChildren<QAbstractItemView*>())
        view->setTextElideMode(Qt::ElideMiddle);
    auto* details = picker.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details == nullptr || details->header() == nullptr || details->model() == nullptr)
        return;
    QHeaderView* header = details->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    struct Fit {
        bool fitting = false;
        bool posted = false;
        bool usersOwn = false;
    };
    auto fit = std::make_shared<Fit>();
    auto now = [details, fit] {
        fit->posted = false;
        if (fit->usersOwn)
            return;
        fit->fitting = true;
        for (int column = 1; column < details->header()->count(); ++column)
            details->resizeColumnToContents(column);
        fit->fitting = false;
    };
    auto later = [details, fit, now] {
        if (fit->posted || fit->usersOwn)
            return;
        fit->posted = true;
        QMetaObject::invokeMethod(details, now, Qt::QueuedConnection);
    };
    QObject::connect(header, &QHeaderView::sectionResized, details, [fit](int column, int, int) {
        if (!fit->fitting && column > 0)
            fit->usersOwn = true;
    });
    QAbstractItemModel* rows = details->model();
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, details, later);
    QObject::connect(rows, &QAbstractItemModel::dataChanged, details, later);
    QObject::connect(rows, &QAbstractItemModel::layoutChanged, details, later);
    QObject::connect(rows, &QAbstractItemModel::modelReset, details, later);
    now(); // the header's own texts, before any row is in
}
} // namespace

void SetQtOwnPicker(bool on) { g_qtOwnPicker = on; }
void SetPickerTakesTypedNames(bool on) { g_takeTypedNames = on; }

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
    QWidget* owner = qtview::WidgetOf(request.owner);
    // QLineEdit counts its limit in an int.
    const size_t room = filedialog::NameBoxRoom(request.selectionBytes);
    qtview::Picker picker(owner, static_cast<int>(std::min<size_t>(room, INT_MAX)));
    // The window's font (a Japanese face) rather than the desktop's default, which may lack
    // the names' characters; a dialog does not take its owner's font by itself.
    if (owner != nullptr)
        picker.setFont(owner->font());
    if (!request.title.IsEmpty())
        picker.setWindowTitle(
            QString::fromLocal8Bit(request.title.GetString(), request.title.GetLength()));
    if (!request.initialFolder.IsEmpty())
        picker.setDirectory(QFile::decodeName(
            QByteArray(request.initialFolder.GetString(), request.initialFolder.GetLength())));
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    if (qtview::g_qtOwnPicker || !qtview::DesktopPickerKeepsTheRules())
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

    {
        const qtview::ModalOpen open;
        if (picker.exec() != QDialog::Accepted)
            return IDCANCEL;
    }
    choice.notReturned = picker.notReturned;
    choice.cutByNameBox = picker.cutByNameBox;
    // Qt's dialog gives whole paths, never cut short; an item's own name is the last part of
    // its path, and each must turn back into the same text to be handed on.
    const QStringList& chosen = picker.chosen;
    choice.items.reserve(static_cast<size_t>(chosen.size()));
    for (const QString& path : chosen) {
        CString pathBytes;
        if (!qtview::FileSystemBytes(path, pathBytes)) {
            ++choice.unrepresentable;
            continue;
        }
        // The name is the path's last part; "/" is never part of a character of another in
        // any character set the system uses, so the bytes after the last one are the name's.
        const char* bytes = pathBytes.GetString();
        const char* slash = std::strrchr(bytes, '/');
        const CString nameBytes(slash != nullptr ? slash + 1 : bytes);
        choice.items.push_back({pathBytes, nameBytes});
    }
    return IDOK;
}

} // namespace backend
