// LAN search and LAN exchanges between libzepl (pc namespace) and camsim (cams namespace):
// searches over broadcast and multicast, cameras on another subnet, the receive limits of the
// monitor, and request/answer exchanges matched by token.
#include <arpa/inet.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "lan_fixture.h"
#include "zepl_msg.h"

namespace {

// The pc-side address on the single link. Raw datagrams in LanReceive are sent to the library
// socket bound to it.
const char *const kPcIp = "192.168.50.10";

// One veth pair: pc0 holds the pc's /24, and cam0 holds every camera's address, including those on
// other subnets.
std::vector<netlab::Link> one_link(const netlab::ScenarioBuilder &cams)
{
    return {{"pc0", {std::string(kPcIp) + "/24"}, "cam0", cams.cidrs()}};
}

// Twelve cameras: six on the pc's subnet, six on another one.
netlab::ScenarioBuilder twelve_cameras(const std::string &extra = "")
{
    // Six cameras from host 101 on each of two subnets. The extra keys are given to every camera.
    netlab::ScenarioBuilder b;
    b.subnet("192.168.50", 101, 6, extra).subnet("10.20.0", 101, 6, extra);
    return b;
}

// Counts camsim request events with code 0x2000 on the given path name. Each field's type is
// checked before it is read, because events of other kinds may lack these fields. The events are
// freed before returning.
int lan_search_requests(netlab::CamsimProcess &camsim, const char *path)
{
    auto events = camsim.events();
    int n = 0;
    for (cJSON *e : events) {
        const cJSON *code = cJSON_GetObjectItem(e, "code");
        const cJSON *p = cJSON_GetObjectItem(e, "path");
        const cJSON *event = cJSON_GetObjectItem(e, "event");
        if (cJSON_IsString(event) && std::string(event->valuestring) == "request" && cJSON_IsNumber(code) &&
            code->valueint == 0x2000 && cJSON_IsString(p) && std::string(p->valuestring) == path)
            ++n;
    }
    netlab::CamsimProcess::free_events(events);
    return n;
}

class LanSearch : public LanFixture {};

// With both paths enabled, 12 cameras give 24 answers, and each serial must appear on paths 1 and
// 2. Exactly one request per path shows one search round sends a single datagram on each.
TEST_F(LanSearch, FindsEveryCameraOnBothPathsAlsoOnAnotherSubnet)
{
    auto cams = twelve_cameras();
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    auto answers = AnswerStore::get().wait_for(24, 5000);

    std::map<std::string, std::set<int>> paths;
    std::map<std::string, std::string> sender;
    for (const auto &a : answers) {
        std::string serial = json_text(a.payload, "SerialNo");
        paths[serial].insert(a.path);
        sender[serial] = a.ip;
    }
    ASSERT_EQ(paths.size(), 12u);
    for (const auto &c : cams.cameras()) {
        EXPECT_EQ(paths[c.serial], (std::set<int>{1, 2})) << c.serial;
        EXPECT_EQ(sender[c.serial], c.ip) << "the answer comes from the camera's own address";
    }
    EXPECT_EQ(lan_search_requests(*camsim_, "broadcast"), 1);
    EXPECT_EQ(lan_search_requests(*camsim_, "multicast"), 1);
}

// With wait_for_sockets_ cleared, the search is issued without first waiting for the socket logs,
// yet all 24 answers must still arrive.
TEST_F(LanSearch, SearchRightAfterStartGoesOut)
{
    auto cams = twelve_cameras();
    wait_for_sockets_ = false;
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    EXPECT_EQ(AnswerStore::get().wait_for(24, 5000).size(), 24u);
}

class LanAbility : public LanFixture, public ::testing::WithParamInterface<int> {};

// Each path number equals its ability bit. After the first 12 answers, the sleep and re-read catch
// any extra answer that would have come on the disabled path.
TEST_P(LanAbility, SearchUsesOnlyTheEnabledPaths)
{
    int ability = GetParam();
    auto cams = twelve_cameras();
    start(one_link(cams), cams.json(), ability, "pc0", 1);
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    auto answers = AnswerStore::get().wait_for(12, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no answers on the other path either
    answers = AnswerStore::get().answers();
    EXPECT_EQ(answers.size(), 12u);
    for (const auto &a : answers)
        EXPECT_EQ(a.path, ability);
    EXPECT_EQ(lan_search_requests(*camsim_, "broadcast"), ability == 1 ? 1 : 0);
    EXPECT_EQ(lan_search_requests(*camsim_, "multicast"), ability == 2 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Masks, LanAbility, ::testing::Values(1, 2));

// Sends raw datagrams to the library's broadcast socket from inside the pc namespace.
class LanReceive : public LanFixture {
protected:
    // An ASSERT inside this void helper ends only the helper. The calling test continues, with the
    // failure recorded.
    void send_raw(const std::vector<uint8_t> &bytes)
    {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons((uint16_t)socket_port(kPcIp, 1));
        inet_pton(AF_INET, kPcIp, &to.sin_addr);
        ASSERT_EQ(sendto(s, bytes.data(), bytes.size(), 0, (sockaddr *)&to, sizeof to), (ssize_t)bytes.size());
        close(s);
    }
    // The payload is filled with 'p' in place, and the header is built over it. The two flag bytes
    // are then overwritten low byte first, 0xFFE8 by default, so a test can plant a bad flag.
    static std::vector<uint8_t> message(uint16_t code, uint64_t token, size_t payload, uint16_t flag = 0xFFE8)
    {
        std::vector<uint8_t> m(40 + payload, 'p');
        zepl_msg_build(m.data(), m.size(), code, 0, token, m.data() + 40, (int)payload);
        m[0] = flag & 0xFF;
        m[1] = flag >> 8;
        return m;
    }
};

// The invalid datagrams go first, so the two valid ones sent last are the only answers collected,
// in the order sent.
TEST_F(LanReceive, DatagramLimitsAndInvalidMessages)
{
    start({{"pc0", {std::string(kPcIp) + "/24"}, "cam0", {"192.168.50.101/24"}}}, "", 1, "pc0", 1);
    ASSERT_GT(socket_port(kPcIp, 1), 0);

    // 39 bytes is one short of the 40-byte header.
    send_raw(std::vector<uint8_t>(39, 0));
    EXPECT_TRUE(log_->wait_for("recv failed with 39", 2000));

    send_raw(message(0x2100, 0, 10, 0x1234));
    EXPECT_TRUE(log_->wait_for("invalid msg flag 1234", 2000));
    // 1065 bytes: only 1064 are taken in, so the length no longer matches.
    send_raw(message(0x2100, 0, 1025));
    // The three figures are the header size, the declared payload of 1025, and the 1064 bytes
    // actually taken in.
    EXPECT_TRUE(log_->wait_for("invalid msg length 40, 1025, 1064", 2000));
    send_raw(message(0x3480, 0x77, 0));
    // Code 0x3480 with a non-zero token that no pending request owns is logged as an unmatched
    // answer.
    EXPECT_TRUE(log_->wait_for("found no userdata 0x77", 2000));
    send_raw(message(0x3480, 0, 0)); // token 0: dropped without a word

    send_raw(message(0x2100, 0, 1024)); // 1064 bytes, delivered whole
    send_raw(message(0x21FF, 0, 0));    // header only: the callback gets no payload
    auto answers = AnswerStore::get().wait_for(2, 2000);
    ASSERT_EQ(answers.size(), 2u) << "only the two valid class 0x21 messages reach the callback";
    EXPECT_EQ(answers[0].payload, std::string(1024, 'p'));
    EXPECT_EQ(answers[0].path, 1);
    // The callback reports the sender's address, which here is the pc's own, since the raw
    // datagrams are sent from inside the pc namespace.
    EXPECT_EQ(answers[0].ip, kPcIp);
    EXPECT_EQ(answers[1].payload, "");
}

class LanExchange : public LanFixture {
protected:
    // Matching events are deep-copied with cJSON_Duplicate so they outlive free_events. The caller
    // must free the returned copies with free_events.
    std::vector<cJSON *> answer_events(uint16_t code)
    {
        auto events = camsim_->events();
        std::vector<cJSON *> out;
        for (cJSON *e : events) {
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            const cJSON *c = cJSON_GetObjectItem(e, "code");
            if (cJSON_IsString(ev) && std::string(ev->valuestring) == "answer" && c->valueint == code)
                out.push_back(cJSON_Duplicate(e, 1));
        }
        netlab::CamsimProcess::free_events(events);
        return out;
    }
};

// Index 8 is the third camera on 10.20.0, so it sits off the pc's subnet. The body gives it the
// static address 10.20.0.200.
TEST_F(LanExchange, SetNetReachesOnlyTheNamedCameraWhichReportsTheNewAddress)
{
    auto cams = twelve_cameras();
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    const auto &target = cams.cameras()[8]; // on the other subnet
    std::string body = std::string(R"({"NvrMac":"","MAC":")") + target.mac +
                       R"(","SerialNo":")" + target.serial +
                       R"(","DHCP":false,"Address":"10.20.0.200","Submask":"255.255.255.0","GateWay":"10.20.0.1","DNS":"10.20.0.1","LockDefault":false})";
    EXPECT_EQ(ZEPL_LanSetNet(1, target.ip.c_str(), body.c_str(), (int)body.size()), ZEPL_OK);

    // camsim logs an answer just after sending it: give the line a moment to land.
    std::vector<cJSON *> answers;
    // Each poll frees the previous round's copies before fetching again. On the first round the
    // vector is empty.
    testsupport::pollUntil(
        [&] {
            netlab::CamsimProcess::free_events(answers);
            answers = answer_events(0x2200);
            return !answers.empty();
        },
        2000);
    // Only the named camera may answer the 0x2200 request. Its request must carry the exact body
    // and a non-zero token, and it goes out by broadcast even across subnets.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_STREQ(cJSON_GetObjectItem(answers[0], "camera")->valuestring, target.serial.c_str());
    netlab::CamsimProcess::free_events(answers);
    auto events = camsim_->events();
    bool seen = false;
    for (cJSON *e : events) {
        const cJSON *c = cJSON_GetObjectItem(e, "code");
        const cJSON *ev = cJSON_GetObjectItem(e, "event");
        if (c && c->valueint == 0x2200 && std::string(ev->valuestring) == "request") {
            seen = true;
            EXPECT_STREQ(cJSON_GetObjectItem(e, "payload")->valuestring, body.c_str());
            EXPECT_STRNE(cJSON_GetObjectItem(e, "token")->valuestring, "0000000000000000");
            EXPECT_STREQ(cJSON_GetObjectItem(e, "path")->valuestring, "broadcast");
        }
    }
    netlab::CamsimProcess::free_events(events);
    EXPECT_TRUE(seen);

    // A fresh search must show the target reporting its new address.
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    bool reported = false;
    for (const auto &a : AnswerStore::get().wait_for(24, 5000))
        if (json_text(a.payload, "SerialNo") == target.serial)
            reported = json_text(a.payload, "Address") == "10.20.0.200";
    EXPECT_TRUE(reported);
}

// Every camera answers 0x3480 with 105 after a delay of 0-200 ms. Twelve threads run three
// exchanges on each of the cameras at indices 0, 3, 6 and 9. The ip pointers stay valid because
// cams outlives the joins.
TEST_F(LanExchange, ConcurrentExchangesGetTheirOwnAnswers)
{
    auto cams = twelve_cameras(R"("lan_results": {"0x3480": 105}, "answer_delay_ms": [0, 200])");
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    std::vector<std::thread> threads;
    std::vector<int> system_results(4), osd_results(4), factory_results(4);
    for (int i = 0; i < 4; ++i) {
        const char *ip = cams.cameras()[(size_t)i * 3].ip.c_str();
        threads.emplace_back([&, i, ip] { system_results[i] = ZEPL_LanSetSystem(1, ip, "{\"a\":1}", 7); });
        threads.emplace_back([&, i, ip] { osd_results[i] = ZEPL_LanSetVideoOSD(2, ip, "{\"b\":2}", 7); });
        threads.emplace_back([&, i, ip] { factory_results[i] = ZEPL_EnableFactoryTestMode(2, ip, 1); });
    }
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(system_results[i], 105) << "the camera's own result code is passed through";
        // Only 0x3480 has a result set, so the OSD and factory exchanges return ZEPL_OK.
        EXPECT_EQ(osd_results[i], ZEPL_OK);
        EXPECT_EQ(factory_results[i], ZEPL_OK);
    }
    EXPECT_TRUE(log_->contains("msg 3480 recv response 105"));
    // Every camera answers a segment-wide command; only the named camera's answer is taken.
    EXPECT_TRUE(log_->wait_for("drop answer", 2000));
}

// Camera .101 answers only after 5600 ms, while camera .102 drops 0x3480 entirely. The exchange
// returns ZEPL_ERR_NO_RESPONSE, and the late answer then finds no pending request.
TEST_F(LanExchange, MissingAnswerGives108AndALateOneFindsNoRequest)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, R"("answer_delay_ms": [5600, 5600])")
        .subnet("192.168.50", 102, 1, R"("lan_drop": ["0x3480"])");
    start(one_link(cams), cams.json(), 3, "pc0", 2);
    EXPECT_EQ(ZEPL_LanSetSystem(1, "192.168.50.101", "{}", 2), ZEPL_ERR_NO_RESPONSE);
    EXPECT_TRUE(log_->contains("msg 3480 recv no response"));
    EXPECT_TRUE(log_->wait_for("found no userdata", 3000)) << "the late answer is dropped";
}

// A socket bound to one address sends limited broadcast and multicast out of that address's
// interface only: each cams-side interface sees only its own pc address as the sender.
TEST_F(LanSearch, EachAdapterSendsOutOfItsOwnInterface)
{
    // Two links, each with its own pc address, and four sockets are awaited. The listeners are
    // created inside the cams namespace.
    start({{"pc0", {"192.168.50.10/24"}, "cam0", {"192.168.50.101/24"}},
           {"pc1", {"192.168.60.10/24"}, "cam1", {"192.168.60.101/24"}}},
          "", 3, "pc0,pc1", 4);
    ASSERT_TRUE(lab_->enter(netlab::Side::Cams)) << lab_->error();
    // SO_BINDTODEVICE limits each listener to one cams-side interface. Port 38601 also joins the
    // multicast group on that interface's address. The 300 ms receive timeout ends the read loop.
    auto listen_on = [](const char *dev, int port, const char *local) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(s, SOL_SOCKET, SO_BINDTODEVICE, dev, (socklen_t)strlen(dev));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        bind(s, (sockaddr *)&a, sizeof a);
        if (port == 38601) {
            ip_mreq m = {};
            inet_pton(AF_INET, "239.255.255.250", &m.imr_multiaddr);
            inet_pton(AF_INET, local, &m.imr_interface);
            setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);
        }
        timeval tv = {0, 300 * 1000};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return s;
    };
    int socks[4] = {listen_on("cam0", 38600, "192.168.50.101"), listen_on("cam0", 38601, "192.168.50.101"),
                    listen_on("cam1", 38600, "192.168.60.101"), listen_on("cam1", 38601, "192.168.60.101")};
    // The library must be called from the pc namespace, so the test leaves the cams namespace
    // first.
    lab_->leave();
    ASSERT_TRUE(lab_->enterPc());
    ASSERT_EQ(ZEPL_LanSearchOnce(), ZEPL_OK);
    const char *expect[4] = {"192.168.50.10", "192.168.50.10", "192.168.60.10", "192.168.60.10"};
    // Each listener reads up to four datagrams until the timeout. It must have received exactly
    // one, sent from the pc address on its own link.
    for (int k = 0; k < 4; ++k) {
        std::vector<std::string> senders;
        for (int i = 0; i < 4; ++i) {
            uint8_t buf[2048];
            sockaddr_in from = {};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(socks[k], buf, sizeof buf, 0, (sockaddr *)&from, &len);
            if (n < 0)
                break;
            char ip[16];
            inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
            senders.push_back(ip);
        }
        EXPECT_EQ(senders, std::vector<std::string>{expect[k]}) << "socket " << k;
        close(socks[k]);
    }
}

} // namespace
