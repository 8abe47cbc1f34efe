/*
 * stylesheet.h - loading the application's style sheet.
 */
#pragma once

#include <QString>

namespace stylesheet {

// Reads a resource or file and sets it as the application's style sheet: the bytes up to
// the first zero byte, as UTF-8. A file that cannot be opened leaves the look unchanged
// (false).
bool load(const QString &name);
// The name last given to load().
QString lastName();

} // namespace stylesheet
