/*
 * ZEPLDevice.h - one camera: its search record and login data, the command connection, every
 * settings, control and factory-test request, the two live streams, and firmware upgrade and
 * file import. None throws.
 *
 * Results: an LXt_Error (LXt_Success = 0 when done) or a plain value, as each method says.
 * The common LXt_Error results of a request over the command connection are:
 * LXt_NotConnected without a command connection (nothing is sent), LXt_BuildMsgFailed when
 * its body could not be built, LXt_DeviceFailed when the library or the camera refused or did
 * not answer in time (lastLibraryResult() tells which), LXt_ParseMsgFailed when an answer
 * could not be read. Such a request blocks the calling thread until the camera answers or the
 * request's wait ends (5 s; 10 s for the Wi-Fi signal); it never holds the device's lock
 * meanwhile.
 *
 * Threads: every method may be called from any thread; the object guards its own state.
 * lxzepl has no Qt signals. The few callbacks run where each method says: the transfer
 * progress functions on the thread that called the transfer; the disk format progress on a
 * libzepl thread (the command connection's receiving thread). Connection states and frames
 * arrive on libzepl's threads and are stored; callers read them (getConnectStatus,
 * getStreamStatus, readFrame, ZEPLStreamReader).
 */
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

#include "lxzepl/lxzepl_global.h"
#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"
#include "zepl_sdk.h"

class ZEPLDeviceImpl;

class LXZEPL_EXPORT ZEPLDevice {
public:
    // A device with default search-record values and no connection.
    ZEPLDevice();
    ~ZEPLDevice(); // does not disconnect: the owner disconnects first
    ZEPLDevice(const ZEPLDevice &) = delete;
    ZEPLDevice &operator=(const ZEPLDevice &) = delete;

    // ---- identity and login data (zepldevice.cpp); in memory, never wait for a camera ----
    // Stores the camera's search record; the first one also sets alias() to its address.
    void setUserData(const _tag_wqs_lan_search_userdata_s &record);
    // A copy of the stored search record.
    _tag_wqs_lan_search_userdata_s getUserData() const;
    // The address and port the next connect() and openStream() use.
    void setParam(const QString &ip, int port);
    // The login for the next connect; safe against other threads reading or writing it.
    void setLogin(const QString &user, const QString &password);
    // Copies of the stored login.
    QString loginUser() const;
    QString loginPassword() const;
    // Deprecated: unlocked references to the login, racing with every other thread that
    // reads or writes it. Kept for the ABI only; use setLogin, loginUser and loginPassword.
    [[deprecated("use setLogin, loginUser and loginPassword")]] QString &userName();
    [[deprecated("use setLogin, loginUser and loginPassword")]] QString &password();
    // The display name; a reference without a lock: use it from one thread only.
    QString &alias();
    // The search record's serial number.
    QString serialNumber() const;
    // False when the connect address is empty, "0.0.0.0" or "255.255.255.255".
    bool isConnectParaUsable() const;
    // True when the connect address differs from the search record's address.
    bool isNeedReconnect() const;
    // The command connection's state (zepl_types.h), as last reported by the library.
    ChannelStatus getConnectStatus() const;
    // DevUpgrading or DevImporting while a transfer runs, else DevIdle.
    DevStatus getDevStatus() const;
    // Setting DevIdle from another thread ends a running transfer at its next step.
    void setDevStatus(DevStatus status);
    // The search record's stream count and protocol set (bit 4: a command channel).
    int getStreamChannels() const;
    int getSupportedNetProtocol() const;
    // The camera's web page with the stored login, and one RTSP address per stream.
    QString getHttpUrl() const;
    QStringList getRtspUrls() const;

    // ---- command connection (zepldevice_connection.cpp) ----
    // Opens the command connection; an existing one is closed first, as disconnect() does.
    // Returns at once: LXt_Success when the library took the request (status
    // ChannelConnecting; the outcome arrives later as the connection's status, within about
    // timeout_ms), LXt_Failed when the camera has no command channel (ChannelUnsupported) or
    // the library refused (ChannelConnectFailed).
    LXt_Error connect(int timeout_ms);
    // Closes the command connection and forgets its handle at once (status ChannelClosed), so
    // that no later request can reach the closed connection; without a connection it changes
    // nothing. Does not wait for the camera.
    void disconnect();
    // Gives the live connection the stored login for its next login; LXt_Failed without a
    // connection or when the library refused.
    LXt_Error resetConnectParam();

    // ---- requests over the command connection (zepldevice_requests.cpp) ----
    // Each blocks until the camera's answer (results: see the top of this file).
    LXt_Error setVideoEncoder(const video_param_s &param);
    LXt_Error setAudioEncoder(const audio_param_s &param);
    LXt_Error setVideoOSD(const osd_param_s &param); // the title in GBK for firmware older than V01.09.45
    LXt_Error setQWT(const qwt_param_s &param);
    LXt_Error setLamp(const lamp_param_s &param);
    LXt_Error setVideoColor(const image_param_s &param);
    LXt_Error setDefaultUser(const account_s &param);
    LXt_Error setSystem(const system_param_s &param);
    // Sets the camera's clock to this computer's time.
    LXt_Error syncDeviceTime();
    // The camera drops its connections after answering.
    LXt_Error rebootDevice();
    LXt_Error resetDevice(int mode); // 0 the simple reset, any other value the full one
    LXt_Error clearCustomData();
    LXt_Error ptzControl(wqp_cmd_ptz_e command, int a, int b); // b: the preset of commands 16 to 18
    LXt_Error factoryTestMic();
    LXt_Error factoryTestSpeaker();
    LXt_Error factoryTestAlarmIn();
    LXt_Error factoryTestAlarmOut();
    LXt_Error factoryTestWifiSpeed();
    LXt_Error factoryTestMultiSensor();
    // value 0 and any other value select the test's two sub-codes.
    LXt_Error factoryTestIRCut(int value);
    LXt_Error factoryTestLamp(int value);
    // Fill data from the camera's answer; data is unchanged unless LXt_Success.
    LXt_Error getFactoryTestWifiSignal(DevWifiData &data);
    LXt_Error getFactoryTest4gSignal(Dev4gSignal &data);
    LXt_Error getStorageDiskInfo(StorageDisk &disk);
    // Starts the format; the result says whether the camera accepted it. The progress
    // function is stored (it replaces the previous one, also on failure) and is called with
    // each progress report on a libzepl thread (the command connection's receiving thread),
    // never on the caller's: it must not block, and must be safe to call from that thread.
    LXt_Error formatStorageDisk(std::function<void(int)> progress);

    // ---- requests over the LAN service (zepldevice_requests.cpp; no login needed) ----
    // Sent to the search record's address on the path its answer came on; block up to 5 s.
    // LXt_BuildMsgFailed, or LXt_DeviceFailed when refused or unanswered.
    LXt_Error lanSetNetwork(const QString &nvr_mac, const net_param_s &param);
    LXt_Error EnableFactoryTestMode(int mode);

    // ---- live streams (zepldevice_streams.cpp) ----
    // For reading a stream, ZEPLStreamReader (ZEPLStreamReader.h) does all of the below.
    // Opens a stream connection; a live one on the same channel is closed first. Returns at
    // once like connect(): LXt_Success (status ChannelConnecting, the stream's ring emptied),
    // LXt_InvalidParam for a channel other than MainStream and SubStream, LXt_Failed when the
    // library refused (ChannelConnectFailed). Every login of the stream, also after the
    // library reconnected it, starts with media off.
    LXt_Error openStream(StreamChannel channel, int timeout_ms);
    // Closes the stream connection and forgets its handle (status ChannelClosed).
    void closeStream(StreamChannel channel);
    // The stream connection's state; ChannelIdle for an invalid channel.
    ChannelStatus getStreamStatus(StreamChannel channel) const;
    // Switches the stream's video and audio on or off; frames fill the ring while on.
    // LXt_NotConnected without a stream connection, LXt_DeviceFailed when refused.
    LXt_Error enableMediaTransmit(StreamChannel channel, bool video, bool audio);
    // How long (10 s at first) media may stay away while switched on before the library
    // drops the stream (ChannelLost); LXt_NotConnected without a stream connection, else
    // LXt_Success.
    LXt_Error setMediaDataTimeout(StreamChannel channel, int timeout_ms);
    // Asks for a key frame on the stream, over the command connection (blocks up to 5 s):
    // LXt_NotConnected without one, LXt_InvalidParam, LXt_DeviceFailed.
    LXt_Error requestVideoIFrame(StreamChannel channel);
    // The stream's last codec report (zero before the first); LXt_InvalidParam for an
    // invalid channel.
    LXt_Error getCodecInfo(StreamChannel channel, _tag_venc_param_s &video, _tag_aenc_param_s &audio) const;
    // Takes the next whole frame, waiting up to wait_ms: its 48-byte header, then its data and
    // 0-7 padding bytes, into header, a buffer of capacity bytes. LXt_Timeout when none came;
    // LXt_InvalidParam for a null buffer or one smaller than the header; LXt_FrameTooLarge
    // when 48 + data + padding exceeds capacity: that frame is skipped with a warning and
    // only its header is written (data_length tells the room it needed);
    // LXt_StreamDataCorrupted (connected) or LXt_StreamOffline when the ring's data was bad.
    // One reading thread per stream at a time.
    LXt_Error readFrame(StreamChannel channel, _tag_wqp_frame_header *header, size_t capacity, int wait_ms);
    // Talk-back over the command connection: start, send audio (no answer), stop.
    LXt_Error startTalk();
    LXt_Error stopTalk();
    LXt_Error sendTalkData(const uint8_t *data, int length);

    // ---- files: checked once, then sent to any number of devices (zepldevice_files.cpp) ----
    // Checks a file and makes it the image every device sends; LXt_Failed on any fault.
    // Reads the whole file on the calling thread; not while transfers run.
    static LXt_Error checkFirmwareFile(const QString &path);
    static LXt_Error checkConfigFile(const QString &path);
    static LXt_Error checkCustomFile(const QString &path);
    // An empty second model matches any file; otherwise it must equal the file's model.
    bool isFirmwareFileModelMatched() const;
    bool isConfigFileModelMatched() const;
    bool isCustomFileModelMatched() const;
    // Runs the whole upgrade or import on the calling thread (minutes for a firmware
    // image), calling the progress function with every step on that same thread; one
    // transfer per device at a time (a second one returns LXt_Failed at once).
    // LXt_NotConnected without a command connection.
    // LXt_Success only when every step was accepted: for an upgrade the burn reached 100,
    // for an import the camera accepted both finishing steps. A failed upload or a refused
    // finish abandons the camera's session when the connection is still up.
    // Upgrade: the burn fails (step BurnFail) after three failed progress answers in a row,
    // when its progress has not moved for burnStallLimitMs(), or when the connection is
    // lost. Import: a refused or unanswered finish reports ImportVerifyFail.
    // abortTransfer() or setDevStatus(DevIdle) from another thread (or from the progress
    // function) ends it at its next step with LXt_Failed and no failure step.
    LXt_Error upgradeFimrware(std::function<void(UpgradeFirmwareStep, int)> progress);
    LXt_Error importConfigFile(std::function<void(int, ImportFileStep, int)> progress);
    LXt_Error importCustomFile(std::function<void(int, ImportFileStep, int)> progress);
    // Asks a running upgrade or import to end at its next step, abandoning the camera's
    // session; true when it will. False when no transfer runs, and false (changing nothing)
    // once the burn request is about to go out: a burn is never cut from the PC.
    // Thread-safe; returns at once.
    bool abortTransfer();
    // How long a burn may report the same progress before it counts as failed, process-wide;
    // 5 minutes by default, and values <= 0 restore the default. Read when a burn starts.
    static void setBurnStallLimitMs(int ms);
    static int burnStallLimitMs();

    // The libzepl result of the last request this thread made through any ZEPLDevice:
    // 100 done, 101-121 the library's own errors (103 not connected or offline, 108 no
    // answer in time, 109 send buffer full, 121 unknown handle), any other value the
    // camera's result code; 0 when this thread made none. A request refused before it
    // reached the library sets 0 (bad argument or body), or 103 without a command
    // connection. After a transfer returned LXt_Failed it holds the result of the step
    // that ended it, 108 when the burn stalled, 103 when the connection was lost between
    // steps, and 0 when an abort ended it.
    static int lastLibraryResult();

private:
    friend class ZEPLDeviceImpl; // lxzepl's sources reach the state with ZEPLDeviceImpl::of()
    ZEPLDeviceImpl *d_;
};
