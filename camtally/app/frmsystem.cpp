// frmsystem.cpp - the system form and its language and time-zone lists.
#include "frmsystem.h"
#include "ui_frmsystem.h"

#include <QEvent>

#include "defaultparams.h"
#include "devparams.h"
#include "formfields.h"
#include "valuetables.h"

using namespace camvalues;

namespace {
// The model field holds 32 bytes with its terminator.
constexpr int kModelLength = 31;

// The zone names, first to last, as the camera numbers them.
const char *const kTimeZones[] = {
    "UTC-12:00", "UTC-11:00", "UTC-10:00", "UTC-09:00", "UTC-08:00", "UTC-07:00", "UTC-06:00",
    "UTC-05:00", "UTC-04:30", "UTC-04:00", "UTC-03:30", "UTC-03:00", "UTC-02:00", "UTC-01:00",
    "UTC+00:00", "UTC+01:00", "UTC+02:00", "UTC+03:00", "UTC+03:30", "UTC+04:00", "UTC+04:30",
    "UTC+05:00", "UTC+05:30", "UTC+05:45", "UTC+06:00", "UTC+06:30", "UTC+07:00", "UTC+08:00",
    "UTC+09:00", "UTC+09:30", "UTC+10:00", "UTC+11:00", "UTC+12:00", "UTC+13:00"};
static_assert(sizeof kTimeZones / sizeof kTimeZones[0] == kTimeZoneLast - kTimeZoneFirst + 1,
              "one name per time zone the camera knows");
} // namespace

const std::vector<int32_t> &FrmSystem::languageCodes()
{
    // The two Chinese scripts first, then the rest: not the camera's numbering.
    static const std::vector<int32_t> kRows = {LanguageSimplifiedChinese, LanguageTraditionalChinese,
                                               LanguageEnglish,           LanguageKorean,
                                               LanguageRussian,           LanguageTurkish};
    return kRows;
}

FrmSystem::FrmSystem(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmSystemClass>())
{
    ui_->setupUi(this);
    // Each language in its own script, the same in every interface language.
    ui_->comBoxLanguage->addItems({QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                                   QStringLiteral("English"), QStringLiteral("한국어"),
                                   QStringLiteral("Русский язык"), QStringLiteral("Türkçe")});
    for (const char *zone : kTimeZones) {
        ui_->comBoxTimezone->addItem(QString::fromLatin1(zone));
    }
    formfields::setAsciiField(ui_->ledDeviceModel, kModelLength);
    initForm();
    formfields::fitToContents(this);
}

FrmSystem::~FrmSystem() = default;

void FrmSystem::initForm()
{
    const DevSystemPara &record = defaultParams().system;
    formfields::selectCode(ui_->comBoxLanguage, languageCodes(), record.language);
    formfields::selectCode(ui_->comBoxTimezone, values(Table::TimeZone), record.timeZone);
    ui_->ledDeviceModel->setText(textField(record.deviceModel, sizeof record.deviceModel));
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmSystem::on_btnOK_clicked()
{
    DevSystemPara record{};
    record.language = formfields::currentCode(ui_->comBoxLanguage, languageCodes());
    record.timeZone = formfields::currentCode(ui_->comBoxTimezone, values(Table::TimeZone));
    // Empty stays empty: the worker then sends the program's own model name.
    copyTextField(record.deviceModel, sizeof record.deviceModel, ui_->ledDeviceModel->text());
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    defaultParams().system = record;
    accept();
}

void FrmSystem::on_btnCancel_clicked()
{
    reject();
}

void FrmSystem::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
