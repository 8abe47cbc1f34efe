// formtestutil.h - what the form tests share: opening a form in its frame without a
// nested event loop, finding its controls by their object names, reading a record as
// bytes, and answering the warning box a refused OK shows.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <memory>

#include "frmclass.h"

namespace formtest {

// The form in its frame, shown (not exec'd: a click on OK or CANCEL closes the frame).
template <typename T>
std::unique_ptr<FrmClass<T>> open()
{
    auto host = std::make_unique<FrmClass<T>>();
    host->show();
    return host;
}

// A control of a form by its object name; null when the form has none of that kind.
template <typename W>
W *control(const QWidget *form, const char *name)
{
    return form->findChild<W *>(QString::fromLatin1(name));
}

template <typename R>
QByteArray bytesOf(const R &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), static_cast<int>(sizeof record));
}

// Answers the next warning box of the program once it is up (polled, at most ~5 s), so
// that a form's modal warning returns; keeps its title and text.
class WarningCatcher final : public QObject {
public:
    WarningCatcher()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    QString title;
    QString text;
    bool seen() const { return seen_; }

private:
    void poll()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box != nullptr && box->objectName() == QLatin1String("quiMessageBoxWarning") &&
                box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                seen_ = true;
                timer_.stop();
                box->done(QMessageBox::Ok);
                return;
            }
        }
        if (++polls_ > 250) {
            timer_.stop();
        }
    }
    QTimer timer_;
    int polls_ = 0;
    bool seen_ = false;
};

} // namespace formtest
