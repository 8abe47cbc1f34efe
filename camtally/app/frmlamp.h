/*
 * frmlamp.h - the lamp form: the lamp board and the day/night switch mode (the default
 * record defaultParams().lamp). A board with white light switches by scene brightness.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmLampClass;
}

class FrmLamp final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLamp)

public:
    explicit FrmLamp(QWidget *parent = nullptr);
    ~FrmLamp() override;

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_comBoxLampBoard_currentIndexChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmLampClass> ui_;
};
