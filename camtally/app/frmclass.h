/*
 * frmclass.h - the frame every settings form is opened in: a QUIWidget that hosts one form
 * T (a QDialog built from its .ui), takes the form's accept/reject as its own and is
 * centred over QUIHelper::centerBaseForm. Construct it on the stack, set its title with
 * setWidgetData and exec() it; the form is created anew on every opening.
 */
#pragma once

#include <QDialog>

#include "quihelper.h"
#include "quiwidget.h"

template <typename T>
class FrmClass final : public QUIWidget {
    Q_DISABLE_COPY_MOVE(FrmClass)

public:
    explicit FrmClass(QWidget *parent = nullptr) : QUIWidget(parent), form_(new T())
    {
        // Owned through the widget tree once it is the main widget; closing deletes it.
        form_->setAttribute(Qt::WA_DeleteOnClose);
        setMainWidget(form_);
        connect(form_, &QDialog::accepted, this, &QDialog::accept);
        connect(form_, &QDialog::rejected, this, &QDialog::reject);
        form_->setProperty("form", QStringLiteral("context"));
        QUIHelper::setFormInCenter(this);
    }
    ~FrmClass() override = default;

    T *form() const { return form_; }

private:
    T *form_;
};
