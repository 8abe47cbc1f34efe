// frmipaddress.cpp - the network form and its checks.
#include "frmipaddress.h"
#include "ui_frmipaddress.h"

#include <QCoreApplication>
#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"
#include "quihelper.h"

namespace {
constexpr int32_t kModeDhcp = 0;
constexpr int32_t kModeStatic = 1;
constexpr int32_t kModeRange = 2;
} // namespace

// Builds the form from its .ui description and then fills it from the default record, so the
// editors already hold the stored addresses when the dialog first shows.
FrmIPAddress::FrmIPAddress(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmIPAdressClass>())
{
    ui_->setupUi(this);
    // No fitToContents: the address editors ask for far more room than four octets need.
    initForm();
}

FrmIPAddress::~FrmIPAddress() = default;

void FrmIPAddress::initForm()
{
    const DevNetPara &record = defaultParams().net;
    // Any mode other than 0 or 1 opens on the range button. A stored mode of 5, for example, is
    // shown as a range and goes out as kModeRange (2) when OK is pressed.
    if (record.mode == kModeDhcp) {
        ui_->rbtnDHCP->setChecked(true);
    } else if (record.mode == kModeStatic) {
        ui_->rbtnStaticAddrIP->setChecked(true);
    } else {
        ui_->rbtnIPAddrMin->setChecked(true);
    }
    // Set directly here because setChecked does not emit clicked, so the three radio slots below
    // do not run while the form is being filled.
    ui_->gBoxIP->setEnabled(record.mode != kModeDhcp);
    ui_->widgetIPAddr->setIP(QUIHelper::ipv4IntToString(record.address));
    ui_->widgetMask->setIP(QUIHelper::ipv4IntToString(record.submask));
    ui_->widgetGateway->setIP(QUIHelper::ipv4IntToString(record.gateway));
    ui_->widgetDNS->setIP(QUIHelper::ipv4IntToString(record.dns));
    // The last argument is true here, while the lamp, OSD and video forms pass false for their
    // lock boxes.
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, true);
    ui_->widgetIPAddr->setFocus();
}

// Fills the record even when it refuses the fields, so a caller must check the reason before using
// the record.
DevNetPara FrmIPAddress::recordFromFields(QString *refusal) const
{
    DevNetPara record{};
    const QString address = ui_->widgetIPAddr->getIP();
    const QString mask = ui_->widgetMask->getIP();
    const QString gateway = ui_->widgetGateway->getIP();
    const QString dns = ui_->widgetDNS->getIP();
    // Cleared first so that a reused QString cannot carry an earlier refusal into a record that
    // now passes.
    refusal->clear();
    if (ui_->rbtnDHCP->isChecked()) {
        record.mode = kModeDhcp;
        record.dhcp = 1;
    } else {
        record.mode = ui_->rbtnStaticAddrIP->isChecked() ? kModeStatic : kModeRange;
        record.dhcp = 0;
        // The checks run in order and only the first failure is reported. If both the address and
        // the mask are bad, only "Invalid IP Address" comes back.
        if (!QUIHelper::isIP(address)) {
            *refusal = QCoreApplication::translate("FrmIPAdressClass", "Invalid IP Address");
        } else if (!QUIHelper::isIP(mask)) {
            *refusal = QCoreApplication::translate("FrmIPAdressClass", "Invalid Subnet Mask");
        } else if (!QUIHelper::isIP(gateway)) {
            *refusal = QCoreApplication::translate("FrmIPAdressClass", "Invalid Gateway");
        } else if (!QUIHelper::isIP(dns)) {
            *refusal = QCoreApplication::translate("FrmIPAdressClass", "Invalid Domain Server");
        } else if (address == gateway) {
            *refusal = QCoreApplication::translate("FrmIPAdressClass", "IP Address and Gateway Conflict! ");
        }
    }
    // With DHCP the addresses go along unchecked (an empty editor gives 0).
    record.address = QUIHelper::ipv4StringToInt(address);
    // The mask, gateway and DNS are converted the same way whether or not they were checked.
    record.submask = QUIHelper::ipv4StringToInt(mask);
    record.gateway = QUIHelper::ipv4StringToInt(gateway);
    record.dns = QUIHelper::ipv4StringToInt(dns);
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    return record;
}

void FrmIPAddress::on_btnOK_clicked()
{
    QString refusal;
    const DevNetPara record = recordFromFields(&refusal);
    // Nothing is stored and the dialog stays open, so the user can correct the field that was
    // named.
    if (!refusal.isEmpty()) {
        // The record is untouched: a later Apply must never send half-checked addresses.
        QUIHelper::showMessageBoxWarning(QCoreApplication::translate("FrmIPAdressClass", "Warning"), refusal);
        return;
    }
    // The whole net record is replaced, lock flag included, only after every check has passed.
    defaultParams().net = record;
    accept();
}

void FrmIPAddress::on_btnCancel_clicked()
{
    reject();
}

// The address group follows the mode chosen: it is disabled for DHCP and enabled for the static
// and range choices.
void FrmIPAddress::on_rbtnDHCP_clicked()
{
    ui_->gBoxIP->setEnabled(false);
}

void FrmIPAddress::on_rbtnStaticAddrIP_clicked()
{
    ui_->gBoxIP->setEnabled(true);
}

void FrmIPAddress::on_rbtnIPAddrMin_clicked()
{
    ui_->gBoxIP->setEnabled(true);
}

void FrmIPAddress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    // The base handler still runs for every event, including the language change.
    QDialog::changeEvent(event);
}
