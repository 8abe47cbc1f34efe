/*
 * quiwidgetdata.h - what a QUIWidget frame shows around its hosted form.
 */
#pragma once

#include <QString>

struct QUIWidgetData {
    QString title;
    // SVG drawn at the left of the title bar; empty: the application's window icon.
    QString iconPath;
    bool closeButton = true;
};
