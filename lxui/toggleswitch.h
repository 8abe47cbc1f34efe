/*
 * toggleswitch.h - an on/off switch: a rounded track with a knob that slides to the right
 * when on. It is a checkable button, so checked(), setChecked() and toggled() apply.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>

class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setColours(const QColor &on, const QColor &off, const QColor &knob);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor on_{QStringLiteral("#f5252c")};
    QColor off_{QStringLiteral("#8a94a6")};
    QColor knob_{Qt::white};
};
