// Feeds arbitrary datagrams to the LAN dispatcher, as the monitor thread would: the message
// check, the hand-over of class 0x21 payloads and the storing of answers in pending requests.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "log.h"
#include "wire.h"
#include "zepl_lan_match.h"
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
    // A few open LAN exchanges with the sender below as their camera, so that answers with
    // their (random) tokens, path and code are stored; the comparisons guide the fuzzer there.
    struct in_addr camera = {};
    inet_pton(AF_INET, "192.0.2.1", &camera);
    for (int i = 0; i < 4; ++i) {
        zepl_pending_req_s *req = zepl_pending_create();
        if (req)
            zepl_lan_match_add(zepl_pending_token(req), 1 + (i & 1), camera.s_addr, 0x3480);
    }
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
