/*
 * ipaddress.h - an IPv4 editor: four boxes of 0-255 separated by dots. A box takes only
 * numbers up to 255; three digits or a dot move on to the next box, Backspace in an empty
 * box goes back.
 */
#pragma once

#include <QWidget>

class QLineEdit;

class IPAddress final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPAddress)

public:
    explicit IPAddress(QWidget *parent = nullptr);

    // Text that is not a dotted IPv4 address is refused (false; the editor is unchanged).
    bool setIP(const QString &ip);
    // The dotted address; empty while any box is empty.
    QString getIP() const;
    void clear();
    QLineEdit *box(int index) const;

Q_SIGNALS:
    void textChanged(const QString &ip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBoxEdited(int index, const QString &text);

    QLineEdit *boxes_[4] = {};
};
