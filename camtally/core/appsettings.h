/*
 * appsettings.h - the program's settings record, its setup.ini file and the default login
 * used for every camera.
 */
#pragma once

#include <QString>

struct AppSettings {
    bool english = false;
    int autoSearch = 1;
    int stream = 0;
    int hardwareAcceleration = 1; // 0 once loaded from a file without the key
    int reconnectInterval = 30;
    int showEraseCustom = 0;
    int enableFactoryTest = 0;
    int showFullModel = 0;
    QString upgradeFilePath;
    QString configFilePath;
    QString customFilePath;
};

// The process-wide record. Written by the GUI thread (or the command line before it
// starts work); other threads only read values that do not change while they run.
AppSettings &appSettings();

// Reads group "Setup" of an INI file (UTF-8); a missing file gives every default.
void loadSetupIni(AppSettings &settings, const QString &fileName);
// Writes the keys in their fixed order, re-reads and writes back the hand-set ones,
// never touches "EnableFactoryTest", and flushes.
void saveSetupIni(AppSettings &settings, const QString &fileName);

// The login the program uses for every camera it connects to ("admin" / "583920" until
// changed).
QString &defaultUserName();
QString &defaultPassword();
