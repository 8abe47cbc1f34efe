/*
 * frmaccount.h - the account form: the password of the cameras' user (the default record
 * defaultParams().account); the user name is shown but stays as it is.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmAccountClass;
}

class FrmAccount final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAccount)

public:
    explicit FrmAccount(QWidget *parent = nullptr);
    ~FrmAccount() override;

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmAccountClass> ui_;
};
