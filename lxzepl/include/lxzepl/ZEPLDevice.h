/*
 * ZEPLDevice.h - one camera: its search record and login data, the command connection, every
 * settings, control and factory-test request, the two live streams, and firmware upgrade and
 * file import. Every method returns an LXt_Error (0 = done) or a plain value; none throws.
 * Methods may be called from any thread; callbacks (progress functions) run on the calling
 * thread of the transfer or on the library's threads (disk format progress).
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
    ZEPLDevice();
    ~ZEPLDevice(); // does not disconnect: the owner disconnects first
    ZEPLDevice(const ZEPLDevice &) = delete;
    ZEPLDevice &operator=(const ZEPLDevice &) = delete;

    // ---- identity and login data ----
    void setUserData(const _tag_wqs_lan_search_userdata_s &record);
    _tag_wqs_lan_search_userdata_s getUserData() const;
    void setParam(const QString &ip, int port);
    // The login for the next connect; safe against other threads reading or writing it.
    void setLogin(const QString &user, const QString &password);
    QString loginUser() const;
    QString loginPassword() const;
    // Deprecated: unlocked references to the login, racing with every other thread that
    // reads or writes it. Kept for the ABI only; use setLogin, loginUser and loginPassword.
    [[deprecated("use setLogin, loginUser and loginPassword")]] QString &userName();
    [[deprecated("use setLogin, loginUser and loginPassword")]] QString &password();
    QString &alias();
    QString serialNumber() const;
    bool isConnectParaUsable() const;
    bool isNeedReconnect() const;
    ChannelStatus getConnectStatus() const;
    DevStatus getDevStatus() const;
    void setDevStatus(DevStatus status);
    int getStreamChannels() const;
    int getSupportedNetProtocol() const;
    QString getHttpUrl() const;
    QStringList getRtspUrls() const;

    // ---- command connection ----
    // Opens the command connection; an existing one is closed first, as disconnect() does.
    LXt_Error connect(int timeout_ms);
    // Closes the command connection and forgets its handle at once (status 6, closed on
    // request), so that no later request can reach the closed connection; without a
    // connection it changes nothing.
    void disconnect();
    LXt_Error resetConnectParam();

    // ---- requests over the command connection ----
    LXt_Error setVideoEncoder(const video_param_s &param);
    LXt_Error setAudioEncoder(const audio_param_s &param);
    LXt_Error setVideoOSD(const osd_param_s &param);
    LXt_Error setQWT(const qwt_param_s &param);
    LXt_Error setLamp(const lamp_param_s &param);
    LXt_Error setVideoColor(const image_param_s &param);
    LXt_Error setDefaultUser(const account_s &param);
    LXt_Error setSystem(const system_param_s &param);
    LXt_Error syncDeviceTime();
    LXt_Error rebootDevice();
    LXt_Error resetDevice(int mode);
    LXt_Error clearCustomData();
    LXt_Error ptzControl(wqp_cmd_ptz_e command, int a, int b);
    LXt_Error factoryTestMic();
    LXt_Error factoryTestSpeaker();
    LXt_Error factoryTestAlarmIn();
    LXt_Error factoryTestAlarmOut();
    LXt_Error factoryTestWifiSpeed();
    LXt_Error factoryTestMultiSensor();
    LXt_Error factoryTestIRCut(int value);
    LXt_Error factoryTestLamp(int value);
    LXt_Error getFactoryTestWifiSignal(DevWifiData &data);
    LXt_Error getFactoryTest4gSignal(Dev4gSignal &data);
    LXt_Error getStorageDiskInfo(StorageDisk &disk);
    LXt_Error formatStorageDisk(std::function<void(int)> progress);

    // ---- requests over the LAN service (no login needed) ----
    LXt_Error lanSetNetwork(const QString &nvr_mac, const net_param_s &param);
    LXt_Error EnableFactoryTestMode(int mode);

    // ---- live streams ----
    // Opens a stream connection; a live one on the same channel is closed first.
    LXt_Error openStream(StreamChannel channel, int timeout_ms);
    // Closes the stream connection and forgets its handle (status 6).
    void closeStream(StreamChannel channel);
    ChannelStatus getStreamStatus(StreamChannel channel) const;
    LXt_Error enableMediaTransmit(StreamChannel channel, bool video, bool audio);
    LXt_Error setMediaDataTimeout(StreamChannel channel, int timeout_ms);
    LXt_Error requestVideoIFrame(StreamChannel channel);
    LXt_Error getCodecInfo(StreamChannel channel, _tag_venc_param_s &video, _tag_aenc_param_s &audio) const;
    // Takes the next whole frame, waiting up to wait_ms: its 48-byte header, then its data and
    // 0-7 padding bytes, into header, a buffer of capacity bytes. LXt_Timeout when none came;
    // LXt_InvalidParam for a null buffer or one smaller than the header; LXt_FrameTooLarge
    // when 48 + data + padding exceeds capacity: that frame is skipped with a warning and
    // only its header is written (data_length tells the room it needed).
    LXt_Error readFrame(StreamChannel channel, _tag_wqp_frame_header *header, size_t capacity, int wait_ms);
    LXt_Error startTalk();
    LXt_Error stopTalk();
    LXt_Error sendTalkData(const uint8_t *data, int length);

    // ---- files: checked once, then sent to any number of devices ----
    // Checks a file and makes it the image every device sends; LXt_Failed on any fault.
    static LXt_Error checkFirmwareFile(const QString &path);
    static LXt_Error checkConfigFile(const QString &path);
    static LXt_Error checkCustomFile(const QString &path);
    // An empty second model matches any file; otherwise it must equal the file's model.
    bool isFirmwareFileModelMatched() const;
    bool isConfigFileModelMatched() const;
    bool isCustomFileModelMatched() const;
    // Runs the whole upgrade or import on the calling thread, reporting every step; one
    // transfer per device at a time (a second one returns LXt_Failed at once).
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
    // Thread-safe.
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

    ZEPLDeviceImpl *impl() const { return d_; }

private:
    ZEPLDeviceImpl *d_;
};
