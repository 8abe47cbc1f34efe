// quihelper.cpp - process set-up, window placement and the IPv4 text helpers.
#include "quihelper.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTextCodec>
#include <QWidget>

// When set and visible, setFormInCenter centres other windows over this one instead of over the
// screen.
QWidget *QUIHelper::centerBaseForm = nullptr;

// Qt reads these attributes and the rounding policy when the application object is created, so
// this must run before that.
void QUIHelper::initMain(bool highDpi, bool softwareGl, bool shareGl)
{
    if (highDpi) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        // Fractional scale factors (1.25, 1.5) as the desktop asks, not rounded to 1 or 2.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
    if (softwareGl) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    }
    if (shareGl) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
}

void QUIHelper::setCode(bool utf8)
{
    // Passing false leaves the locale codec as it is.
    if (utf8) {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    }
}

void QUIHelper::setFont(const QString &fontFile, const QString &family, int pointSize)
{
    QString name = family;
    if (!fontFile.isEmpty()) {
        // A file that fails to load gives no families, and the given family name is used instead.
        const int id = QFontDatabase::addApplicationFont(fontFile);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            name = families.first();
        }
    }
    QFont font = QApplication::font();
    font.setFamily(name);
    font.setPointSize(pointSize);
    QApplication::setFont(font);
}

void QUIHelper::setFramelessForm(QWidget *widget, bool tool, bool top, bool menu,
                                 bool translucent)
{
    if (widget == nullptr) {
        return;
    }
    // Flags are only added to the widget's current ones, never removed. setWindowFlags hides a
    // visible widget, so it has to be shown again.
    Qt::WindowFlags flags = widget->windowFlags() | Qt::FramelessWindowHint;
    if (tool) {
        flags |= Qt::Tool;
    }
    if (top) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (menu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    }
    widget->setWindowFlags(flags);
    widget->setAttribute(Qt::WA_TranslucentBackground, translucent);
}

void QUIHelper::setFormInCenter(QWidget *widget)
{
    if (widget == nullptr) {
        return;
    }
    QRect area;
    // The widget itself never serves as its own base.
    if (centerBaseForm != nullptr && centerBaseForm != widget && centerBaseForm->isVisible()) {
        area = centerBaseForm->frameGeometry();
    } else {
        QScreen *screen = widget->screen() != nullptr ? widget->screen()
                                                      : QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        area = screen->availableGeometry();
    }
    // Example: on a 1920×1040 area at the origin, an 800×600 window goes to (559,219), because
    // QRect::center rounds down.
    const QSize size = widget->frameGeometry().size();
    widget->move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
}

void QUIHelper::showForm(QWidget *widget)
{
    if (widget == nullptr) {
        return;
    }
    // The window is placed before show, then raise and activateWindow bring it to the front.
    setFormInCenter(widget);
    widget->show();
    widget->raise();
    widget->activateWindow();
}

quint32 QUIHelper::ipv4StringToInt(const QString &ip)
{
    if (!isIP(ip)) {
        // Text that is not an address gives 0, the same value as 0.0.0.0.
        return 0;
    }
    quint32 value = 0;
    for (const QString &part : ip.split(QLatin1Char('.'))) {
        value = (value << 8) | part.toUInt();
    }
    return value;
}

QString QUIHelper::ipv4IntToString(quint32 ip)
{
    // This is the reverse of ipv4StringToInt: the top byte becomes the first octet.
    return QStringLiteral("%1.%2.%3.%4")
        .arg((ip >> 24) & 0xFF)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

bool QUIHelper::isIP(const QString &ip)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = shape.match(ip);
    if (!match.hasMatch()) {
        return false;
    }
    for (int i = 1; i <= 4; ++i) {
        // The pattern caps each part at three digits, so only values 256-999 remain to reject.
        // Leading zeros such as "010" pass.
        if (match.captured(i).toInt() > 255) {
            return false;
        }
    }
    return true;
}

QString QUIHelper::folderName(const QString &path)
{
    if (path.isEmpty()) {
        return QString();
    }
    // Returns the directory that holds the path, made absolute: "/data/a.txt" gives "/data".
    return QFileInfo(path).absolutePath();
}
