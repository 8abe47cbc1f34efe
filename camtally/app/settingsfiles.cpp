// settingsfiles.cpp - the configuration folder and the checked setup.ini round trip.
#include "settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include "appsettings.h"

namespace settingsfiles {

namespace {
const QString kSetupIni = QStringLiteral("setup.ini");
} // namespace

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString configFile(const QString &name)
{
    return QDir(configFolder()).filePath(name);
}

void loadSetup(AppSettings &settings)
{
    loadSetup(settings, QLocale::system().name());
}

// With no setup.ini, settings takes a default AppSettings with hardware acceleration off. The
// language comes from the locale name: "zh_CN" gives Chinese, while "en_US" or an empty name gives
// English. Once the file exists, every value comes from loadSetupIni.
void loadSetup(AppSettings &settings, const QString &localeName)
{
    const QString path = configFile(kSetupIni);
    if (!QFileInfo::exists(path)) {
        // The first language follows the desktop; from the first save on the file decides.
        const AppSettings defaults;
        settings = defaults;
        settings.hardwareAcceleration = 0;
        settings.english = !localeName.startsWith(QLatin1String("zh"));
        return;
    }
    loadSetupIni(settings, path);
}

// The first problem found gives the reason: the folder cannot be made, an existing file is
// read-only, or the written file does not read back. Only an empty reason returns true.
bool saveSetup(AppSettings &settings, QString *error)
{
    const QString folder = configFolder();
    const QString path = configFile(kSetupIni);
    QString reason;
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("cannot create the folder %1").arg(folder);
    } else if (QFileInfo::exists(path) && !QFileInfo(path).isWritable()) {
        reason = QStringLiteral("%1 is read-only").arg(path);
    } else {
        saveSetupIni(settings, path);
        // QSettings keeps a failed file write to itself: read the language back.
        const QString expected = settings.english ? QStringLiteral("en_us")
                                                  : QStringLiteral("zh_cn");
        QSettings check(path, QSettings::IniFormat);
        if (check.status() != QSettings::NoError ||
            check.value(QStringLiteral("Setup/Language")).toString() != expected) {
            reason = QStringLiteral("cannot write %1").arg(path);
        }
    }
    if (reason.isEmpty()) {
        return true;
    }
    // The reason is logged whether or not the caller asked for it through error.
    qCritical().noquote() << "setup.ini not saved:" << reason;
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

} // namespace settingsfiles
