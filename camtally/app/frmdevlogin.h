/*
 * frmdevlogin.h - asks for the password to log the checked cameras in with: the default
 * user name is shown, the password (1 to 31 ASCII characters) becomes the default one.
 * The opener sends the login to the cameras only when this dialog was accepted.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmDevLoginClass;
}

class FrmDevLogin final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmDevLogin)

public:
    explicit FrmDevLogin(QWidget *parent = nullptr);
    ~FrmDevLogin() override;

public Q_SLOTS:
    // Shows the default login (again).
    void initForm();
    // Refuses an empty password with a warning; otherwise stores it and accepts.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmDevLoginClass> ui_;
};
