// frmipcbatch.cpp - the main window's frame: title bar, language and enabled state.
#include "frmipcbatch.h"
#include "ui_frmipcbatch.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QtDebug>

#include "appevent.h"
#include "appsettings.h"
#include "appvalues.h"
#include "defaultparams.h"
#include "framelesswidget.h"
#include "quihelper.h"

namespace {
// Picks the icon folder for the window's enabled state; for example, iconPath(false, "mw_close")
// gives ":/disabled/mw_close.svg".
QString iconPath(bool enabled, const QString &name)
{
    return (enabled ? QStringLiteral(":/primary/") : QStringLiteral(":/disabled/")) + name +
           QStringLiteral(".svg");
}
} // namespace

// frameless_ is created before initForm because initForm hands it this window and the title bar.
// The language is installed first so the texts set in initForm are already translated.
FrmIpcBatch::FrmIpcBatch(QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrmIpcBatchClass>())
{
    ui_->setupUi(this);
    frameless_ = new FramelessWidget(this);
    slot_switch_language();
    initForm();
    connect(AppEvent::instance(), &AppEvent::sig_systemLanguageChanged, this,
            &FrmIpcBatch::slot_switch_language);
    // The forms start from these once per run; they are never read back from disk.
    initDefaultParams(defaultParams());
}

// Removes the translator only when it was installed, before the translator_ member itself is
// destroyed.
FrmIpcBatch::~FrmIpcBatch()
{
    if (translatorInstalled_) {
        QCoreApplication::removeTranslator(&translator_);
    }
}

void FrmIpcBatch::initForm()
{
    setWindowIcon(QIcon(QStringLiteral(":/image/camtally.ico")));
    ui_->label_icon->setFixedSize(20, 20);
    ui_->label_icon->setScaledContents(true);
    ui_->label_icon->setPixmap(QIcon(QStringLiteral(":/image/camtally.svg")).pixmap(40, 40));
    ui_->label_title->setText(titleText());
    // The exact native title: desktop tools (and people) look the window up by it.
    setWindowTitle(QStringLiteral("CamTally"));

    // These widgets, and the centre widget below, get a dynamic "form" property.
    // WA_StyledBackground lets a plain QWidget paint a style-sheet background.
    const QList<QWidget *> titleWidgets = {ui_->titleBar, ui_->btnMenuMin, ui_->btnMenuMax,
                                           ui_->btnMenuClose, ui_->label_title};
    for (QWidget *widget : titleWidgets) {
        widget->setProperty("form", QStringLiteral("titleBar"));
    }
    ui_->widgetCenter->setProperty("form", QStringLiteral("context"));
    ui_->titleBar->setAttribute(Qt::WA_StyledBackground);
    ui_->widgetCenter->setAttribute(Qt::WA_StyledBackground);
    setMenuIcons();
    // A left double-click on the title bar is caught in eventFilter and toggles maximise.
    ui_->titleBar->installEventFilter(this);

    resize(1344, 810);
    QUIHelper::centerBaseForm = this;
    QUIHelper::setFramelessForm(this, false, false, true, false);
    setProperty("canMove", false);
    frameless_->setWidget(this);
    frameless_->setTitleBar(ui_->titleBar);
    QUIHelper::showForm(this);
}

QString FrmIpcBatch::titleText() const
{
    return QStringLiteral("CamTally V%1").arg(appvalues::programVersion());
}

void FrmIpcBatch::setMenuIcons()
{
    // The maximise button shows the "mw_normal" image while the window is maximised and
    // "mw_maximize" otherwise, taken from the folder that matches windowEnabled_.
    QUIHelper::setSvgIcon(ui_->btnMenuMin, iconPath(windowEnabled_, QStringLiteral("mw_minimize")));
    QUIHelper::setSvgIcon(ui_->btnMenuMax,
                          iconPath(windowEnabled_, isMaximized() ? QStringLiteral("mw_normal")
                                                                 : QStringLiteral("mw_maximize")));
    QUIHelper::setSvgIcon(ui_->btnMenuClose, iconPath(windowEnabled_, QStringLiteral("mw_close")));
}

// windowEnabled_ decides which icon folder setMenuIcons uses, so it is updated before the icons
// are redrawn.
void FrmIpcBatch::setWindowEnabled(bool enabled)
{
    if (enabled == windowEnabled_) {
        return;
    }
    windowEnabled_ = enabled;
    setEnabled(enabled);
    setMenuIcons();
}

void FrmIpcBatch::on_btnMenuMin_clicked()
{
    showMinimized();
}

void FrmIpcBatch::on_btnMenuMax_clicked()
{
    toggleMaximized();
}

void FrmIpcBatch::on_btnMenuClose_clicked()
{
    close();
}

// Used by the maximise button and by the title-bar double-click alike.
void FrmIpcBatch::toggleMaximized()
{
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
    // changeEvent follows with the icon and tool tip of the new state.
}

void FrmIpcBatch::changeEvent(QEvent *event)
{
    // Every window state change passes through here, whether it came from the buttons, a
    // double-click or the system, so the icons and the tool tip stay in step with it.
    if (event->type() == QEvent::WindowStateChange) {
        setMenuIcons();
        ui_->btnMenuMax->setToolTip(isMaximized() ? tr("Normal") : tr("Maximize"));
    } else if (event->type() == QEvent::LanguageChange) {
        retranslateTexts();
    }
    QWidget::changeEvent(event);
}

// The old translator is removed before reloading so the same QTranslator object is never installed
// twice. Installing it posts a LanguageChange event, which reaches changeEvent in the open
// windows.
void FrmIpcBatch::slot_switch_language()
{
    const QString file = appSettings().english ? QStringLiteral(":/language/en_CN.qm")
                                               : QStringLiteral(":/language/zh_CN.qm");
    if (translatorInstalled_) {
        QCoreApplication::removeTranslator(&translator_);
        translatorInstalled_ = false;
    }
    // A failed load is only logged, and the texts are still refreshed.
    if (!translator_.load(file)) {
        qWarning().noquote() << "cannot load the translation" << file;
    }
    translatorInstalled_ = QCoreApplication::installTranslator(&translator_);
    retranslateTexts();
}

// retranslateUi resets the texts from the .ui, so the versioned title, the fixed native title and
// the state-dependent tool tip are set again afterwards.
void FrmIpcBatch::retranslateTexts()
{
    ui_->retranslateUi(this);
    ui_->label_title->setText(titleText());
    setWindowTitle(QStringLiteral("CamTally"));
    ui_->btnMenuMax->setToolTip(isMaximized() ? tr("Normal") : tr("Maximize"));
}

void FrmIpcBatch::slot_showFromSecondStart()
{
    showNormal();
    raise();
    activateWindow();
}

void FrmIpcBatch::slot_aboutToSleep()
{
    showMinimized();
}

void FrmIpcBatch::slot_resumed()
{
    showNormal();
}

// Returns the base result, so the double-click is observed here and not swallowed.
bool FrmIpcBatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->titleBar && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        toggleMaximized();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmIpcBatch::showEvent(QShowEvent *event)
{
    // A frameless window restored from minimised must repaint.
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
