/*
 * frmuserlogin.h - the default login the program uses for every camera it connects to
 * (defaultUserName(), defaultPassword()). Both must be 1 to 31 ASCII characters, as the
 * cameras take them.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmUserLoginClass;
}

class FrmUserLogin final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmUserLogin)

public:
    explicit FrmUserLogin(QWidget *parent = nullptr);
    ~FrmUserLogin() override;

public Q_SLOTS:
    // Shows the default login (again).
    void initForm();
    // Refuses an empty name or password with a warning; otherwise stores both.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmUserLoginClass> ui_;
};
