/*
 * fontsetup.h - the program keeps its font family "Microsoft Yahei", which Linux does not
 * have; the families below stand in for it so that Chinese text never shows as boxes.
 */
#pragma once

#include <QStringList>

namespace fontsetup {

// CJK families tried in this order (scripts/deps.sh installs the first).
QStringList cjkSubstitutes();
// Registers the substitutes for family; true when one of them is installed.
bool addCjkSubstitutes(const QString &family);

} // namespace fontsetup
