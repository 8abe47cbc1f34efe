// frmimage.cpp - the image form.
#include "frmimage.h"
#include "ui_frmimage.h"

#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"

FrmImage::FrmImage(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmImageClass>())
{
    ui_->setupUi(this);
    // The standards' names are the same in every language.
    ui_->comBoxVideoStandard->addItems({QStringLiteral("PAL"), QStringLiteral("NTSC")});
    initForm();
    formfields::fitToContents(this);
}

FrmImage::~FrmImage() = default;

void FrmImage::initForm()
{
    const DevImagePara &record = defaultParams().image;
    ui_->ckFlip->setChecked(record.flip != 0);
    ui_->ckMirror->setChecked(record.mirror != 0);
    // videoFormat is used as the row, 0 PAL and 1 NTSC by the order above; any other value selects
    // PAL.
    formfields::selectIndex(ui_->comBoxVideoStandard, record.videoFormat);
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmImage::on_btnOK_clicked()
{
    DevImagePara record{};
    record.flip = formfields::flag(ui_->ckFlip);
    record.mirror = formfields::flag(ui_->ckMirror);
    // The row index is stored as videoFormat, so the order of the items above is the value written
    // to the record.
    record.videoFormat = ui_->comBoxVideoStandard->currentIndex();
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    // The default record is replaced only on OK; Cancel leaves it unchanged.
    defaultParams().image = record;
    accept();
}

void FrmImage::on_btnCancel_clicked()
{
    reject();
}

void FrmImage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
