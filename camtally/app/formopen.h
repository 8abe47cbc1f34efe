/*
 * formopen.h - opens a settings form the way the main window's buttons do: hosted in its
 * frame, centred over the main window, titled with the form's own translated title, and
 * modal. The form fills itself from its record when it is created and writes the record
 * on OK, so only the device login dialog's opener needs the result.
 */
#pragma once

#include "frmclass.h"
#include "quihelper.h"
#include "quiwidgetdata.h"

// mainWindow is the dialog's parent and the window it is centred over; null (the device
// login) centres it on the screen and leaves it without a parent. Returns exec()'s result.
template <typename T>
int openForm(QWidget *mainWindow)
{
    QUIHelper::centerBaseForm = mainWindow;
    FrmClass<T> host(mainWindow);
    QUIWidgetData data;
    data.title = host.form()->windowTitle();
    host.setWidgetData(data);
    return host.exec();
}
