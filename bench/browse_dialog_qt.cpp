// The user's Browse end to end in Qt's own file dialog, next to the same dialog alone.
//
// A folder of N files (default 30,000). Each round, in one process, alternating which goes
// first:
// - the dialog alone: a QFileDialog as Browse opens it (open mode, several files, the same
//   type list with a type that shows them all, the folder), shown; once it lists every file,
//   all are selected (Ctrl+A in its view) and Open is pressed; timed from the press until the
//   dialog's run has returned and its chosen paths are read;
// - Orvane's Browse: the same through the program's window (its Browse button, the desktop
//   backend's picker), timed from the press of Open until the selection list shows the names.
// Both print where the time went: from the press until the dialog hid (the dialog's own
// accepting), and from then on (for the dialog alone, reading the paths; for Browse, the
// choice taken over, the names listed and painted). The ratio of the medians is printed.
//
// Usage: browse_dialog_qt [repetitions] [N]   (defaults: 5; 30000). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise. The folder is made under $TMPDIR, else /tmp.
#include "app/orvane_app.h"
#include "dialog/orvane_dialog.h"
#include "platform/toolkit/model/model.h"
#include "platform/toolkit/model/session.h"
#include "platform/toolkit/qt/qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Times {
    double accepting = 0; // Open pressed until the dialog hid
    double after = 0;     // from then until the result is there
    double total() const { return accepting + after; }
};

QElapsedTimer g_clock;
qint64 g_pressed = 0;
qint64 g_hidden = 0;

// Marks when the dialog hides: its own accepting is over.
class HideSeen : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && g_hidden == 0)
            g_hidden = g_clock.nsecsElapsed();
        return false;
    }
};

// Once the dialog lists all `count` files: selects them all and presses Open.
void SelectAllAndOpen(QFileDialog* picker, int count, HideSeen* seen) {
    auto* view = picker->findChild<QListView*>("listView");
    auto* buttons = picker->findChild<QDialogButtonBox*>("buttonBox");
    if (view == nullptr || buttons == nullptr) {
        std::fprintf(stderr, "not Qt's own dialog\n");
        std::exit(2);
    }
    auto* poll = new QTimer(picker);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, picker, [=] {
        if (view->model()->rowCount(view->rootIndex()) < count)
            return;
        poll->stop();
        view->setFocus();
        view->selectAll();
        QCoreApplication::processEvents();
        picker->installEventFilter(seen);
        g_hidden = 0;
        g_pressed = g_clock.nsecsElapsed();
        buttons->button(QDialogButtonBox::Open)->click();
    });
    poll->start();
}

// Calls `act` with the first file dialog that shows.
void WhenPickerShows(std::function<void(QFileDialog*)> act) {
    auto* poll = new QTimer();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [=] {
        if (auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(picker);
        }
    });
    poll->start();
}

QStringList Filters() { return {"*.jpg;*jpeg;*.jpe (*.jpg *jpeg *.jpe)", "All(*.*) (*)"}; }

Times DialogAlone(const QString& folder, int count) {
    HideSeen seen;
    QFileDialog picker;
    picker.setOption(QFileDialog::DontUseNativeDialog, true);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setFileMode(QFileDialog::ExistingFiles);
    picker.setWindowTitle("変換処理ファイルの選択");
    picker.setDirectory(folder);
    picker.setNameFilters(Filters());
    picker.selectNameFilter(Filters()[0]);
    WhenPickerShows([&](QFileDialog* shown) { SelectAllAndOpen(shown, count, &seen); });
    const int result = picker.exec();
    const QStringList chosen = picker.selectedFiles();
    const qint64 end = g_clock.nsecsElapsed();
    if (result != QDialog::Accepted || chosen.size() != count) {
        std::fprintf(stderr, "the dialog alone took %lld of %d\n",
                     static_cast<long long>(chosen.size()), count);
        std::exit(3);
    }
    return {(g_hidden - g_pressed) / 1e6, (end - g_hidden) / 1e6};
}

Times Browse(COrvane& dialog, int count) {
    HideSeen seen;
    WhenPickerShows([&](QFileDialog* shown) { SelectAllAndOpen(shown, count, &seen); });
    auto* browse = qobject_cast<QPushButton*>(qtview::ControlOf(dialog, IDC_BROWSE));
    browse->click();
    // The list shows the names once it has painted them.
    qtview::SyncNow(dialog);
    qtview::ControlOf(dialog, IDC_SELECTED_LIST)->repaint();
    const qint64 end = g_clock.nsecsElapsed();
    if (dialog.m_nSelectedCount != count) {
        std::fprintf(stderr, "Browse listed %d of %d\n", dialog.m_nSelectedCount, count);
        std::exit(4);
    }
    return {(g_hidden - g_pressed) / 1e6, (end - g_hidden) / 1e6};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30000;
    QApplication application(argc, argv);
    qtview::SetQtOwnPicker(true);

    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder =
        fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "orvane-browse-dialog-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "P%07d.jpg", i);
        std::ofstream(folder / name) << name;
    }

    model::Reset();
    COrvane dialog;
    model::Open(dialog);
    theApp.m_pMainWnd = &dialog;
    model::ViewSettle();
    dialog.SetDlgItemText(IDC_DIRECTORY, folder.c_str());
    g_clock.start();

    std::vector<Times> alone, browse;
    for (int i = 0; i < repetitions; ++i) {
        if (i % 2 == 0) {
            alone.push_back(DialogAlone(QString::fromStdString(folder.string()), count));
            dialog.SetDlgItemText(IDC_DIRECTORY, folder.c_str());
            browse.push_back(Browse(dialog, count));
        } else {
            dialog.SetDlgItemText(IDC_DIRECTORY, folder.c_str());
            browse.push_back(Browse(dialog, count));
            alone.push_back(DialogAlone(QString::fromStdString(folder.string()), count));
        }
    }
    auto median = [](const std::vector<Times>& runs, double (*part)(const Times&)) {
        std::vector<double> values;
        for (const Times& t : runs)
            values.push_back(part(t));
        return Median(values);
    };
    const double a = median(alone, [](const Times& t) { return t.total(); });
    const double b = median(browse, [](const Times& t) { return t.total(); });
    std::printf("%d files, all selected in Qt's own dialog, Open pressed until the result:\n",
                count);
    std::printf("  the dialog alone: %.1f ms (accepting %.1f, then the paths read %.1f)\n", a,
                median(alone, [](const Times& t) { return t.accepting; }),
                median(alone, [](const Times& t) { return t.after; }));
    std::printf("  Orvane's Browse:  %.1f ms (accepting %.1f, then taken over, listed and "
                "painted %.1f)\n",
                b, median(browse, [](const Times& t) { return t.accepting; }),
                median(browse, [](const Times& t) { return t.after; }));
    std::printf("  ratio %.2f\n", b / a);
    theApp.m_pMainWnd = nullptr;
    model::Close(dialog);
    fs::remove_all(folder);
    return 0;
}
