/*
 * quihelper.h - process set-up and small widget helpers shared by every window of the
 * program: fonts, frameless windows, centring, SVG icons, table looks, the busy animation,
 * warning boxes and dotted IPv4 text.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

class QAbstractButton;
class QLabel;
class QTableView;
class QWidget;

class QUIHelper final {
public:
    QUIHelper() = delete;

    // Windows centred by setFormInCenter go over this one while it is visible; null
    // centres them on the screen.
    static QWidget *centerBaseForm;

    // Call before the application object exists. highDpi: scale by the screen's device
    // pixel ratio and use high-resolution pixmaps; softwareGl: render OpenGL in software;
    // shareGl: share OpenGL contexts between windows (video widgets need it).
    static void initMain(bool highDpi = true, bool softwareGl = false, bool shareGl = true);
    // utf8: every locale-dependent text conversion uses UTF-8.
    static void setCode(bool utf8 = true);
    // Application font: the family (or the first family of fontFile when it loads) at
    // pointSize points.
    static void setFont(const QString &fontFile, const QString &family, int pointSize);

    // A window without the system frame. tool: no task bar entry; top: stays on top;
    // menu: keeps minimise from the task bar; translucent: transparent background.
    static void setFramelessForm(QWidget *widget, bool tool = false, bool top = false,
                                 bool menu = true, bool translucent = false);
    static void setFormInCenter(QWidget *widget);
    static void showForm(QWidget *widget);

    // Draws the SVG at the button's icon size (the label's size argument for labels);
    // an unreadable file leaves the icon empty.
    static void setSvgIcon(QAbstractButton *button, const QString &svgPath);
    static void setSvgIcon(QLabel *label, const QString &svgPath, int size);

    // Row height, header shown, cells editable (false: no editor opens on any trigger),
    // last section stretches, whole-row selection.
    static void initTableView(QTableView *view, int rowHeight = 25, bool headerVisible = true,
                              bool editable = false, bool stretchLast = true,
                              bool selectRows = true);

    // A spinning wheel of `spokes` marks in colour over `over` (the active window when
    // null), drawn in a square of size pixels, one step every intervalMs; blockInput keeps
    // clicks from reaching the widget below. One animation at a time.
    static void showLoadingMovie(int size, const QColor &colour, int spokes, int spokeWidth,
                                 int intervalMs, QWidget *over, bool blockInput);
    static void hideLoadingMovie();
    static bool loadingMovieVisible();

    // A warning box; closeSec > 0 closes it by itself after that many seconds. exec:
    // modal, returns when closed (the box's result); otherwise shown and 0 returned.
    static int showMessageBoxWarning(const QString &caption, const QString &text,
                                     int closeSec = 0, bool exec = true);

    // Dotted IPv4 text <-> number with the first octet most significant; text that is
    // not an address gives 0.
    static quint32 ipv4StringToInt(const QString &ip);
    static QString ipv4IntToString(quint32 ip);
    // Exactly four decimal octets 0-255 separated by dots.
    static bool isIP(const QString &ip);
    // The folder of a file path ("" for an empty path).
    static QString folderName(const QString &path);
};
