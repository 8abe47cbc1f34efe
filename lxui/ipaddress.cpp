// ipaddress.cpp - the four boxes of the IPv4 editor and the moves between them.
#include "ipaddress.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "quihelper.h"

IPAddress::IPAddress(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // 0-255 without a leading zero; QIntValidator would let 256 through as "intermediate".
    const QRegularExpression octet(QStringLiteral("^(0|[1-9]\\d?|1\\d\\d|2[0-4]\\d|25[0-5])$"));
    // Dot labels go only between boxes, giving box, dot, box, dot, box, dot, box.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto *dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto *edit = new QLineEdit(this);
        // The boxes are named txtIP1 to txtIP4.
        edit->setObjectName(QStringLiteral("txtIP%1").arg(i + 1));
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(new QRegularExpressionValidator(octet, edit));
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        // eventFilter watches each box's keys to handle the dot and Backspace moves.
        edit->installEventFilter(this);
        // textEdited comes only from typing, so setIP and clear never move the focus. textChanged
        // comes from both and reports getIP, which stays empty until all four boxes hold text.
        connect(edit, &QLineEdit::textEdited, this,
                [this, i](const QString &text) { onBoxEdited(i, text); });
        connect(edit, &QLineEdit::textChanged, this, [this] { Q_EMIT textChanged(getIP()); });
        layout->addWidget(edit, 1);
        boxes_[i] = edit;
    }
}

QLineEdit *IPAddress::box(int index) const
{
    // Indexes outside 0-3 give null.
    return index >= 0 && index < 4 ? boxes_[index] : nullptr;
}

bool IPAddress::setIP(const QString &ip)
{
    if (!QUIHelper::isIP(ip)) {
        return false;
    }
    // isIP has already checked that there are four parts, each of 1-3 digits and at most 255.
    const QStringList parts = ip.split(QLatin1Char('.'));
    // Each box whose text changes emits textChanged, so one call can signal up to four times.
    for (int i = 0; i < 4; ++i) {
        // "010" is an address too; the boxes hold the octet's plain number.
        boxes_[i]->setText(QString::number(parts.at(i).toInt()));
    }
    return true;
}

QString IPAddress::getIP() const
{
    QStringList parts;
    for (QLineEdit *edit : boxes_) {
        // Any empty box makes the whole result empty, rather than a partial address.
        if (edit->text().isEmpty()) {
            return QString();
        }
        parts << edit->text();
    }
    return parts.join(QLatin1Char('.'));
}

void IPAddress::clear()
{
    for (QLineEdit *edit : boxes_) {
        edit->clear();
    }
}

void IPAddress::onBoxEdited(int index, const QString &text)
{
    // A full octet (three digits, or one that no further digit can extend) moves on.
    const bool full = text.size() == 3 || (text.size() == 2 && text.toInt() > 25) ||
                      text == QLatin1String("0");
    // Example: "26" moves on, since any third digit would pass 255, while "25" waits for a
    // possible 250-255. The last box has no next box to move to.
    if (full && index < 3) {
        boxes_[index + 1]->setFocus();
        boxes_[index + 1]->selectAll();
    }
}

bool IPAddress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    for (int i = 0; i < 4; ++i) {
        if (watched != boxes_[i]) {
            continue;
        }
        // A dot in the first three boxes is always swallowed, so it never reaches the validator,
        // and it moves on only from a non-empty box. In the last box the dot reaches the box,
        // whose validator refuses it.
        if (key->key() == Qt::Key_Period && i < 3) {
            if (!boxes_[i]->text().isEmpty()) {
                boxes_[i + 1]->setFocus();
                boxes_[i + 1]->selectAll();
            }
            return true;
        }
        if (key->key() == Qt::Key_Backspace && boxes_[i]->text().isEmpty() && i > 0) {
            boxes_[i - 1]->setFocus();
            // The cursor goes to the end without a selection; the next Backspace then deletes the
            // last digit there.
            boxes_[i - 1]->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
