// The Qt backend's dropped files: the window takes a text/uri-list of file: URLs dropped
// anywhere on it (over an edit too, which would otherwise take the URLs as text), turns each
// into the bytes that name the file, and hands the drop to the dialog through the model's rule
// (model::DeliverDrop). The test driver's drops come here too (model::SetDropRoute), as real
// drag and drop events sent to the window, so that the rule tables prove this path.
//
// When no drop can come: while a handler runs (a run, an undo, a box of a handler) and while a
// box or the picker is open, a drag over the window is refused as it enters, and a drop is
// refused, never queued for later: taken up once the handler returned, it would replace the
// choice the user is looking at, or end the undo of the run that has just finished, unasked.
// The drag source shows the refusal at once (its cursor, its drop's result); the system's
// disabled window refuses a drop the same way.
#include "platform/toolkit/backend.h"
#include "platform/toolkit/drop.h"
#include "platform/toolkit/qt/view_qt.h"
#include "resource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

namespace qtview {

namespace {

// Drops handed to a dialog so far, for the test driver's route to tell that its drop ran.
int g_delivered = 0;

// The window takes a drop now: its dialog asked for files and nothing else is going on.
bool TakesDropNow(const model::Window& root) {
    return root.acceptsFiles && !InModal() && !InHandler() && !Pumping() &&
           model::HandlersRunning() == 0;
}

// A URL that names a file of this machine: file: without a host, or with this machine's. A
// local path that the desktop's own bridge provides (gvfs's FUSE folder) is such a URL too;
// sftp:, smb: and the like reach a file only through the file manager.
bool IsLocalFile(const QUrl& url) {
    if (url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The drop as the dialog takes it: each file: URL's path as the bytes that name the file (the
// URL's own percent-encoded bytes, not a text decoded on the way), which must be valid in the
// system's character set, as the picker's names must: a name shown with replacement characters
// names another file or none.
DroppedFiles ReadDrop(const QMimeData& data) {
    DroppedFiles drop;
    const QList<QUrl> urls = data.urls();
    drop.paths.reserve(static_cast<size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (!url.isValid() || !IsLocalFile(url)) {
            ++drop.notLocal;
            continue;
        }
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const QString text = QFile::decodeName(bytes);
        if (bytes.isEmpty() || text.contains(QChar::ReplacementCharacter) ||
            QFile::encodeName(text) != bytes) {
            ++drop.unrepresentable;
            continue;
        }
        drop.paths.push_back(CString(bytes.constData(), static_cast<int>(bytes.size())));
    }
    return drop;
}

// The copy action where the source offers it: the program renames the files where they are,
// and a source told "moved" would remove them.
void AcceptAsCopy(QDropEvent& event) {
    if ((event.possibleActions() & Qt::CopyAction) != 0)
        event.setDropAction(Qt::CopyAction);
    event.accept();
}

class DropTarget : public QObject {
public:
    DropTarget(View& view, model::Window& root) : QObject(&view), m_view(view), m_root(root) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Text dragged into an edit stays the edit's; only files are the window's.
            if (drag->mimeData() == nullptr || !drag->mimeData()->hasUrls())
                return false;
            if (TakesDropNow(m_root))
                AcceptAsCopy(*drag);
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData() == nullptr || !drop->mimeData()->hasUrls())
                return false;
            if (!TakesDropNow(m_root)) {
                drop->ignore();
                return true;
            }
            const DroppedFiles files = ReadDrop(*drop->mimeData());
            AcceptAsCopy(*drop);
            // The handler runs once the drop has finished: a box it shows would otherwise
            // hold the drag source (the file manager) until the user answered it.
            QMetaObject::invokeMethod(this, [this, files] { Run(files); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    void Run(const DroppedFiles& files) {
        // Whatever started in between (a press that came first) has the drop refused there.
        if (!TakesDropNow(m_root))
            return;
        EnterHandler();
        struct Leave {
            ~Leave() { LeaveHandler(); }
        } leave;
        if (model::DeliverDrop(m_root, files))
            ++g_delivered;
        // What the handler changed shows once it has returned, as after a click.
        m_view.Sync();
    }

    View& m_view;
    model::Window& m_root;
};

// The URL of a path's bytes, percent-encoded as a file manager writes it.
QUrl FileUrl(const CString& path) {
    const QByteArray bytes(path.GetString(), path.GetLength());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

// The test driver's drop (model::DropFiles) as the desktop delivers one: a drag that enters
// over the header's edit, which takes text drops of its own, moves, and drops there; the
// items the driver counts apart become what a file manager would send for them.
bool RouteThroughWindow(model::Window& root, const DroppedFiles& drop) {
    auto* shown = static_cast<Control*>(root.view);
    if (shown == nullptr || shown->view == nullptr)
        return model::DeliverDrop(root, drop);
    QWidget* target = shown->view->ControlWidget(IDC_HEADER);
    if (target == nullptr)
        target = shown->view;
    QList<QUrl> urls;
    for (const CString& path : drop.paths)
        urls.push_back(FileUrl(path));
    for (int i = 0; i < drop.unrepresentable; ++i)
        urls.push_back(
            QUrl::fromEncoded("file:///nowhere/%FF%FE" + QByteArray::number(i) + ".jpg"));
    for (int i = 0; i < drop.notLocal; ++i)
        urls.push_back(QUrl(i % 2 == 0 ? QStringLiteral("sftp://camera.example/DCIM/%1.jpg").arg(i)
                                       : QStringLiteral("smb://nas/photos/%1.jpg").arg(i)));
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    const int delivered = g_delivered;
    QApplication::sendEvent(target, &dropped);
    if (!dropped.isAccepted() || dropped.dropAction() != Qt::CopyAction)
        return false;
    // The handler, which the drop queued for once it has finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return g_delivered != delivered;
}

} // namespace

void AcceptDrops(View& view, model::Window& root) {
    model::SetDropRoute(RouteThroughWindow);
    auto* target = new DropTarget(view, root);
    view.setAcceptDrops(true);
    view.installEventFilter(target);
    for (QWidget* child : view.findChildren<QWidget*>())
        child->installEventFilter(target);
}

} // namespace qtview
