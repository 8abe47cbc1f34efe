/*
 * hframelessdialog.h - a dialog without the system frame that the user moves by a drag on
 * its title bar (and, when enabled, resizes at its edges).
 */
#pragma once

#include <QDialog>

class FramelessWidget;

class HFramelessDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HFramelessDialog)

public:
    explicit HFramelessDialog(QWidget *parent = nullptr);
    ~HFramelessDialog() override;

    // The widget whose drag moves the dialog.
    void setTitleBar(QWidget *titleBar);
    void setResizeEnable(bool enable);

private:
    FramelessWidget *frameless_;
};
