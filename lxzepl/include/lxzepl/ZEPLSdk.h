/*
 * ZEPLSdk.h - starts and stops the protocol library and runs the LAN search. Every function
 * is static; the searched devices are kept per serial number until the next search.
 *
 * Threads: any thread may call these functions; lxzepl has no Qt signals and these take no
 * callbacks. Between init() and release() libzepl runs its own threads (one pair per
 * connection, and the LAN service's): connection states, frames, codec reports and disk
 * format progress arrive there and are stored in their ZEPLDevice (see ZEPLDevice.h), and
 * search answers are stored in the table that getSearchedDeviceUserdatas() copies.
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

    // Starts libzepl with the device callbacks and its LAN service on both paths: at most
    // max_conn connections, reconnecting lost ones every reconnect_interval_s seconds when
    // auto_reconnect is non-zero. LXt_Success; LXt_AlreadyInited when started;
    // LXt_InvalidParam for max_conn <= 0; LXt_Failed when the library or its LAN service
    // refused. Returns without waiting for the network.
    static LXt_Error init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s);
    // Stops the library: requests still waiting return at once (failed), then every
    // connection is closed and its threads are joined; returns when none of the library's
    // threads is left. Device objects stay valid but their connections are gone. Nothing
    // when not started. Not from formatStorageDisk()'s progress function (a library thread).
    static void release();
    // Empties the table of searched devices and sends one search on both paths; returns at
    // once (LXt_Success, or LXt_DeviceFailed when the library refused, e.g. not started).
    // Answers arrive on the LAN service's thread over the next seconds.
    static LXt_Error lanSearchOnce();
    // Copies of every searched device answered since the last lanSearchOnce(), in no
    // particular order; one per serial number.
    static QList<_tag_wqs_lan_search_userdata_s> getSearchedDeviceUserdatas();
    // Copies of every distinct answer since the last lanSearchOnce(): one per serial number,
    // MAC and address, so that two cameras sharing a serial number (which the table above
    // keeps only one of) both appear. In order of arrival; at most 4096.
    static QList<_tag_wqs_lan_search_userdata_s> getSearchAnswers();
    // Drops (true) the protocol library's log lines (connections, LAN search, transfers) or
    // sends them to standard error again (false, the default). lxzepl's own messages go
    // through Qt's message handler and are not affected. Any thread, at any time, also
    // before init(); it stays in force across release() and init().
    static void setLibraryLogQuiet(bool quiet);
};
