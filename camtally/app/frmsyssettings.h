/*
 * frmsyssettings.h - the program's own settings (appSettings(), saved to setup.ini when
 * the program saves): preview stream, hardware decoding and interface language, which
 * apply at once (the language the moment OK is pressed), and the automatic search and
 * reconnect interval, which the main window reads when it starts.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmSysSettingsClass;
}

class FrmSysSettings final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSysSettings)

public:
    explicit FrmSysSettings(QWidget *parent = nullptr);
    ~FrmSysSettings() override;

public Q_SLOTS:
    // Shows the settings (again).
    void initForm();
    // Stores the settings; AppEvent::sig_systemLanguageChanged only when the language
    // is another than before.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmSysSettingsClass> ui_;
};
