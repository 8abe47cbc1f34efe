/*
 * settingsfiles.h - where the program keeps setup.ini (and later printer.ini): the user's
 * configuration folder ($XDG_CONFIG_HOME/camtally, ~/.config/camtally by default), not the
 * working directory, which a desktop launcher leaves unpredictable.
 */
#pragma once

#include <QString>

struct AppSettings;

namespace settingsfiles {

// The folder; requires the application name to be set ("camtally").
QString configFolder();
// A file in that folder.
QString configFile(const QString &name);

// Loads setup.ini. Before the first save there is no file: the language then follows the
// system locale (Chinese for zh*, English otherwise) and every other value its default.
void loadSetup(AppSettings &settings);
// The same with the locale given by name ("zh_CN", "en_US", ...).
void loadSetup(AppSettings &settings, const QString &localeName);
// Saves setup.ini, creating the folder. False (with the reason in *error) when the file
// could not be written; the reason is also logged.
bool saveSetup(AppSettings &settings, QString *error = nullptr);

} // namespace settingsfiles
