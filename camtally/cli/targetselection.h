/*
 * targetselection.h - which searched cameras a command acts on: all of them, or those
 * named by serial number, address or model (the model or the second model).
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "devparams.h" // serialOf, addressOf
#include "lxzepl/zepl_params.h"

class TargetSelection {
public:
    bool all = false;
    QStringList serials;
    QStringList addresses;
    QStringList models;

    // True when nothing at all was named (not even --all).
    bool isEmpty() const;
    bool accepts(const _tag_wqs_lan_search_userdata_s &record) const;
    // Serial numbers and addresses that were named but are not among the found records.
    QStringList missing(const QList<_tag_wqs_lan_search_userdata_s> &found) const;
    // The order commands go out in: the order of --serial when serials were named, else
    // ascending address.
    void sort(QList<_tag_wqs_lan_search_userdata_s> &records) const;
};
