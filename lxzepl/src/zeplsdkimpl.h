/*
 * zeplsdkimpl.h - the process-wide SDK object: library start and stop, the table of searched
 * devices (one record per serial number, under one mutex) and the callbacks handed to the
 * library.
 */
#pragma once

#include <QList>
#include <atomic>

#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"

class ZEPLSdkImpl {
public:
    static ZEPLSdkImpl &instance();
    LXt_Error init(const char *name, int max_conn, int auto_reconnect, int interval_s, int services);
    void release();
    LXt_Error lanSearchOnce();
    QList<_tag_wqs_lan_search_userdata_s> searchedDevices();

    // The search callback's work: parse one answer and merge it into the table.
    static void onSearchAnswer(int service, const char *text, int length);

private:
    ZEPLSdkImpl() = default;
    std::atomic<bool> inited_{false};
};
