/*
 * appsettings.cpp - setup.ini and the default login.
 */
#include "appsettings.h"

#include <QSettings>

namespace {
const char kGroup[] = "Setup";
const char kEnglish[] = "en_us";
const char kChinese[] = "zh_cn";

void openIni(QSettings &ini)
{
    ini.setIniCodec("utf-8");
    ini.beginGroup(kGroup);
}
} // namespace

AppSettings &appSettings()
{
    static AppSettings settings;
    return settings;
}

void loadSetupIni(AppSettings &settings, const QString &fileName)
{
    QSettings ini(fileName, QSettings::IniFormat);
    openIni(ini);
    // Only the exact text "en_us" selects English; a missing key falls back to "zh_cn", and any
    // other value (for example "EN_US") also gives Chinese.
    settings.english = ini.value("Language", kChinese).toString() == QLatin1String(kEnglish);
    settings.stream = ini.value("Stream", 0).toInt();
    settings.autoSearch = ini.value("AutoSearch", 1).toInt();
    // The default here is 0, not the struct's 1, so loading a file without this key always turns
    // hardware acceleration off.
    settings.hardwareAcceleration = ini.value("HardwareAcceleration", 0).toInt();
    settings.reconnectInterval = ini.value("ReconnectInterval", 30).toInt();
    settings.showEraseCustom = ini.value("ShowEraseCustom", 0).toInt();
    settings.upgradeFilePath = ini.value("UpgradeFilePath", QString()).toString();
    settings.configFilePath = ini.value("ConfigFilePath", QString()).toString();
    settings.customFilePath = ini.value("CustomFilePath", QString()).toString();
    // This key is only ever read: saveSetupIni never writes it, so its value is whatever was set
    // in the file by hand.
    settings.enableFactoryTest = ini.value("EnableFactoryTest", 0).toInt();
    settings.showFullModel = ini.value("ShowFullModel", 0).toInt();
    ini.endGroup();
}

void saveSetupIni(AppSettings &settings, const QString &fileName)
{
    QSettings ini(fileName, QSettings::IniFormat);
    openIni(ini);
    // The keys are written in this fixed order. "EnableFactoryTest" is left out, so an existing
    // entry keeps its value.
    ini.setValue("Language", settings.english ? kEnglish : kChinese);
    ini.setValue("AutoSearch", settings.autoSearch);
    ini.setValue("ReconnectInterval", settings.reconnectInterval);
    ini.setValue("Stream", settings.stream);
    ini.setValue("HardwareAcceleration", settings.hardwareAcceleration);
    ini.setValue("UpgradeFilePath", settings.upgradeFilePath);
    ini.setValue("ConfigFilePath", settings.configFilePath);
    ini.setValue("CustomFilePath", settings.customFilePath);
    // These two have no control: whatever the file holds (hand-edited) is kept, and the
    // key is created with 0 so that it can be found for editing.
    settings.showEraseCustom = ini.value("ShowEraseCustom", 0).toInt();
    ini.setValue("ShowEraseCustom", settings.showEraseCustom);
    settings.showFullModel = ini.value("ShowFullModel", 0).toInt();
    ini.setValue("ShowFullModel", settings.showFullModel);
    ini.endGroup();
    // sync() flushes the group to disk at once instead of waiting for the QSettings destructor;
    // its status is not checked.
    ini.sync();
}

QString &defaultUserName()
{
    // A function-local static, built on first use and returned by reference, so a caller's change
    // lasts for the rest of the process.
    static QString name = QStringLiteral("admin");
    return name;
}

QString &defaultPassword()
{
    static QString password = QStringLiteral("583920");
    return password;
}
