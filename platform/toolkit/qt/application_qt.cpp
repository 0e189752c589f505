// The Qt backend's application as the desktop meets it: tied to its menu entry, and Qt's own
// windows (the file dialog's buttons and labels) in the user's language.
#include "platform/toolkit/qt/view_qt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qtview {

void PrepareApplication() {
    static bool prepared = false;
    if (prepared || QCoreApplication::instance() == nullptr)
        return;
    prepared = true;
    // The desktop entry's name: the window manager's class (WM_CLASS on X11, the app id on
    // Wayland) then matches the menu entry, so the desktop shows its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    // Qt's translations (Debian's qt6-translations-l10n) for the user's locale; without them
    // every Qt window stays in English. A locale Qt has no catalogue for keeps English.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void UseAsApplicationFont(const QFont& font) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::setFont(font);
}

} // namespace qtview
