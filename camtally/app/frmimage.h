/*
 * frmimage.h - the image form: flip, mirror and the video standard (PAL or NTSC) of the
 * default record defaultParams().image.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmImageClass;
}

class FrmImage final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmImage)

public:
    explicit FrmImage(QWidget *parent = nullptr);
    ~FrmImage() override;

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmImageClass> ui_;
};
