/*
 * frmaudio.h - the audio form: audio input on or off and the input and output volumes
 * (the default record defaultParams().audio). Each volume is a slider and a spin box that
 * always agree.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmAudioClass;
}

class FrmAudio final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAudio)

public:
    explicit FrmAudio(QWidget *parent = nullptr);
    ~FrmAudio() override;

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_ckAudioInputEnable_stateChanged(int state);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmAudioClass> ui_;
};
