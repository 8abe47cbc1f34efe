// A camsim camera breaks its TCP framing once, on its first connection, as the scenario
// key tcp_misbehave says. Lost framing ends the connection as lost (status 8) and
// auto-reconnect brings it back to a working connection; a unit of an unknown link code
// is skipped by its length and a short pause inside a unit costs nothing.
#include "tcp_fixture.h"

namespace {

constexpr int kMarker = 4242; // the event unit that follows the misbehaviour

struct MisbehaveCase {
    const char *name;
    const char *misbehave; // the tcp_misbehave object
    bool lost;
};

class TcpMisbehave : public TcpFixture, public ::testing::WithParamInterface<MisbehaveCase> {};

TEST_P(TcpMisbehave, FramingLossReconnectsAndUnknownUnitsAreSkipped)
{
    const MisbehaveCase &c = GetParam();
    netlab::ScenarioBuilder cams;
    cams.camera({"CTA0001", "00:11:22:33:44:01", "192.168.50.101",
                 camera_keys(2, std::string(R"("keepalive_ms": 500, "tcp_misbehave": )") + c.misbehave)});
    start(cams, 1, 1);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status, 0, 4096);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    if (c.lost) {
        EXPECT_EQ(CallbackLog::get().wait_status(h, 2, 15000), ZEPL_CONN_LOST);
        EXPECT_EQ(CallbackLog::get().wait_status(h, 3, 15000), ZEPL_CONN_CONNECTED) << "auto-reconnect";
        EXPECT_EQ(ZEPL_FactoryTestMic(h), ZEPL_OK) << "the new connection works";
        EXPECT_FALSE(log_->contains("keepalive timeout")) << "it ended for the broken framing";
    } else {
        bool marker = CallbackLog::get().wait(
            [](CallbackLog &l) {
                for (int e : l.events_)
                    if (e == kMarker)
                        return true;
                return false;
            },
            8000);
        EXPECT_TRUE(marker) << "the unit after the misbehaviour arrived";
        EXPECT_EQ(ZEPL_FactoryTestMic(h), ZEPL_OK);
        EXPECT_EQ(CallbackLog::get().statuses(h), std::vector<int>{ZEPL_CONN_CONNECTED});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpMisbehave,
    ::testing::Values(
        MisbehaveCase{"Garbage", R"({"garbage_bytes": 40, "then_event": 4242})", true},
        MisbehaveCase{"BodyOverTheBuffer", R"({"oversize_body": 8192, "then_event": 4242})", true},
        MisbehaveCase{"PauseInsideAUnit", R"({"pause_in_unit_ms": 3500, "then_event": 4242})", true},
        MisbehaveCase{"ShortPauseInsideAUnit", R"({"pause_in_unit_ms": 500, "then_event": 4242})", false},
        MisbehaveCase{"UnknownLinkCode", R"({"unknown_link": {"code": "0x1050", "length": 100}, "then_event": 4242})",
                      false}),
    [](const ::testing::TestParamInfo<MisbehaveCase> &i) { return std::string(i.param.name); });

} // namespace
