/*
 * zepldevice_p.h - internal: the state behind one ZEPLDevice (ZEPLDeviceImpl) and the
 * handlers the library's callbacks reach. lxzepl's own sources, its tests, tools and
 * benchmarks reach a device's state with ZEPLDeviceImpl::of(device); the public header has
 * no accessor for it.
 *
 * One non-recursive mutex guards handles, statuses, the search record, the login data and
 * the codec infos; it is never held during a library call on a connection. The command
 * status and the device status are atomics because transfers poll them.
 *
 * Callbacks find their device through a registry of live devices (see deviceregistry.h),
 * so a report that arrives after a device was destroyed is dropped instead of touching
 * freed memory. Lock order: registry, then device mutex or a stream ring's lock.
 *
 * Where the code is, by the groups of ZEPLDevice.h:
 *   zepldevice.cpp             identity, login data, states, web and RTSP addresses
 *   zepldevice_connection.cpp  connect, disconnect, login reset; the connection-state handler
 *   zepldevice_requests.cpp    settings, control and factory-test requests, LAN service requests
 *   zepldevice_streams.cpp     the live streams and talk-back; the live frame handlers
 *   zepldevice_files.cpp       file checks, firmware upgrade and file import, transfer abort
 *   zepldevice_p.cpp           this state: construction, handle lookups, library results
 * and beside them: framerecord.h (a frame's record in a stream ring), streamring.h (the
 * ring), zeplstreamreader.cpp (ZEPLStreamReader, on top of the stream methods).
 */
#pragma once

#include <mutex>
#include <QString>
#include <atomic>
#include <functional>

#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"
#include "streamring.h"
#include "zepl_sdk.h"

struct StreamChannelState {
    ZEPL_HANDLE handle = nullptr;
    ChannelStatus status = ChannelIdle;
    StreamRing *ring = nullptr; // also counts the whole frames it holds
    std::atomic<bool> video_on{false};
    std::atomic<bool> audio_on{false};
    _tag_venc_param_s venc = {};
    _tag_aenc_param_s aenc = {};
};

class ZEPLDeviceImpl {
public:
    ZEPLDeviceImpl();
    ~ZEPLDeviceImpl();
    ZEPLDeviceImpl(const ZEPLDeviceImpl &) = delete;
    ZEPLDeviceImpl &operator=(const ZEPLDeviceImpl &) = delete;

    // The state of a device (never null while the device lives).
    static ZEPLDeviceImpl *of(const ZEPLDevice &device) { return device.d_; }

    // Accessors, connection and requests: see ZEPLDevice.h.
    mutable std::mutex mutex;
    _tag_wqs_lan_search_userdata_s record;
    QString conn_ip;
    int conn_port = 0;
    QString user;
    QString pwd;
    QString alias;
    ZEPL_HANDLE cmd_handle = nullptr;
    std::atomic<int> cmd_status{ChannelIdle};
    std::atomic<int> dev_status{DevIdle};
    // A TransferPhase (transferrun.h); compare-and-swap only, so an abort and the burn
    // request can never both win.
    std::atomic<int> transfer_phase{0};
    std::function<void(int)> format_progress;
    StreamChannelState streams[2];

    // ---- this state (zepldevice_p.cpp) ----
    // The command handle (null without a connection), read under the mutex.
    ZEPL_HANDLE commandHandle() const;
    // A stream's handle (null when the stream is not open), read under the mutex.
    ZEPL_HANDLE streamHandleNoLog(int channel) const;
    // Maps a library result to LXt_Success or LXt_DeviceFailed, logging failures; records it.
    static LXt_Error deviceResult(int ret, const char *what);
    // Records a library result (or 0 / 103 for a request that never reached the library)
    // as this thread's last; returns ret. See ZEPLDevice::lastLibraryResult().
    static int noteResult(int ret);
    static int lastResult();

    // ---- connection (zepldevice_connection.cpp); the handler runs on a library thread ----
    void onConnectStatus(ZEPL_HANDLE handle, int status);

    // ---- requests (zepldevice_requests.cpp) ----
    // One request over the command connection: LXt_NotConnected without one, else the
    // library call's result through deviceResult().
    LXt_Error commandRequest(const char *what, const std::function<int(ZEPL_HANDLE)> &call);
    // A request whose JSON body comes from build(); LXt_BuildMsgFailed when it builds none.
    LXt_Error bodyRequest(const char *what, const std::function<int(char *, int)> &build,
                          int (*send)(ZEPL_HANDLE, const char *, int), bool log_body = false);
    void onDiskFormat(int progress); // library thread

    // ---- streams (zepldevice_streams.cpp) ----
    void mallocStreamRingBuf();
    LXt_Error openStream(int channel, int timeout_ms);
    void closeStream(int channel);
    LXt_Error enableMediaTransmit(int channel, bool video, bool audio);
    LXt_Error setMediaDataTimeout(int channel, int timeout_ms);
    LXt_Error readFrame(int channel, _tag_wqp_frame_header *header, size_t capacity, int wait_ms);
    // Ends the channel's current or next readFrame wait at once with LXt_Timeout (any thread).
    void wakeStreamReader(int channel);
    // The capacity of the channel's ring, the most a frame record can take; 0 without a ring.
    uint32_t streamRingCapacity(int channel) const;
    // The live handlers (library threads): a frame goes into its stream's ring when that
    // stream's media switch is on; a codec report is stored for getCodecInfo().
    void onLiveVideoData(ZEPL_HANDLE handle, const wqp_video_frame_s *frame);
    void onLiveAudioData(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame);
    void onCodecChanged(ZEPL_HANDLE handle, const _tag_venc_param_s &video, const _tag_aenc_param_s &audio);

private:
    int channelOf(ZEPL_HANDLE handle) const; // caller holds the mutex; -1 when none
    int frameChannel(ZEPL_HANDLE handle) const; // channelOf under the mutex, logged when none
    ZEPL_HANDLE streamHandle(int channel) const; // logged when the stream is not open
    void putFrame(int channel, const uint8_t *record, const uint8_t *data, uint32_t length, const char *full);
};
