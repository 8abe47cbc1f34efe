// shots_main.cpp - camtally_shots: opens each window and dialog of the program the way the
// program does (same start-up, same settings) and saves a picture of each, grabbed from
// the display (run it under Xvfb; scripts/screenshots.sh does). No camera engine runs.
//   camtally_shots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "appinit.h"
#include "appsettings.h"
#include "camtallymain.h"
#include "frmipcbatch.h"
#include "quihelper.h"

namespace {

// Lets the window system map and paint; bounded.
void settle(QWidget *widget)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 &&
           (widget->windowHandle() == nullptr || !widget->windowHandle()->isExposed())) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const qint64 until = timer.elapsed() + 400;
    while (timer.elapsed() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

bool save(QWidget *widget, const QString &path)
{
    settle(widget);
    const QPixmap picture = QApplication::primaryScreen()->grabWindow(widget->winId());
    const bool ok = !picture.isNull() && picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: camtally_shots OUTPUT_FOLDER\n");
        return 2;
    }
    QCoreApplication::setApplicationName(QStringLiteral("camtally"));
    QUIHelper::initMain(true, false, true);
    QApplication app(argc, argv);
    initCamtallyResources();
    AppInit::instance()->start();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString lang = appSettings().english ? QStringLiteral("en") : QStringLiteral("zh");
    bool ok = true;

    FrmIpcBatch window;
    window.show();
    ok &= save(&window, out.filePath(QStringLiteral("main_%1.png").arg(lang)));
    // (No maximised picture: without a window manager Xvfb keeps the window's size.)
    window.setWindowEnabled(false);
    ok &= save(&window, out.filePath(QStringLiteral("main_disabled_%1.png").arg(lang)));
    window.setWindowEnabled(true);

    // The warning box every form uses, with the program's own warning text.
    QUIHelper::showMessageBoxWarning(
        QApplication::translate("FrmIpcBatch", "Warning"),
        QApplication::translate("FrmIpcBatch", "The settings could not be saved:\n%1")
            .arg(QStringLiteral("/home/user/.config/camtally/setup.ini")),
        0, false);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("quiMessageBoxWarning") && top->isVisible()) {
            ok &= save(top, out.filePath(QStringLiteral("warning_%1.png").arg(lang)));
            top->close();
        }
    }
    return ok ? 0 : 1;
}
