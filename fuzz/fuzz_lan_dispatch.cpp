// Feeds arbitrary datagrams to the LAN dispatcher, as the monitor thread would: the message
// check, the hand-over of class 0x21 payloads and the storing of answers in pending requests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "log.h"
#include "wire.h"
#include "zepl_pending.h"
#include "zepl_sdk.h"
#include "zepl_sdk_state.h"

namespace {

volatile unsigned g_sink;

void quiet(const char *, size_t, void *) {}

void on_lan(int path, const char *ip, int port, const uint8_t *payload, int length)
{
    // Touch every byte handed over so that a wrong length shows up as an out-of-bounds read.
    unsigned sum = (unsigned)path + (unsigned)port + (unsigned)strlen(ip);
    for (int i = 0; i < length; ++i)
        sum += payload[i];
    g_sink = sum;
}

void on_connect(ZEPL_HANDLE, int, uint64_t) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("ZEPL_LAN_INTERFACES", "", 1); // no adapter: nothing is ever sent
    zepl_log_set_sink(quiet, nullptr);
    ZEPL_Init(nullptr, 4, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ZEPL_StartLanService(3, on_lan);
    // A few waiting requests, so that answers with small tokens are stored.
    for (int i = 0; i < 4; ++i)
        zepl_pending_create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The monitor takes in at most 1064 bytes and puts a zero byte after them.
    size_t n = size > WQP_LAN_RECV_SIZE ? WQP_LAN_RECV_SIZE : size;
    std::vector<uint8_t> datagram(data, data + n);
    datagram.push_back(0);
    _func_broadcast_data_callback(1 + (int)(n & 1), "192.0.2.1", 38600, datagram.data(), (int)n);
    return 0;
}
