/*
 * frmipcbatch.h - the program's main window: a frameless frame with its own title bar
 * (icon, "CamTally V<version>", minimise, maximise/restore, close) above the work area.
 * Its native title is "CamTally". It follows the language setting, swaps its title bar
 * icons to their grey set while disabled, and minimises before the machine sleeps.
 */
#pragma once

#include <QTranslator>
#include <QWidget>
#include <memory>

namespace Ui {
class FrmIpcBatchClass;
}
class FramelessWidget;

class FrmIpcBatch final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIpcBatch)

public:
    explicit FrmIpcBatch(QWidget *parent = nullptr);
    ~FrmIpcBatch() override;

    // Enables or disables the whole window; the title bar icons follow (":/primary/" or
    // ":/disabled/"). Nothing happens when the state does not change.
    void setWindowEnabled(bool enabled);
    QString titleText() const;

public Q_SLOTS:
    void initForm();
    void on_btnMenuMin_clicked();
    void on_btnMenuMax_clicked();
    void on_btnMenuClose_clicked();
    void slot_switch_language();
    // A second start of the program asked for this window.
    void slot_showFromSecondStart();
    void slot_aboutToSleep();
    void slot_resumed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toggleMaximized();
    void setMenuIcons();
    void retranslateTexts();

    std::unique_ptr<Ui::FrmIpcBatchClass> ui_;
    FramelessWidget *frameless_ = nullptr;
    QTranslator translator_;
    bool translatorInstalled_ = false;
    bool windowEnabled_ = true;
};
