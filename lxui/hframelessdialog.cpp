// hframelessdialog.cpp - frameless dialog base.
#include "hframelessdialog.h"

#include "framelesswidget.h"

// The helper is a child of the dialog and is deleted with it. Resizing stays off until
// setResizeEnable(true), and dragging works only after setTitleBar.
HFramelessDialog::HFramelessDialog(QWidget *parent)
    : QDialog(parent), frameless_(new FramelessWidget(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    frameless_->setWidget(this);
    frameless_->setResizeEnable(false);
}

HFramelessDialog::~HFramelessDialog() = default;

void HFramelessDialog::setTitleBar(QWidget *titleBar)
{
    frameless_->setTitleBar(titleBar);
}

void HFramelessDialog::setResizeEnable(bool enable)
{
    frameless_->setResizeEnable(enable);
}
