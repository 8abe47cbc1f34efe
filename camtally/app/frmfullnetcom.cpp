// frmfullnetcom.cpp - the full netcom form.
#include "frmfullnetcom.h"
#include "ui_frmfullnetcom.h"

#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"

FrmFullNetcom::FrmFullNetcom(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmFullNetcomClass>())
{
    ui_->setupUi(this);
    // Filled before fitToContents so the size is measured with the record's states.
    initForm();
    formfields::fitToContents(this);
}

FrmFullNetcom::~FrmFullNetcom() = default;

void FrmFullNetcom::initForm()
{
    const DevQWTPara &record = defaultParams().qwt;
    ui_->ckFullNetcom->setChecked(record.enable != 0);
    ui_->ckIPAdaptive->setChecked(record.ipAdaptive != 0);
    // false: the lock flag is shown but fixed, and OK writes back what it shows.
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmFullNetcom::on_btnOK_clicked()
{
    // A fresh record whose three flags come from the boxes below.
    DevQWTPara record{};
    record.enable = formfields::flag(ui_->ckFullNetcom);
    record.ipAdaptive = formfields::flag(ui_->ckIPAdaptive);
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    // The default record is replaced only on OK; Cancel leaves it unchanged.
    defaultParams().qwt = record;
    accept();
}

void FrmFullNetcom::on_btnCancel_clicked()
{
    reject();
}

void FrmFullNetcom::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The boxes keep their check states; only the .ui texts change.
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
