/*
 * frmsystem.h - the system form: the camera's menu language, its time zone and the model
 * name it reports (the default record defaultParams().system).
 */
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class FrmSystemClass;
}

class FrmSystem final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSystem)

public:
    explicit FrmSystem(QWidget *parent = nullptr);
    ~FrmSystem() override;

    // The camera's language codes in the order of the language list's rows.
    static const std::vector<int32_t> &languageCodes();

public Q_SLOTS:
    // Shows the default values (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmSystemClass> ui_;
};
