// frmosd.cpp - the OSD form and the enabling of its two groups.
#include "frmosd.h"
#include "ui_frmosd.h"

#include <QEvent>

#include "defaultparams.h"
#include "devparams.h"
#include "formfields.h"
#include "valuetables.h"

using namespace camvalues;

// The date patterns are added before initForm because initForm selects one of these rows.
FrmOSD::FrmOSD(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmOSDClass>())
{
    ui_->setupUi(this);
    // Date patterns read the same in every language.
    ui_->comBoxDateFormat->addItems({QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYY/MM/DD"),
                                     QStringLiteral("MM-DD-YYYY"), QStringLiteral("MM/DD/YYYY"),
                                     QStringLiteral("DD-MM-YYYY"), QStringLiteral("DD/MM/YYYY")});
    // Filled before fitToContents so the size fits the texts actually shown.
    initForm();
    formfields::fitToContents(this);
}

FrmOSD::~FrmOSD() = default;

void FrmOSD::initForm()
{
    const DevOSDPara &record = defaultParams().osd;
    ui_->ckEnable->setChecked(record.enable != 0);
    ui_->ckTimeEnable->setChecked(record.timeEnable != 0);
    ui_->ckShowWeek->setChecked(record.showWeek != 0);
    formfields::selectCode(ui_->comBoxDateFormat, values(Table::DateFormat), record.dateFormat);
    formfields::selectCode(ui_->comBoxTimeFormat, values(Table::TimeFormat), record.timeFormat);
    formfields::selectCode(ui_->comBoxTimePosition, values(Table::OsdPosition), record.timePosition);
    ui_->ckChannelEnable->setChecked(record.channelEnable != 0);
    ui_->ledChannelName->setText(textField(record.channelText, sizeof record.channelText));
    formfields::selectCode(ui_->comBoxChannelNamePosition, values(Table::OsdPosition), record.channelPosition);
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
    // The inner controls follow their own switches even while the whole OSD is off, so
    // that switching it on shows them as they will go out.
    on_ckTimeEnable_stateChanged(ui_->ckTimeEnable->checkState());
    on_ckChannelEnable_stateChanged(ui_->ckChannelEnable->checkState());
    on_ckEnable_stateChanged(ui_->ckEnable->checkState());
}

// Disabling a group box disables its children only implicitly. When the OSD is switched back on,
// the children keep the enabled states that their own switches gave them.
void FrmOSD::on_ckEnable_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui_->grBoxDateTime->setEnabled(on);
    ui_->grBoxChannelName->setEnabled(on);
}

// Covers the week day, the formats and the position, with their labels. The date-time switch
// itself stays outside this list.
void FrmOSD::on_ckTimeEnable_stateChanged(int state)
{
    formfields::setAllEnabled({ui_->ckShowWeek, ui_->labDateFormat, ui_->comBoxDateFormat, ui_->labTimeFormat,
                               ui_->comBoxTimeFormat, ui_->labTimePosition, ui_->comBoxTimePosition},
                              state == Qt::Checked);
}

void FrmOSD::on_ckChannelEnable_stateChanged(int state)
{
    formfields::setAllEnabled({ui_->labChannelName, ui_->ledChannelName, ui_->labChannelNamePosition,
                               ui_->comBoxChannelNamePosition},
                              state == Qt::Checked);
}

// A fresh record is built from every control, so no field of the previous default survives.
void FrmOSD::on_btnOK_clicked()
{
    DevOSDPara record{};
    // Switched-off parts still go out with the values they show.
    record.enable = formfields::flag(ui_->ckEnable);
    record.timeEnable = formfields::flag(ui_->ckTimeEnable);
    record.showWeek = formfields::flag(ui_->ckShowWeek);
    record.dateFormat = formfields::currentCode(ui_->comBoxDateFormat, values(Table::DateFormat));
    record.timeFormat = formfields::currentCode(ui_->comBoxTimeFormat, values(Table::TimeFormat));
    record.timePosition = formfields::currentCode(ui_->comBoxTimePosition, values(Table::OsdPosition));
    record.channelEnable = formfields::flag(ui_->ckChannelEnable);
    // The size is passed along with the field, so the copy is bounded by the channelText array.
    copyTextField(record.channelText, sizeof record.channelText, ui_->ledChannelName->text());
    record.channelPosition = formfields::currentCode(ui_->comBoxChannelNamePosition, values(Table::OsdPosition));
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    defaultParams().osd = record;
    accept();
}

void FrmOSD::on_btnCancel_clicked()
{
    reject();
}

void FrmOSD::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
