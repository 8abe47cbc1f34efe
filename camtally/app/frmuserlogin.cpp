// frmuserlogin.cpp - the default login dialog.
#include "frmuserlogin.h"
#include "ui_frmuserlogin.h"

#include <QCoreApplication>
#include <QEvent>

#include "appsettings.h"
#include "formfields.h"
#include "quihelper.h"

namespace {
// What the camera library takes for a user name or password.
constexpr int kLoginLength = 31;
} // namespace

// Both line edits get their ASCII limit of 31 before initForm fills them.
FrmUserLogin::FrmUserLogin(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmUserLoginClass>())
{
    ui_->setupUi(this);
    formfields::setAsciiField(ui_->lineEditUserName, kLoginLength);
    formfields::setAsciiField(ui_->lineEditPassword, kLoginLength);
    initForm();
    formfields::fitToContents(this);
}

FrmUserLogin::~FrmUserLogin() = default;

// Shows the current shared defaults, so reopening the dialog drops any unsaved edits.
void FrmUserLogin::initForm()
{
    ui_->lineEditUserName->setText(defaultUserName());
    ui_->lineEditPassword->setText(defaultPassword());
}

// A refused OK leaves both defaults and the dialog open, unchanged.
void FrmUserLogin::on_btnOK_clicked()
{
    const QString user = ui_->lineEditUserName->text();
    const QString password = ui_->lineEditPassword->text();
    // Anything else would fail every login with nothing to show for it.
    if (user.isEmpty() || password.isEmpty()) {
        QUIHelper::showMessageBoxWarning(
            QCoreApplication::translate("FrmUserLoginClass", "Warning"),
            QCoreApplication::translate("FrmUserLoginClass", "User name and password must not be empty"));
        return;
    }
    // defaultUserName() and defaultPassword() are assigned through, so the new login replaces the
    // shared defaults directly.
    defaultUserName() = user;
    defaultPassword() = password;
    accept();
}

void FrmUserLogin::on_btnCancel_clicked()
{
    reject();
}

void FrmUserLogin::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
