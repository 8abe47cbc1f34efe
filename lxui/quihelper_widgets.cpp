// quihelper_widgets.cpp - the helpers that dress single widgets: SVG icons, table views,
// the loading animation and the warning box.
#include "quihelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTableView>
#include <QTimer>

#include "loadingoverlay.h"

namespace {

// Renders at size × ratio physical pixels and then tags the pixmap with ratio, so it lays out at
// size logical pixels: a 16×16 icon on a screen with ratio 1.5 gets a 24×24 bitmap. Returns a null
// pixmap when the file does not parse or size is empty.
QPixmap svgPixmap(const QString &path, QSize size, qreal ratio)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size.isEmpty()) {
        return QPixmap();
    }
    QPixmap pixmap(size * ratio);
    // A new pixmap's contents are undefined, so without this fill any area the SVG leaves
    // unpainted would show garbage instead of transparency.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPointer<LoadingOverlay> &loadingOverlay()
{
    // One process-wide slot. QPointer turns null by itself when the overlay is destroyed, for
    // example with its parent window, so the hide and visible checks never touch a deleted
    // overlay.
    static QPointer<LoadingOverlay> overlay;
    return overlay;
}

} // namespace

void QUIHelper::setSvgIcon(QAbstractButton *button, const QString &svgPath)
{
    if (button == nullptr) {
        return;
    }
    const QPixmap pixmap = svgPixmap(svgPath, button->iconSize(), button->devicePixelRatioF());
    // A null pixmap becomes an empty QIcon, which clears any icon the button had before.
    button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
}

void QUIHelper::setSvgIcon(QLabel *label, const QString &svgPath, int size)
{
    if (label == nullptr) {
        return;
    }
    label->setPixmap(svgPixmap(svgPath, QSize(size, size), label->devicePixelRatioF()));
}

void QUIHelper::initTableView(QTableView *view, int rowHeight, bool headerVisible,
                              bool editable, bool stretchLast, bool selectRows)
{
    if (view == nullptr) {
        return;
    }
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Fixed keeps every row at rowHeight and stops the user dragging row heights.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setVisible(headerVisible);
    view->horizontalHeader()->setStretchLastSection(stretchLast);
    view->horizontalHeader()->setHighlightSections(false);
    view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(selectRows ? QAbstractItemView::SelectRows
                                          : QAbstractItemView::SelectItems);
    // Single selection and no alternating colours are set whatever the arguments say.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(false);
}

void QUIHelper::showLoadingMovie(int size, const QColor &colour, int spokes, int spokeWidth,
                                 int intervalMs, QWidget *over, bool blockInput)
{
    // Removing the previous overlay first keeps at most one animation alive.
    hideLoadingMovie();
    QWidget *parent = over != nullptr ? over : QApplication::activeWindow();
    if (parent == nullptr) {
        return;
    }
    // Parenting the overlay to the window ties its lifetime to that window.
    auto *overlay = new LoadingOverlay(parent);
    overlay->setLook(size, colour, spokes, spokeWidth);
    overlay->setBlockInput(blockInput);
    overlay->start(intervalMs);
    loadingOverlay() = overlay;
}

void QUIHelper::hideLoadingMovie()
{
    if (!loadingOverlay().isNull()) {
        loadingOverlay()->stop();
        // Deletion is deferred to the event loop. The slot is cleared at once, so
        // loadingMovieVisible() reports false straight away.
        loadingOverlay()->deleteLater();
        loadingOverlay() = nullptr;
    }
}

bool QUIHelper::loadingMovieVisible()
{
    return !loadingOverlay().isNull() && loadingOverlay()->isVisible();
}

int QUIHelper::showMessageBoxWarning(const QString &caption, const QString &text,
                                     int closeSec, bool exec)
{
    auto *box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok,
                                QApplication::activeWindow());
    // The box frees itself when it closes, on both the modal and the non-modal path, so callers
    // never delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("quiMessageBoxWarning"));
    if (closeSec > 0) {
        // With the box as context, the timer call is dropped if the box is gone first. For
        // example, closeSec 3 closes it after 3000 ms.
        QTimer::singleShot(closeSec * 1000, box, &QMessageBox::close);
    }
    if (!exec) {
        box->show();
        return 0;
    }
    return box->exec();
}
