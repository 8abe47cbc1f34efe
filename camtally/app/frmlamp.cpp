// frmlamp.cpp - the lamp form and its board rule.
#include "frmlamp.h"
#include "ui_frmlamp.h"

#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"

namespace {
constexpr int kInfraredBoard = 0;
constexpr int kSceneBrightness = 1;
} // namespace

FrmLamp::FrmLamp(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmLampClass>())
{
    ui_->setupUi(this);
    initForm();
    formfields::fitToContents(this);
}

FrmLamp::~FrmLamp() = default;

void FrmLamp::initForm()
{
    const DevLampPara &record = defaultParams().lamp;
    formfields::selectIndex(ui_->comBoxDayNightSwitch, record.dayNightSwitch);
    formfields::selectIndex(ui_->comBoxLampBoard, record.lampType);
    // The board rule runs last, also when the board row did not change: a record that
    // pairs a white-light board with the photoresistor opens as it would go out.
    on_comBoxLampBoard_currentIndexChanged(ui_->comBoxLampBoard->currentIndex());
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmLamp::on_comBoxLampBoard_currentIndexChanged(int index)
{
    // Only an infrared-only board has a photoresistor to switch by.
    const bool infrared = index == kInfraredBoard;
    if (!infrared) {
        ui_->comBoxDayNightSwitch->setCurrentIndex(kSceneBrightness);
    }
    ui_->comBoxDayNightSwitch->setEnabled(infrared);
}

void FrmLamp::on_btnOK_clicked()
{
    DevLampPara record{};
    record.lampType = ui_->comBoxLampBoard->currentIndex();
    record.dayNightSwitch = ui_->comBoxDayNightSwitch->currentIndex();
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    defaultParams().lamp = record;
    accept();
}

void FrmLamp::on_btnCancel_clicked()
{
    reject();
}

void FrmLamp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
