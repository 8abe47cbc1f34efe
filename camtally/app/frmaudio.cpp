// frmaudio.cpp - the audio form.
#include "frmaudio.h"
#include "ui_frmaudio.h"

#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"

FrmAudio::FrmAudio(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmAudioClass>())
{
    ui_->setupUi(this);
    // Slider and spin box of a volume set each other; setValue with the same value does
    // not signal again, so the pair settles at once.
    connect(ui_->hsliderAudioInputVol, &QSlider::valueChanged, ui_->sbAudioInputVol, &QSpinBox::setValue);
    // qOverload picks the int form of valueChanged for the connection.
    connect(ui_->sbAudioInputVol, qOverload<int>(&QSpinBox::valueChanged), ui_->hsliderAudioInputVol,
            &QSlider::setValue);
    connect(ui_->hsliderAudioOutputVol, &QSlider::valueChanged, ui_->sbAudioOutputVol, &QSpinBox::setValue);
    connect(ui_->sbAudioOutputVol, qOverload<int>(&QSpinBox::valueChanged), ui_->hsliderAudioOutputVol,
            &QSlider::setValue);
    initForm();
    formfields::fitToContents(this);
}

FrmAudio::~FrmAudio() = default;

void FrmAudio::initForm()
{
    const DevAudioPara &record = defaultParams().audio;
    ui_->ckAudioInputEnable->setChecked(record.enable != 0);
    // Setting the slider alone is enough: the connections above carry the value to the spin box,
    // and a value outside the slider's range is clamped first, so both show the clamped value.
    ui_->hsliderAudioInputVol->setValue(record.inputVolume);
    ui_->hsliderAudioOutputVol->setValue(record.outputVolume);
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
    // Called directly because setChecked signals only on a change; an off record on an unchecked
    // box would otherwise leave the volumes enabled.
    on_ckAudioInputEnable_stateChanged(ui_->ckAudioInputEnable->checkState());
}

void FrmAudio::on_ckAudioInputEnable_stateChanged(int state)
{
    // PartiallyChecked counts as off.
    const bool on = state == Qt::Checked;
    ui_->hsliderAudioInputVol->setEnabled(on);
    ui_->sbAudioInputVol->setEnabled(on);
}

void FrmAudio::on_btnOK_clicked()
{
    // A fresh record: each field is set from the controls below.
    DevAudioPara record{};
    record.enable = formfields::flag(ui_->ckAudioInputEnable);
    // A disabled volume still goes out with the value it shows.
    record.inputVolume = ui_->hsliderAudioInputVol->value();
    record.outputVolume = ui_->hsliderAudioOutputVol->value();
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    // The default record changes only on OK; Cancel keeps the old one.
    defaultParams().audio = record;
    accept();
}

void FrmAudio::on_btnCancel_clicked()
{
    reject();
}

void FrmAudio::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The slider and spin box values stay as they are; only the .ui texts change.
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
