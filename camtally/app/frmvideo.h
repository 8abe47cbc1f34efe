/*
 * frmvideo.h - the video form: main and sub stream resolution and the encoding that the
 * apply action sends to the checked cameras (the default record defaultParams().video).
 */
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class FrmVideoClass;
}

class FrmVideo final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmVideo)

public:
    explicit FrmVideo(QWidget *parent = nullptr);
    ~FrmVideo() override;

    // The camera's resolution codes in the order of the two lists' rows.
    static const std::vector<int32_t> &mainResolutionCodes();
    static const std::vector<int32_t> &subResolutionCodes();

public Q_SLOTS:
    // Shows the default record (again).
    void initForm();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmVideoClass> ui_;
};
