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
    // One record per distinct serial number, MAC and address answered this round.
    QList<_tag_wqs_lan_search_userdata_s> searchAnswers();

    // The search callback's work: parse one answer from sender (dotted IPv4 text) and merge it
    // into the table. An answer whose "Address" is not its sender is dropped (a host answering
    // for another camera), and the table stops growing at kMaxSearchedDevices.
    static void onSearchAnswer(int service, const char *sender, const char *text, int length);

    // Cameras one search round may list; each costs a device object and connection threads.
    static constexpr int kMaxSearchedDevices = 2048;

private:
    ZEPLSdkImpl() = default;
    std::atomic<bool> inited_{false};
};
