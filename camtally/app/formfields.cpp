// formfields.cpp - helpers shared by the settings forms.
#include "formfields.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace formfields {

QRegularExpression asciiPattern()
{
    // Anchored at both ends with *, so the whole text must be code points 0 to 127, and the empty
    // text matches.
    return QRegularExpression(QStringLiteral("^[\\x{0000}-\\x{007f}]*$"));
}

bool isAscii(const QString &text)
{
    return asciiPattern().match(text).hasMatch();
}

void setAsciiField(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    edit->setValidator(new QRegularExpressionValidator(asciiPattern(), edit));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void setLockBox(QCheckBox *box, int32_t lock, bool userMayChange)
{
    box->setChecked(lock != 0);
    box->setEnabled(userMayChange);
}

int32_t flag(const QAbstractButton *button)
{
    return button->isChecked() ? 1 : 0;
}

void selectIndex(QComboBox *box, int index)
{
    // An index out of range, including -1, falls back to row 0.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

void selectCode(QComboBox *box, const std::vector<int32_t> &codes, int32_t code)
{
    // row stays 0 when code is absent, and the first match wins, so duplicate codes select the
    // earliest row; codes {5, 10, 20} with code 10 select row 1.
    int row = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) {
            row = static_cast<int>(i);
            break;
        }
    }
    selectIndex(box, row);
}

int32_t currentCode(const QComboBox *box, const std::vector<int32_t> &codes)
{
    const int row = box->currentIndex();
    // With no codes there is no first value to fall back on, so 0 is returned.
    if (codes.empty()) {
        return 0;
    }
    // Example: codes {5, 10, 20}: row 2 gives 20; row -1 (nothing selected) or row 3 gives 5.
    return row >= 0 && static_cast<std::size_t>(row) < codes.size() ? codes[static_cast<std::size_t>(row)]
                                                                     : codes.front();
}

void fitToContents(QWidget *form)
{
    // expandedTo takes the larger width and the larger height separately: a 400x300 form with a
    // 450x250 hint becomes 450x300.
    form->resize(form->size().expandedTo(form->sizeHint()));
}

void setAllEnabled(const std::vector<QWidget *> &widgets, bool enabled)
{
    for (QWidget *widget : widgets) {
        widget->setEnabled(enabled);
    }
}

} // namespace formfields
