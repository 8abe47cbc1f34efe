/*
 * appvalues.h - the program's process-wide values beside AppSettings: its look (font,
 * style sheet, colours), the state the cursor rule reads (full-screen preview, last mouse
 * movement), the label prefixes of the printer and the version compiled in by the build.
 */
#pragma once

#include <QDateTime>
#include <QString>

namespace appvalues {

inline const QString kFontName = QStringLiteral("Microsoft Yahei");
constexpr int kFontSize = 12;
inline const QString kStyleSheet = QStringLiteral(":/camtally.css");
inline const QString kAccentColour = QStringLiteral("#f5252c");
inline const QString kRowHoverColour = QStringLiteral("#24344c");
constexpr int kCursorIdleLimitSec = 3;

inline const QString kLabelSerialZh = QStringLiteral("序列号:");
inline const QString kLabelModelZh = QStringLiteral("产品型号:");
inline const QString kLabelMacZh = QStringLiteral("物理地址:");
inline const QString kLabelSerialEn = QStringLiteral("SN:");
inline const QString kLabelModelEn = QStringLiteral("Model:");
inline const QString kLabelMacEn = QStringLiteral("MAC:");

// The program's version as "major.minor.patch.tweak" (from the build).
QString programVersion();

// What the GUI thread changes while the program runs.
struct RunState {
    QDateTime startTime = QDateTime::currentDateTime();
    QDateTime lastMoveTime = startTime;
    // Set by the preview while it covers the screen; the cursor hides only then.
    bool fullScreenPreview = false;
};
RunState &runState();

} // namespace appvalues
