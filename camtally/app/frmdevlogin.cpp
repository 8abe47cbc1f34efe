// frmdevlogin.cpp - the device login dialog.
#include "frmdevlogin.h"
#include "ui_frmdevlogin.h"

#include <QCoreApplication>
#include <QEvent>

#include "appsettings.h"
#include "formfields.h"
#include "quihelper.h"

namespace {
constexpr int kPasswordLength = 31;
} // namespace

FrmDevLogin::FrmDevLogin(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmDevLoginClass>())
{
    ui_->setupUi(this);
    // Shown only; OK reads just the password, so the default user name is never changed here.
    ui_->ledUsername->setEnabled(false);
    formfields::setAsciiField(ui_->ledPassword, kPasswordLength);
    initForm();
    formfields::fitToContents(this);
}

FrmDevLogin::~FrmDevLogin() = default;

void FrmDevLogin::initForm()
{
    // Read each time the dialog is built, so it shows the password of the last accepted login.
    ui_->ledUsername->setText(defaultUserName());
    ui_->ledPassword->setText(defaultPassword());
}

void FrmDevLogin::on_btnOK_clicked()
{
    const QString password = ui_->ledPassword->text();
    // Only emptiness is checked here; length and the 7-bit rule come from the field setup. The
    // dialog stays open after the warning.
    if (password.isEmpty()) {
        QUIHelper::showMessageBoxWarning(
            QCoreApplication::translate("FrmDevLoginClass", "Warning"),
            QCoreApplication::translate("FrmDevLoginClass", "The password must not be empty"));
        return;
    }
    // Assigning through defaultPassword() changes the stored default itself.
    defaultPassword() = password;
    accept();
}

void FrmDevLogin::on_btnCancel_clicked()
{
    reject();
}

void FrmDevLogin::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
