/*
 * frmfullnetcom.h - the full netcom form: full netcom and IP adaptive on or off (the
 * default record defaultParams().qwt).
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmFullNetcomClass;
}

class FrmFullNetcom final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmFullNetcom)

public:
    explicit FrmFullNetcom(QWidget *parent = nullptr);
    ~FrmFullNetcom() override;

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmFullNetcomClass> ui_;
};
