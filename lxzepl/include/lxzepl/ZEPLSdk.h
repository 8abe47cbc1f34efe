/*
 * ZEPLSdk.h - starts and stops the protocol library and runs the LAN search. Every function
 * is static; the searched devices are kept per serial number until the next search.
 */
#pragma once

#include <QList>

#include "lxzepl/lxzepl_global.h"
#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"

class LXZEPL_EXPORT ZEPLSdk {
public:
    ZEPLSdk &operator=(const ZEPLSdk &) { return *this; }
    ZEPLSdk &operator=(ZEPLSdk &&) { return *this; }

    // Starts libzepl with the device callbacks and its LAN service on both paths.
    // LXt_AlreadyInited when started; LXt_InvalidParam for max_conn <= 0; LXt_Failed when
    // the library or its LAN service refused.
    static LXt_Error init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s);
    static void release();
    // Empties the table of searched devices and sends one search; answers arrive later.
    static LXt_Error lanSearchOnce();
    // Copies of every searched device, in no particular order.
    static QList<_tag_wqs_lan_search_userdata_s> getSearchedDeviceUserdatas();
};
