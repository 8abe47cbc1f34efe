/*
 * frmosd.h - the OSD form: the text the cameras lay over the picture, the date and time
 * (format, position, week day) and the channel name (text, position), each with its own
 * switch under the switch of the whole OSD (the default record defaultParams().osd).
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmOSDClass;
}

class FrmOSD final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmOSD)

public:
    explicit FrmOSD(QWidget *parent = nullptr);
    ~FrmOSD() override;

public Q_SLOTS:
    // Shows the default record (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_ckEnable_stateChanged(int state);
    void on_ckTimeEnable_stateChanged(int state);
    void on_ckChannelEnable_stateChanged(int state);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmOSDClass> ui_;
};
