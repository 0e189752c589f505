// The Qt backend's windows of fixed size as the window system meets them: neither maximised
// nor full screen, whoever asks, and of their own size.
//
// On Wayland, Qt draws the frame itself where the compositor draws none (weston, GNOME's
// mutter), and that frame always has a maximise button, whatever the window's flags say. Its
// click asks the compositor to maximise. A window of fixed size cannot take the size the
// compositor then configures, and xdg-shell makes a maximised window that keeps another size a
// protocol error: weston ends the connection, and with it the process, undo record and all. So
// the request is taken back at once, while it still waits to be sent: "unset" follows "set" on
// the window's toplevel in the same flush, and the compositor never configures the state. Qt
// itself would send nothing here, since it only sends what differs from the state the
// compositor last configured; the toplevel comes from Qt's platform interface (a Qt header
// bound to its release: the Debian package depends on that release). On X11, and for a state
// the compositor configures by itself, Qt's own request for the normal state is enough.
#include "platform/toolkit/qt/view_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

namespace qtview {

namespace {

// xdg_toplevel's requests, by their numbers in xdg-shell.
constexpr uint32_t kUnsetMaximized = 10;
constexpr uint32_t kUnsetFullscreen = 12;

void TakeBackOnWayland(QWindow& window, Qt::WindowStates states) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* toplevel =
        native != nullptr ? native->nativeResourceForWindow("xdg_toplevel", &window) : nullptr;
    if (toplevel == nullptr)
        return;
    auto* proxy = static_cast<wl_proxy*>(toplevel);
    if (states & Qt::WindowMaximized)
        wl_proxy_marshal(proxy, kUnsetMaximized);
    if (states & Qt::WindowFullScreen)
        wl_proxy_marshal(proxy, kUnsetFullscreen);
}

} // namespace

void KeepNormalState(QWidget& widget) {
    widget.winId(); // the window handle, made now if it is not yet
    QWindow* window = widget.windowHandle();
    if (window == nullptr)
        return;
    // Directly, inside the request that set the state: the compositor must see the take-back
    // in the same flush as the request.
    QObject::connect(
        window, &QWindow::windowStateChanged, window,
        [window](Qt::WindowState) {
            const Qt::WindowStates states = window->windowStates();
            const Qt::WindowStates unwanted = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
            if (unwanted == Qt::WindowNoState)
                return;
            TakeBackOnWayland(*window, unwanted);
            window->setWindowStates(states & ~unwanted);
        },
        Qt::DirectConnection);
    // A compositor may answer a take-back with a size of its own for the normal state (KWin 6
    // configures a message box of 210 by 100 pixels 50 taller after a full-screen request and
    // its take-back), and Qt takes it even past the window's largest size. Outside the maximised
    // and the full-screen state the size is the window's to choose: a window of fixed size goes
    // back to its own, once the change has been taken.
    const auto keepSize = [window, &widget] {
        const QSize fixed = widget.maximumSize();
        if (widget.minimumSize() != fixed || window->size() == fixed ||
            (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        window->resize(fixed);
    };
    for (auto changed : {&QWindow::widthChanged, &QWindow::heightChanged})
        QObject::connect(window, changed, window, keepSize, Qt::QueuedConnection);
}

} // namespace qtview
