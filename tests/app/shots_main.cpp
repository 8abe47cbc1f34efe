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
#include "frmaccount.h"
#include "frmaudio.h"
#include "frmclass.h"
#include "frmdevlogin.h"
#include "frmfullnetcom.h"
#include "frmimage.h"
#include "frmipaddress.h"
#include "frmipcbatch.h"
#include "frmlamp.h"
#include "frmosd.h"
#include "frmsyssettings.h"
#include "frmsystem.h"
#include "frmuserlogin.h"
#include "frmvideo.h"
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

// A settings form as its button opens it (over the main window, or alone for the device
// login), shown without its modal loop.
template <typename T>
bool saveForm(QWidget *mainWindow, const QDir &out, const char *name, const QString &lang)
{
    QUIHelper::centerBaseForm = mainWindow;
    FrmClass<T> host(mainWindow);
    QUIWidgetData data;
    data.title = host.form()->windowTitle();
    host.setWidgetData(data);
    host.show();
    const bool ok = save(&host, out.filePath(QStringLiteral("form_%1_%2.png").arg(QLatin1String(name), lang)));
    host.hide();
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

    ok &= saveForm<FrmIPAddress>(&window, out, "ipaddress", lang);
    ok &= saveForm<FrmFullNetcom>(&window, out, "fullnetcom", lang);
    ok &= saveForm<FrmAudio>(&window, out, "audio", lang);
    ok &= saveForm<FrmVideo>(&window, out, "video", lang);
    ok &= saveForm<FrmOSD>(&window, out, "osd", lang);
    ok &= saveForm<FrmImage>(&window, out, "image", lang);
    ok &= saveForm<FrmLamp>(&window, out, "lamp", lang);
    ok &= saveForm<FrmSystem>(&window, out, "system", lang);
    ok &= saveForm<FrmAccount>(&window, out, "account", lang);
    ok &= saveForm<FrmSysSettings>(&window, out, "syssettings", lang);
    ok &= saveForm<FrmUserLogin>(&window, out, "userlogin", lang);
    ok &= saveForm<FrmDevLogin>(nullptr, out, "devlogin", lang);
    return ok ? 0 : 1;
}
