/*
 * formfields.h - what the settings forms share: the 7-bit text fields, the lock check box,
 * combo boxes that stand for a list of camera values, and the record-to-control helpers.
 */
#pragma once

#include <QRegularExpression>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace formfields {

// 7-bit characters only (the empty text too: a field may be left blank).
QRegularExpression asciiPattern();
bool isAscii(const QString &text);

// A field a camera takes as plain ASCII: at most maxLength characters, the validator
// above, and no input method, so that composed characters never reach it.
void setAsciiField(QLineEdit *edit, int maxLength);

// The record's lock flag in the form's "Lock As Default Parameter" box; only the network
// form lets the user change it.
void setLockBox(QCheckBox *box, int32_t lock, bool userMayChange);

int32_t flag(const QAbstractButton *button);

// Selects a row; a row the list does not have selects the first one.
void selectIndex(QComboBox *box, int index);
// Selects the row whose camera value is code (rows in the order of codes); an unknown
// code selects the first row.
void selectCode(QComboBox *box, const std::vector<int32_t> &codes, int32_t code);
// The camera value of the selected row (the first value when no row is selected).
int32_t currentCode(const QComboBox *box, const std::vector<int32_t> &codes);

// Grows a form to the size its contents ask for (a longer translation, a wide list
// item), never below its designed size.
void fitToContents(QWidget *form);

// Enables or disables every widget of the list.
void setAllEnabled(const std::vector<QWidget *> &widgets, bool enabled);

} // namespace formfields
