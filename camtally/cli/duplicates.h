/*
 * duplicates.h - cameras the search cannot tell apart: one serial number answering from two
 * MACs or addresses (the device map keeps only one of them, so the other would be hidden),
 * or one MAC answering under two serial numbers.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "lxzepl/zepl_params.h"

struct DuplicateGroup {
    QString kind;  // "serial" or "MAC"
    QString value; // the shared serial number or MAC
    QList<_tag_wqs_lan_search_userdata_s> records; // every answer that shares it
};

// The groups among the distinct answers of a search (serial numbers and MACs compared
// without case), in the order their first answer came.
QList<DuplicateGroup> findDuplicates(const QList<_tag_wqs_lan_search_userdata_s> &answers);

// "serial CT00002 answers from 02:00:00:00:00:02 192.168.50.102 and 02:00:00:00:00:03
// 192.168.50.103".
QString describeDuplicate(const DuplicateGroup &group);
