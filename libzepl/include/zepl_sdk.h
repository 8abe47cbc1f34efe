/*
 * zepl_sdk.h - the exported interface of libzepl: result codes, callback records and the
 * ZEPL_* functions that speak the cameras' binary protocol (LAN search and LAN commands
 * over UDP, per-camera TCP connections).
 *
 * Every export returns one of the result codes below (or nothing). Any value outside the
 * library's own codes that a command export returns is the camera's own result code.
 */
#ifndef ZEPL_SDK_H
#define ZEPL_SDK_H

#include <stddef.h>
#include <stdint.h>

#if defined(ZEPL_BUILDING_LIBRARY)
#define ZEPL_API __attribute__((visibility("default")))
#else
#define ZEPL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ---- */
#define ZEPL_OK 100                 /* success (also the camera's success result) */
#define ZEPL_ERR_NOT_INITED 101     /* library or TCP client layer not started */
#define ZEPL_ERR_ALREADY_INITED 102 /* started twice */
#define ZEPL_ERR_PARAM 103          /* bad argument, invalid message, or not connected (also a handle whose connection has ended) */
#define ZEPL_ERR_NOT_RUNNING 104    /* LAN service not running */
#define ZEPL_ERR_RUNNING 105        /* LAN service already running */
#define ZEPL_ERR_SERVICE 106        /* LAN service could not start, or a search went out on no path */
#define ZEPL_ERR_SEND 107           /* a datagram was not sent whole, or an invalid LAN path or port */
#define ZEPL_ERR_NO_RESPONSE 108    /* no answer within the wait */
#define ZEPL_ERR_BUF_FULL 109       /* the connection's send buffer has no room */
#define ZEPL_ERR_NO_MEMORY 110      /* allocation or thread creation failed */
#define ZEPL_ERR_BUSY 112           /* the LAN sockets could not be locked */
#define ZEPL_ERR_HANDLE 121         /* a value that was never a connection handle of this library */

/* The path a LAN datagram takes; also the bits of the ability mask of ZEPL_StartLanService
 * (bit 0 broadcast, bit 1 multicast; bit 2 is accepted but enables nothing). */
typedef enum wqp_lan_srv_e {
    WQP_LAN_SRV_BROADCAST = 1,
    WQP_LAN_SRV_MULTICAST = 2
} wqp_lan_srv_e;

/* A live video frame as handed to the video callback; data points into the receive buffer
 * and is valid during the callback only. The attributes are the camera's, passed through. */
typedef struct wqp_video_frame_s {
    const uint8_t *data;
    uint32_t length;
    int32_t attr16[6];
    uint32_t attr32;
    uint64_t attr64;
} wqp_video_frame_s;

/* A live audio frame as handed to the audio callback; attr3 is the sample width code. */
typedef struct wqp_audio_frame_s {
    const uint8_t *data;
    uint32_t length;
    uint32_t attr1;
    uint32_t attr2;
    uint32_t attr3;
    uint32_t attr4;
    uint64_t attr64;
} wqp_audio_frame_s;

/* A connection handle: an opaque value, never a pointer to dereference. Each connect gives a
 * value never given before in the life of the process; once its connection has ended, calls
 * with it return 103 and send nothing. */
typedef void *ZEPL_HANDLE;

/* Connection statuses reported through the connect callback. */
typedef enum zepl_conn_status_e {
    ZEPL_CONN_CONNECTED = 1,   /* login accepted, connection usable */
    ZEPL_CONN_NO_CHANNEL = 2,  /* the camera serves no such channel */
    ZEPL_CONN_MAX_CONN = 3,    /* the camera has too many connections */
    ZEPL_CONN_AUTH_FAILED = 4, /* wrong credentials, unsupported auth type, or a camera that failed its proof */
    ZEPL_CONN_FAILED = 5,      /* TCP connect failed or timed out, login answer missing, malformed or unknown */
    ZEPL_CONN_CLOSED = 6,      /* closed on the caller's request */
    ZEPL_CONN_PEER_CLOSED = 7, /* the camera disconnected */
    ZEPL_CONN_LOST = 8,        /* receive error, keepalive or media data timeout */
    ZEPL_CONN_NO_RESOURCE = 9, /* no socket or thread here, or the camera is out of memory */
    ZEPL_CONN_UPGRADING = 10   /* the camera is being upgraded */
} zepl_conn_status_e;

/* PTZ commands of ZEPL_PtzControl. */
typedef enum wqp_cmd_ptz_e {
    WQP_PTZ_STOP = 0,
    WQP_PTZ_UP = 1,
    WQP_PTZ_DOWN = 2,
    WQP_PTZ_LEFT = 3,
    WQP_PTZ_RIGHT = 4,
    WQP_PTZ_FOCUS_FAR = 9,
    WQP_PTZ_FOCUS_NEAR = 10,
    WQP_PTZ_ZOOM_IN = 11,
    WQP_PTZ_ZOOM_OUT = 12,
    WQP_PTZ_AUTO_SCAN = 15,
    WQP_PTZ_PRESET_SET = 16,
    WQP_PTZ_PRESET_CALL = 17,
    WQP_PTZ_PRESET_DELETE = 18
} wqp_cmd_ptz_e;

/* Device callbacks. They run on the library's connection threads; user is the context value
 * given to the connection. */
typedef void (*zepl_connect_cb)(ZEPL_HANDLE handle, int status, uint64_t user);
typedef void (*zepl_video_cb)(ZEPL_HANDLE handle, const wqp_video_frame_s *frame, uint64_t user);
typedef void (*zepl_audio_cb)(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame, uint64_t user);
typedef void (*zepl_encode_cb)(ZEPL_HANDLE handle, const char *text, int length, uint64_t user);
typedef void (*zepl_notify_cb)(ZEPL_HANDLE handle, const uint8_t *payload, int length, uint64_t user);
typedef void (*zepl_disk_format_cb)(ZEPL_HANDLE handle, int value, uint64_t user);
typedef void (*zepl_event_cb)(ZEPL_HANDLE handle, int value, uint64_t user);

/* LAN callback: called on the LAN monitor thread for every valid search answer or LAN
 * announcement (message class 0x21). payload is NULL when length is 0. It must not call
 * ZEPL_StopLanService. */
typedef void (*zepl_lan_cb)(int path, const char *ip, int port, const uint8_t *payload, int length);

/* ---- log ---- */

/* Receives one finished log line of the library, "[level] [tag] [time] (file func:line)
 * message" with its newline; line is valid during the call only. It is called on whichever
 * thread logged (the caller's, or one of the library's own threads) while the library's log
 * lock is held, so lines of different threads never mix: it must not call into the library
 * and should return quickly. */
typedef void (*zepl_log_cb)(const char *line, size_t length, void *ctx);

/* Sends every later log line to sink, with ctx as its last argument; NULL restores the
 * default, which writes each line to standard error. A sink that does nothing silences the
 * library. May be called at any time from any thread, also before ZEPL_Init and after
 * ZEPL_Release; the sink stays in place until it is replaced. Returns nothing. */
ZEPL_API void ZEPL_SetLogSink(zepl_log_cb sink, void *ctx);

/* ---- start and stop ---- */

/* Starts the library. name may be NULL. connect_cb is required; any other callback may be
 * NULL and then never fires.
 * 100 started; 102 already running; 103 connect_cb NULL; 110 no memory. */
ZEPL_API int ZEPL_Init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s,
                       zepl_connect_cb connect_cb, zepl_video_cb video_cb, zepl_audio_cb audio_cb,
                       zepl_encode_cb encode_cb, zepl_notify_cb notify_cb,
                       zepl_disk_format_cb disk_format_cb, zepl_event_cb event_cb);

/* Refuses new calls (they return 101), wakes every call still waiting for an answer (it
 * returns 101), waits until no call is inside the library, then closes every connection and
 * waits for its threads and stops the LAN service. Returns only when none of the library's
 * threads or callers is left inside. Nothing when the library is not running. Must not be
 * called from a callback. */
ZEPL_API void ZEPL_Release(void);

/* Turns automatic reconnection after a failure or drop on or off; interval_s <= 0 means 30.
 * 100 stored; 101 library or TCP client not started. */
ZEPL_API int ZEPL_SetAutoReconnect(int flag, int interval_s);

/* ---- connections ----
 * A connection logs in to the camera's TCP port 8600 on its own receive thread; the outcome
 * and every later change come through connect_cb (a zepl_conn_status_e value). Data exports
 * below return 101 not started, 103 bad argument or not connected ("rua %p is offline"),
 * 109 send buffer full, 121 handle unknown, 108 no answer in time, 110 no memory, else the
 * camera's result code (100 = done). */

/* Opens a connection (port is accepted and not used). send/recv buffer sizes < 1 mean 1 MiB;
 * connect_timeout_ms < 1 means 5000. user must be 1 to 32 characters.
 * 100 with *handle set; 101; 103 bad address or user; 110 no memory or thread. */
ZEPL_API int ZEPL_Connect(int send_buf_size, int recv_buf_size, const char *ip, int port, int channel,
                          const char *user, const char *password, const uint8_t *user_data, int user_data_len,
                          uint64_t user_ctx, int connect_timeout_ms, ZEPL_HANDLE *handle);
/* Closes the connection; its receive thread reports ZEPL_CONN_CLOSED and ends. */
ZEPL_API void ZEPL_Disconnect(ZEPL_HANDLE handle);
/* New credentials for the next login, which follows at once after a failure.
 * 100; 103 user or password absent or empty; 121 not a running connection. */
ZEPL_API int ZEPL_ResetConnectParam(ZEPL_HANDLE handle, const char *user, const char *password);
/* How long a media connection may stay without media before it counts as lost. */
ZEPL_API void ZEPL_SetMediaDataTimeout(ZEPL_HANDLE handle, int ms);
/* Asks the camera for video and/or audio on a media connection. 100 or the queueing error. */
ZEPL_API int ZEPL_EnableMediaTransmit(ZEPL_HANDLE handle, int video, int audio);
/* Drops everything queued and not yet sent; a unit already partly on the wire is finished
 * first, so the camera never sees a unit cut short. */
ZEPL_API void ZEPL_ResetSendBuffer(ZEPL_HANDLE handle);
/* Queues raw bytes as a message without an answer (code 0x1900). */
ZEPL_API int ZEPL_SendMsg(ZEPL_HANDLE handle, const uint8_t *data, int length);
/* Queues talk-back audio (code 0x1700). 103 when data is absent or empty. */
ZEPL_API int ZEPL_SendTalkData(ZEPL_HANDLE handle, const uint8_t *data, int length);

/* ---- commands (each waits for the camera's answer; JSON payloads) ---- */
ZEPL_API int ZEPL_SetDeviceTime(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetSystem(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetVideoEncoder(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetAudioEncoder(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetVideoOSD(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetVideoColor(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetQWT(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetLamp(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetDefaultUser(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_SetGB28181(ZEPL_HANDLE handle, const char *payload, int length);
ZEPL_API int ZEPL_RebootDevice(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FormatStorageDisk(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_StartTalk(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_StopTalk(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestMic(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestSpeaker(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestAlarmIn(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestAlarmOut(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestWifiSpeed(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FactoryTestMultiSensor(ZEPL_HANDLE handle);
/* flag 0 and not 0 select the two sub-codes (simple / full reset; off / on). */
ZEPL_API int ZEPL_ResetDevice(ZEPL_HANDLE handle, int flag);
ZEPL_API int ZEPL_FactoryTestIRCut(ZEPL_HANDLE handle, int flag);
ZEPL_API int ZEPL_FactoryTestLamp(ZEPL_HANDLE handle, int flag);
ZEPL_API int ZEPL_RequestVideoIFrame(ZEPL_HANDLE handle, int value);
/* Answer texts: when the answer has a payload it is copied zero-terminated and cut to *size,
 * and *size is set to the full payload length (which may exceed the buffer). */
ZEPL_API int ZEPL_PtzControl(ZEPL_HANDLE handle, int cmd, int value, const uint8_t *payload, int length,
                             char *answer, int *size);
ZEPL_API int ZEPL_GetStorageDiskInfo(ZEPL_HANDLE handle, char *answer, int *size);
ZEPL_API int ZEPL_FactoryTestWifiSignal(ZEPL_HANDLE handle, char *answer, int *size);
ZEPL_API int ZEPL_FactoryTest4GSignal(ZEPL_HANDLE handle, char *answer, int *size);

/* ---- firmware upgrade and file import (one export per step; the caller keeps the order:
 * upgrade U1..U7, import I1..I5; on a failure after the first step the caller sends the
 * finishing step). Chunks wait for their answer; a chunk that does not fit the send buffer
 * returns 109 at once and may be offered again. ---- */
ZEPL_API int ZEPL_StartUpgrade(ZEPL_HANDLE handle, const uint8_t *descriptor, int length);
ZEPL_API int ZEPL_StartUploadUpgradeData(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_UploadUpgradeData(ZEPL_HANDLE handle, const uint8_t *chunk, int length);
ZEPL_API int ZEPL_FinishUploadUpgradeData(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_StartUpgradeProgram(ZEPL_HANDLE handle);
/* *progress is set to 0, then to the percent the camera reports (100 = finished). */
ZEPL_API int ZEPL_GetUpgradeProgramProgress(ZEPL_HANDLE handle, int *progress);
ZEPL_API int ZEPL_FinishUpgrade(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_StartImportFile(ZEPL_HANDLE handle, const uint8_t *descriptor, int length);
ZEPL_API int ZEPL_StartUploadFileData(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_UploadFileData(ZEPL_HANDLE handle, const uint8_t *chunk, int length);
ZEPL_API int ZEPL_FinishUploadFileData(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_FinishImportFile(ZEPL_HANDLE handle);
ZEPL_API int ZEPL_ClearCustomData(ZEPL_HANDLE handle);

/* ---- LAN service ---- */

/* Starts the LAN service: one broadcast and/or multicast socket on each usable adapter and
 * a monitor thread that hands search answers to lan_cb.
 * 100 started; 101 library not started; 103 ability has none of bits 0-2 or lan_cb NULL;
 * 105 already running; 106 neither bit 0 nor bit 1 set, or the service failed to start. */
ZEPL_API int ZEPL_StartLanService(int ability, zepl_lan_cb lan_cb);

/* Stops the LAN service and joins its monitor thread. Nothing when it is not running. */
ZEPL_API void ZEPL_StopLanService(void);

/* Sends one search (code 0x2000) on every adapter: broadcast to port 38600 and/or multicast
 * to port 38601, as the ability allows. Answers arrive later through lan_cb.
 * 100 sent on at least one path; 104 LAN service not running; 106 sent on no path. */
ZEPL_API int ZEPL_LanSearchOnce(void);

/* Sends a ready message on one path (1 broadcast, 2 multicast) to the given port on every
 * adapter. dest only takes part in the argument check.
 * 100 sent; 104 not running; 103 bad destination/port, message absent, empty or invalid;
 * 107 path not 1 or 2, port not positive, or the last send was short; 112 sockets busy;
 * 0 when the path has no socket on any adapter. */
ZEPL_API int ZEPL_SendLanMsg(int path, const char *dest, int port, const uint8_t *msg, int length);

/* LAN request/answer exchanges (wait 5000 ms). payload is the JSON body. The datagram goes to
 * the whole segment on the path; dest is the target camera's IPv4 address as text, and only
 * the answer that comes from that address, on the same path, with the request's code is
 * taken (other cameras' and forged answers are dropped and logged). They return the camera's
 * result code when it answered, else 104 not running, 103 payload absent or empty or longer
 * than 1023 bytes, or dest not an IPv4 address, 108 no answer, 110 no memory, or the send
 * error. */
ZEPL_API int ZEPL_LanSetNet(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_LanSetVideoOSD(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_LanSetSystem(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_EnableFactoryTestMode(int path, const char *dest, int value);

#ifdef __cplusplus
}
#endif

#endif /* ZEPL_SDK_H */
