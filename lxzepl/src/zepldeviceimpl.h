/*
 * zepldeviceimpl.h - the state behind one ZEPLDevice and the handlers the library's
 * callbacks reach. One non-recursive mutex guards handles, statuses, the search record, the
 * login data and the codec infos; it is never held during a library call on a connection.
 * The command status and the device status are atomics because transfers poll them.
 *
 * Callbacks find their device through a registry of live devices (see deviceregistry.h),
 * so a report that arrives after a device was destroyed is dropped instead of touching
 * freed memory. Lock order: registry, then device mutex or a stream ring's lock.
 */
#pragma once

#include <mutex>
#include <QString>
#include <atomic>
#include <functional>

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

    // ---- handlers of the library's callbacks (library threads) ----
    void onConnectStatus(ZEPL_HANDLE handle, int status);
    void onLiveVideoData(ZEPL_HANDLE handle, const wqp_video_frame_s *frame);
    void onLiveAudioData(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame);
    void onCodecChanged(ZEPL_HANDLE handle, const _tag_venc_param_s &video, const _tag_aenc_param_s &audio);
    void onDiskFormat(int progress);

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

    // ---- streams (zepldeviceimpl_stream.cpp) ----
    void mallocStreamRingBuf();
    LXt_Error openStream(int channel, int timeout_ms);
    void closeStream(int channel);
    LXt_Error enableMediaTransmit(int channel, bool video, bool audio);
    LXt_Error setMediaDataTimeout(int channel, int timeout_ms);
    LXt_Error readFrame(int channel, _tag_wqp_frame_header *header, size_t capacity, int wait_ms);

private:
    int channelOf(ZEPL_HANDLE handle) const; // caller holds the mutex; -1 when none
    int frameChannel(ZEPL_HANDLE handle) const; // channelOf under the mutex, logged when none
    ZEPL_HANDLE streamHandle(int channel) const; // logged when the stream is not open
    void putFrame(int channel, const uint8_t header[56], const uint8_t *data, uint32_t length, const char *full);
};
