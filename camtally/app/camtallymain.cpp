// camtallymain.cpp - single instance, application object, start-up, main window, end.
#include "camtallymain.h"

#include <QApplication>
#include <QIcon>

#include "appinit.h"
#include "frmipcbatch.h"
#include "quihelper.h"
#include "singleinstance.h"
#include "sleepwatcher.h"

// Q_INIT_RESOURCE must be called outside a namespace.
void initCamtallyResources()
{
    Q_INIT_RESOURCE(camtally);
    Q_INIT_RESOURCE(camtally_language);
}

int camtallyMain(int argc, char **argv)
{
    // Before the settings and runtime folders are looked up: both carry the name.
    QCoreApplication::setApplicationName(QStringLiteral("camtally"));
    SingleInstance instance;
    if (!instance.tryLock()) {
        // No window: only a core application for the socket that asks the first start.
        QCoreApplication asker(argc, argv);
        instance.askFirstToShow();
        return 1;
    }
    QUIHelper::initMain(true, false, true);
    QApplication app(argc, argv);
    instance.listen();
    QApplication::setApplicationVersion(QStringLiteral(CAMTALLY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("camtally"));
    initCamtallyResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/camtally.svg")));
    AppInit::instance()->start();

    auto *window = new FrmIpcBatch();
    QObject::connect(&instance, &SingleInstance::sig_showRequested, window,
                     &FrmIpcBatch::slot_showFromSecondStart);
    SleepWatcher sleep;
    QObject::connect(&sleep, &SleepWatcher::sig_aboutToSleep, window,
                     &FrmIpcBatch::slot_aboutToSleep);
    QObject::connect(&sleep, &SleepWatcher::sig_resumed, window, &FrmIpcBatch::slot_resumed);
    window->show();
    QApplication::exec();

    if (!AppInit::instance()->close()) {
        QUIHelper::showMessageBoxWarning(
            QApplication::translate("FrmIpcBatch", "Warning"),
            QApplication::translate("FrmIpcBatch", "The settings could not be saved:\n%1")
                .arg(AppInit::instance()->closeError()),
            0, true);
    }
    delete window;
    return 0;
}
