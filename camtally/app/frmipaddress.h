/*
 * frmipaddress.h - the network form: DHCP, one static address, or a range of addresses
 * counted up from "IP Address Min", with mask, gateway and DNS server (the default record
 * defaultParams().net). The only form that checks its fields and whose "Lock As Default
 * Parameter" box the user may change.
 */
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "devparams.h"

namespace Ui {
class FrmIPAdressClass;
}

class FrmIPAddress final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIPAddress)

public:
    explicit FrmIPAddress(QWidget *parent = nullptr);
    ~FrmIPAddress() override;

    // The record the fields stand for and, when they cannot go out, the (translated)
    // reason; an empty reason means the record may be stored. DHCP is never refused.
    DevNetPara recordFromFields(QString *refusal) const;

public Q_SLOTS:
    // Shows the default record (again).
    void initForm();
    // Stores the record only when every check passes; a refused OK changes nothing.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_rbtnDHCP_clicked();
    void on_rbtnStaticAddrIP_clicked();
    void on_rbtnIPAddrMin_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmIPAdressClass> ui_;
};
