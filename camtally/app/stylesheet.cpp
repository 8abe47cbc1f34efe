// stylesheet.cpp - the style sheet loader.
#include "stylesheet.h"

#include <QApplication>
#include <QFile>

namespace stylesheet {

namespace {
// A function-local static is created on first use, so it needs no order of initialisation between
// files.
QString &nameStore()
{
    static QString name;
    return name;
}
} // namespace

bool load(const QString &name)
{
    // The name is stored before the open, so lastName reports it even when the load fails.
    nameStore() = name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const int zero = bytes.indexOf('\0');
    // indexOf gives -1 when there is no zero byte; the whole file is then kept.
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    qApp->setStyleSheet(QString::fromUtf8(bytes));
    return true;
}

QString lastName()
{
    return nameStore();
}

} // namespace stylesheet
