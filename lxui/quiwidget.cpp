// quiwidget.cpp - title bar and body of the form frame.
#include "quiwidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "quihelper.h"

namespace {
// This height is also the side of the icon and close squares, and setMainWidget() adds it to the
// frame's height.
constexpr int kTitleHeight = 32;
constexpr int kIconSize = 18;

// Drawn here so that the frame needs no resource of the program and no font glyph.
QIcon crossIcon(const QColor &colour)
{
    // The strokes run from 10 to 22 on a 32-pixel canvas, leaving a margin. QIcon scales the
    // result to the button's icon size.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(22, 22));
    painter.drawLine(QPointF(22, 10), QPointF(10, 22));
    return QIcon(pixmap);
}
} // namespace

QUIWidget::QUIWidget(QWidget *parent) : HFramelessDialog(parent)
{
    setObjectName(QStringLiteral("QUIWidget"));
    layout_ = new QVBoxLayout(this);
    // These one-pixel margins form the border; setMainWidget() adds 2 to each dimension for them.
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    // buildTitleBar() must run first, because titleBar_ is null until it does.
    buildTitleBar();
    setTitleBar(titleBar_);
}

QUIWidget::~QUIWidget() = default;

void QUIWidget::buildTitleBar()
{
    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("widgetTitle"));
    titleBar_->setProperty("form", QStringLiteral("titleBar"));
    titleBar_->setFixedHeight(kTitleHeight);
    // A plain QWidget paints a style-sheet background only with this attribute.
    titleBar_->setAttribute(Qt::WA_StyledBackground);

    labIcon_ = new QLabel(titleBar_);
    labIcon_->setObjectName(QStringLiteral("labIco"));
    labIcon_->setFixedSize(kTitleHeight, kTitleHeight);
    labIcon_->setAlignment(Qt::AlignCenter);

    labTitle_ = new QLabel(titleBar_);
    labTitle_->setObjectName(QStringLiteral("labTitle"));
    labTitle_->setProperty("form", QStringLiteral("titleBar"));
    labTitle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    btnClose_ = new QPushButton(titleBar_);
    btnClose_->setObjectName(QStringLiteral("btnMenu_Close"));
    btnClose_->setProperty("form", QStringLiteral("titleBar"));
    btnClose_->setFixedSize(kTitleHeight, kTitleHeight);
    // NoFocus means clicking close does not take focus from the form, and Tab never reaches the
    // button.
    btnClose_->setFocusPolicy(Qt::NoFocus);
    btnClose_->setFlat(true);
    // The colour is read once here, so a later palette change does not recolour the cross.
    btnClose_->setIcon(crossIcon(btnClose_->palette().color(QPalette::ButtonText)));
    btnClose_->setToolTip(tr("Close"));
    // Closing goes through reject(), so a modal exec() returns Rejected.
    connect(btnClose_, &QPushButton::clicked, this, &QUIWidget::reject);

    auto *row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(labIcon_);
    row->addWidget(labTitle_);
    row->addWidget(btnClose_);
    layout_->addWidget(titleBar_);
}

void QUIWidget::setMainWidget(QWidget *widget)
{
    // Ignoring null or the current widget keeps repeated calls from adding the same form twice.
    if (widget == nullptr || widget == mainWidget_) {
        return;
    }
    mainWidget_ = widget;
    // The Qt::Widget flag turns a top-level form into a plain child; stretch 1 gives it all the
    // space below the bar.
    widget->setParent(this, Qt::Widget);
    layout_->addWidget(widget, 1);
    // A form keeps its own fixed size: the frame grows around it by the title bar.
    const QSize size = widget->size().expandedTo(widget->minimumSizeHint());
    // Example: a 400×300 form whose size hint is smaller gives a 402×334 frame (two 1-pixel
    // margins per dimension, plus 32 for the title bar).
    resize(size.width() + 2, size.height() + kTitleHeight + 2);
    // The form's own title is used only when setWidgetData() has set none.
    if (data_.title.isEmpty()) {
        labTitle_->setText(widget->windowTitle());
    }
}

void QUIWidget::setWidgetData(const QUIWidgetData &data)
{
    data_ = data;
    labTitle_->setText(data.title);
    setWindowTitle(data.title);
    btnClose_->setVisible(data.closeButton);
    if (!data.iconPath.isEmpty()) {
        QUIHelper::setSvgIcon(labIcon_, data.iconPath, kIconSize);
    } else {
        const QIcon icon = QApplication::windowIcon();
        // With no iconPath, the application's window icon is shown at 18 pixels; a null icon
        // clears the label.
        labIcon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
    }
}
