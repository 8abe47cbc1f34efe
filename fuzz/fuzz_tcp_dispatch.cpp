// Feeds arbitrary data units to the dispatcher of a connection, as the receive thread would
// after reading a body: message check, media frame headers, encoder reports, notifications,
// events and answers stored in pending requests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "log.h"
#include "zepl_pending.h"
#include "zepl_sdk.h"
#include "zepl_sdk_state.h"

namespace {

volatile unsigned g_sink;

void quiet(const char *, size_t, void *) {}
void touch(const uint8_t *p, uint32_t n)
{
    unsigned sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += p[i];
    g_sink = sum;
}
void on_connect(ZEPL_HANDLE, int, uint64_t) {}
void on_video(ZEPL_HANDLE, const wqp_video_frame_s *f, uint64_t) { touch(f->data, f->length); }
void on_audio(ZEPL_HANDLE, const wqp_audio_frame_s *f, uint64_t) { touch(f->data, f->length); }
void on_encode(ZEPL_HANDLE, const char *t, int n, uint64_t) { touch(reinterpret_cast<const uint8_t *>(t), (uint32_t)n); }
void on_notify(ZEPL_HANDLE, const uint8_t *p, int n, uint64_t) { touch(p, (uint32_t)n); }
void on_value(ZEPL_HANDLE, int v, uint64_t) { g_sink = (unsigned)v; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zepl_log_set_sink(quiet, nullptr);
    ZEPL_Init(nullptr, 0, 0, 30, on_connect, on_video, on_audio, on_encode, on_notify, on_value, on_value);
    for (int i = 0; i < 4; ++i)
        zepl_pending_create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The receive buffer holds the body and one more byte for the terminating zero.
    std::vector<uint8_t> body(data, data + size);
    body.push_back(0);
    _func_recv_data_callback(reinterpret_cast<ZEPL_HANDLE>(0x1), body.data(), (int)size, 0);
    return 0;
}
