// fontsetup.cpp - CJK stand-ins for the program's font family.
#include "fontsetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QtDebug>

namespace fontsetup {

QStringList cjkSubstitutes()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Sans SC"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Droid Sans Fallback"), QStringLiteral("AR PL UMing CN")};
}

bool addCjkSubstitutes(const QString &family)
{
    const QStringList installed = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    QStringList present;
    for (const QString &name : cjkSubstitutes()) {
        if (installed.contains(name, Qt::CaseInsensitive)) {
            present << name;
        }
    }
    if (present.isEmpty()) {
        qWarning().noquote() << "no Chinese font found; install fonts-wqy-microhei"
                             << "(Chinese text may show as boxes)";
        // Registered all the same: a font installed later is found on the next start.
        QFont::insertSubstitutions(family, cjkSubstitutes());
        return false;
    }
    QFont::insertSubstitutions(family, present);
    return true;
}

} // namespace fontsetup
