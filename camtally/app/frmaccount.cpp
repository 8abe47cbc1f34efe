// frmaccount.cpp - the account form.
#include "frmaccount.h"
#include "ui_frmaccount.h"

#include <QEvent>

#include "defaultparams.h"
#include "devparams.h"
#include "formfields.h"

namespace {
// The record's 32-byte text fields, with room for the terminator.
constexpr int kTextLength = 31;
} // namespace

FrmAccount::FrmAccount(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmAccountClass>())
{
    ui_->setupUi(this);
    // Shown only, yet OK still copies this field's text back into the record.
    ui_->ledUsername->setEnabled(false);
    formfields::setAsciiField(ui_->ledPassword, kTextLength);
    // After setupUi so the widgets exist, and before fitToContents so the size is measured with
    // the record's texts.
    initForm();
    formfields::fitToContents(this);
}

FrmAccount::~FrmAccount() = default;

void FrmAccount::initForm()
{
    const DevAccountPara &record = defaultParams().account;
    ui_->ledUsername->setText(textField(record.userName, sizeof record.userName));
    ui_->ledPassword->setText(textField(record.password, sizeof record.password));
    // false: the lock flag is shown but fixed, and OK writes back the value shown.
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmAccount::on_btnOK_clicked()
{
    // A fresh record, not the stored one: only the fields set below come from the form.
    DevAccountPara record{};
    copyTextField(record.userName, sizeof record.userName, ui_->ledUsername->text());
    copyTextField(record.password, sizeof record.password, ui_->ledPassword->text());
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    // The default record is replaced as a whole only on OK; Cancel leaves it untouched.
    defaultParams().account = record;
    accept();
}

void FrmAccount::on_btnCancel_clicked()
{
    reject();
}

void FrmAccount::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Only the .ui texts are translated again; the fields keep what the user typed.
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
