/*
 * quiwidget.h - the frameless dialog frame that hosts a form: a title bar with icon,
 * title and close button above the form. The application style sheet dresses it through
 * the dynamic property "form" ("titleBar" on the bar and its title, "context" on the body).
 */
#pragma once

#include "hframelessdialog.h"
#include "quiwidgetdata.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

class QUIWidget : public HFramelessDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QUIWidget)

public:
    explicit QUIWidget(QWidget *parent = nullptr);
    ~QUIWidget() override;

    // Puts the form below the title bar; the frame takes over its window title and keeps
    // it (through the widget tree) until the frame is destroyed.
    void setMainWidget(QWidget *widget);
    QWidget *mainWidget() const { return mainWidget_; }
    void setWidgetData(const QUIWidgetData &data);
    QUIWidgetData widgetData() const { return data_; }

    QWidget *titleBar() const { return titleBar_; }
    QLabel *titleLabel() const { return labTitle_; }
    QPushButton *closeButton() const { return btnClose_; }

private:
    void buildTitleBar();

    QUIWidgetData data_;
    QWidget *titleBar_ = nullptr;
    QLabel *labIcon_ = nullptr;
    QLabel *labTitle_ = nullptr;
    QPushButton *btnClose_ = nullptr;
    QVBoxLayout *layout_ = nullptr;
    QWidget *mainWidget_ = nullptr;
};
