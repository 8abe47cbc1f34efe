// Which LAN answers the library takes. Searches against camsim cameras that answer by
// broadcast (which Linux never hands to a socket bound to a unicast address) and by unicast,
// on the PC's subnet and on another one; LAN exchanges with one named camera while other
// cameras answer the same segment-wide datagram and forgers answer with the request's token
// from another address, on the other path or with another code.
#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "lan_fixture.h"
#include "zepl_msg.h"

namespace {

const char *const kPcIp = "192.168.50.10";
const char *const kTarget = "192.168.50.101";

std::vector<netlab::Link> one_link(const netlab::ScenarioBuilder &cams)
{
    return {{"pc0", {std::string(kPcIp) + "/24"}, "cam0", cams.cidrs()}};
}

netlab::CameraSpec camera(const char *serial, const char *ip, const std::string &extra)
{
    static int n = 0;
    char mac[18];
    snprintf(mac, sizeof mac, "00:1A:2B:00:01:%02X", ++n & 0xFF);
    return {serial, mac, ip, extra};
}

class LanBroadcastAnswers : public LanFixture, public ::testing::WithParamInterface<int> {};

// Every camera is listed once per path it was searched on, whichever way it answered.
TEST_P(LanBroadcastAnswers, EveryCameraFoundOncePerPath)
{
    const int ability = GetParam();
    const std::string bcast = R"("lan_answer_broadcast": true)";
    netlab::ScenarioBuilder cams;
    cams.camera(camera("BC-LOCAL-1", "192.168.50.101", bcast))
        .camera(camera("BC-LOCAL-2", "192.168.50.102", bcast))
        .camera(camera("BC-OTHER-1", "10.20.0.101", bcast))
        .camera(camera("BC-OTHER-2", "10.20.0.102", bcast))
        .camera(camera("UC-LOCAL", "192.168.50.103", ""))
        .camera(camera("UC-OTHER", "10.20.0.103", ""));
    start(one_link(cams), cams.json(), ability, "pc0", ability == 3 ? 2 : 1);
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    const size_t paths = ability == 3 ? 2 : 1;
    AnswerStore::get().wait_for(cams.cameras().size() * paths, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a duplicate would land by now
    std::map<std::pair<std::string, int>, int> seen;
    std::map<std::string, std::string> sender;
    for (const auto &a : AnswerStore::get().answers()) {
        std::string serial = json_text(a.payload, "SerialNo");
        seen[{serial, a.path}]++;
        sender[serial] = a.ip;
    }
    for (const auto &c : cams.cameras()) {
        for (int path = 1; path <= 2; ++path) {
            int expect = (ability & path) ? 1 : 0;
            EXPECT_EQ((seen[{c.serial, path}]), expect) << c.serial << " on path " << path;
        }
        EXPECT_EQ(sender[c.serial], c.ip);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LanBroadcastAnswers, ::testing::Values(1, 2, 3));

// One exchange case: the scenario around the target camera, which answers 105 after 300 ms.
struct ExchangeCase {
    const char *name;
    const char *target_extra; // more keys of the target camera
    const char *other_extra;  // keys of a second camera at .102, or null for none
    bool drop_logged;         // an answer with the request's token was refused
};

class LanExchangeAnswers : public LanFixture, public ::testing::WithParamInterface<ExchangeCase> {};

// Whatever else arrives with the request's token, the export returns the target's own result.
TEST_P(LanExchangeAnswers, OnlyTheTargetsAnswerOnThePathWithTheCodeCounts)
{
    const ExchangeCase &c = GetParam();
    const std::string refuse =
        R"("lan_results": {"0x3480": 105, "0x3487": 105, "0x4CFE": 105}, "answer_delay_ms": [300, 300])";
    netlab::ScenarioBuilder cams;
    cams.camera(camera("TARGET", kTarget, refuse + (c.target_extra[0] ? ", " : "") + c.target_extra));
    if (c.other_extra)
        cams.camera(camera("OTHER", "192.168.50.102", c.other_extra));
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    // camsim learns the PC's socket of each path from a search on both.
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    AnswerStore::get().wait_for(cams.cameras().size() * 2, 3000);

    EXPECT_EQ(ZEPL_LanSetSystem(1, kTarget, "{\"a\":1}", 7), 105);
    EXPECT_EQ(ZEPL_LanSetVideoOSD(2, kTarget, "{\"b\":2}", 7), 105);
    EXPECT_EQ(ZEPL_EnableFactoryTestMode(1, kTarget, 1), 105);
    EXPECT_EQ(ZEPL_EnableFactoryTestMode(2, kTarget, 1), 105);
    EXPECT_EQ(log_->contains("drop answer"), c.drop_logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanExchangeAnswers,
    ::testing::Values(
        // Factory test mode goes to the whole segment: every camera answers it.
        ExchangeCase{"OtherCameraAnswersFirst", "", R"("answer_delay_ms": [0, 0])", true},
        ExchangeCase{"ForgerOnAnotherAddress", "", R"("lan_forge": {}, "lan_drop": ["0x3480", "0x3487", "0x4CFE"])",
                     true},
        ExchangeCase{"ForgedCodeFromTheTarget", R"("lan_forge": {"code": "0x3481"})", nullptr, true},
        ExchangeCase{"ForgedOnTheOtherPath", R"("lan_forge": {"path": "other"})", nullptr, true},
        ExchangeCase{"TargetAnswersByBroadcast", R"("lan_answer_broadcast": true)", nullptr, false}),
    [](const ::testing::TestParamInfo<ExchangeCase> &i) { return std::string(i.param.name); });

// A search round of many cameras arrives as one burst: the sockets' receive buffers hold a
// whole round and every wake-up of the monitor takes all that waits, so none is lost even
// when the monitor falls behind the sender.
TEST_F(LanFixture, BurstOfAnswersIsReceivedWhole)
{
    const int burst = 1500;
    start({{"pc0", {std::string(kPcIp) + "/24"}, "cam0", {"192.168.50.101/24"}}}, "", 1, "pc0", 1);
    int port = socket_port(kPcIp, 1);
    ASSERT_GT(port, 0);
    std::vector<uint8_t> m(40 + 660, 'a'); // the size of a typical search answer
    zepl_msg_build(m.data(), m.size(), 0x2100, 0, 0, m.data() + 40, 660);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, kPcIp, &to.sin_addr);
    int sent = 0;
    for (int i = 0; i < burst; ++i)
        sent += sendto(s, m.data(), m.size(), 0, (sockaddr *)&to, sizeof to) == (ssize_t)m.size();
    close(s);
    ASSERT_EQ(sent, burst);
    EXPECT_EQ(AnswerStore::get().wait_for(burst, 10000).size(), (size_t)burst);
    EXPECT_FALSE(log_->contains("receive buffer capped")) << "the tests run with the right to set it";
}

// The datagram of factory test mode stays as it was: code 0x4CFE, the value as param, no
// payload, to the whole segment (cameras may rely on it).
TEST_F(LanFixture, FactoryTestModeDatagramIsUnchanged)
{
    netlab::ScenarioBuilder cams;
    cams.camera(camera("TARGET", kTarget, ""));
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    EXPECT_EQ(ZEPL_EnableFactoryTestMode(1, kTarget, 7), ZEPL_OK);
    int requests = 0;
    testsupport::pollUntil([&] {
        auto events = camsim_->events();
        for (cJSON *e : events) {
            const cJSON *code = cJSON_GetObjectItem(e, "code");
            if (std::string(cJSON_GetObjectItem(e, "event")->valuestring) != "request" || !cJSON_IsNumber(code) ||
                code->valueint != 0x4CFE)
                continue;
            ++requests;
            EXPECT_EQ(cJSON_GetObjectItem(e, "param")->valueint, 7);
            EXPECT_EQ(cJSON_GetObjectItem(e, "length")->valueint, 0);
            EXPECT_STREQ(cJSON_GetObjectItem(e, "path")->valuestring, "broadcast");
        }
        netlab::CamsimProcess::free_events(events);
        return requests != 0;
    }, 2000);
    EXPECT_EQ(requests, 1);
}

} // namespace
