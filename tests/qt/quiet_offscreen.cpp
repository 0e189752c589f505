// Keeps the offscreen platform's one routine notice out of the test logs: it has no window
// manager to pass size hints to and says so for every window shown, which buries the lines
// of a failing test. Every other message is printed as Qt would print it.
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

QtMessageHandler g_next = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (g_next != nullptr) {
        g_next(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

const bool g_installed = [] {
    g_next = qInstallMessageHandler(Filter);
    return true;
}();

} // namespace
