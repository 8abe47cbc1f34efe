// frmsyssettings.cpp - the settings dialog.
#include "frmsyssettings.h"
#include "ui_frmsyssettings.h"

#include <QEvent>

#include "appevent.h"
#include "appsettings.h"
#include "formfields.h"

namespace {
// These are rows of combLanguage, not language codes; the settings keep only a bool.
constexpr int kChinese = 0;
constexpr int kEnglish = 1;
} // namespace

FrmSysSettings::FrmSysSettings(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmSysSettingsClass>())
{
    ui_->setupUi(this);
    initForm();
    formfields::fitToContents(this);
}

FrmSysSettings::~FrmSysSettings() = default;

void FrmSysSettings::initForm()
{
    const AppSettings &settings = appSettings();
    ui_->cbAutoSearch->setChecked(settings.autoSearch != 0);
    ui_->cbHardwareAcc->setChecked(settings.hardwareAcceleration != 0);
    ui_->combLanguage->setCurrentIndex(settings.english ? kEnglish : kChinese);
    // A hand-edited value outside 5 to 300 shows (and is saved) as the nearest bound.
    ui_->sbReconInterval->setValue(settings.reconnectInterval);
    formfields::selectIndex(ui_->combStreamChannel, settings.stream);
}

// Every field is written straight into the shared appSettings(); Cancel leaves it untouched.
void FrmSysSettings::on_btnOK_clicked()
{
    AppSettings &settings = appSettings();
    settings.autoSearch = ui_->cbAutoSearch->isChecked() ? 1 : 0;
    settings.hardwareAcceleration = ui_->cbHardwareAcc->isChecked() ? 1 : 0;
    settings.stream = ui_->combStreamChannel->currentIndex();
    settings.reconnectInterval = ui_->sbReconInterval->value();
    const bool english = ui_->combLanguage->currentIndex() == kEnglish;
    // The comparison is made before the next line overwrites the old value, which would otherwise
    // always compare equal.
    const bool languageChanged = english != settings.english;
    settings.english = english;
    accept();
    if (languageChanged) {
        // After accept: the windows retranslate while this dialog is already closing.
        Q_EMIT AppEvent::instance()->sig_systemLanguageChanged();
    }
}

void FrmSysSettings::on_btnCancel_clicked()
{
    reject();
}

void FrmSysSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
