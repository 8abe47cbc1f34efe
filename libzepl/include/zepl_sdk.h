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
#define ZEPL_ERR_PARAM 103          /* bad argument, invalid message, or not connected */
#define ZEPL_ERR_NOT_RUNNING 104    /* LAN service not running */
#define ZEPL_ERR_RUNNING 105        /* LAN service already running */
#define ZEPL_ERR_SERVICE 106        /* LAN service could not start, or a search went out on no path */
#define ZEPL_ERR_SEND 107           /* a datagram was not sent whole, or an invalid LAN path or port */
#define ZEPL_ERR_NO_RESPONSE 108    /* no answer within the wait */
#define ZEPL_ERR_BUF_FULL 109       /* the connection's send buffer has no room */
#define ZEPL_ERR_NO_MEMORY 110      /* allocation or thread creation failed */
#define ZEPL_ERR_BUSY 112           /* the LAN sockets could not be locked */
#define ZEPL_ERR_HANDLE 121         /* connection handle null or not among the active connections */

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

typedef void *ZEPL_HANDLE;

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

/* ---- start and stop ---- */

/* Starts the library. name may be NULL. connect_cb is required; any other callback may be
 * NULL and then never fires.
 * 100 started; 102 already running; 103 connect_cb NULL; 110 no memory. */
ZEPL_API int ZEPL_Init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s,
                       zepl_connect_cb connect_cb, zepl_video_cb video_cb, zepl_audio_cb audio_cb,
                       zepl_encode_cb encode_cb, zepl_notify_cb notify_cb,
                       zepl_disk_format_cb disk_format_cb, zepl_event_cb event_cb);

/* Stops the LAN service and every connection, frees every pending request. Nothing when
 * the library is not running. */
ZEPL_API void ZEPL_Release(void);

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

/* LAN request/answer exchanges (wait 5000 ms). payload is the JSON body. They return the
 * camera's result code when it answered, else 104 not running, 103 payload absent or empty
 * or longer than 1023 bytes, 108 no answer, 110 no memory, or the send error. */
ZEPL_API int ZEPL_LanSetNet(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_LanSetVideoOSD(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_LanSetSystem(int path, const char *dest, const char *payload, int length);
ZEPL_API int ZEPL_EnableFactoryTestMode(int path, const char *dest, int value);

#ifdef __cplusplus
}
#endif

#endif /* ZEPL_SDK_H */
