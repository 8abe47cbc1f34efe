// Logins against camsim: both auth types and a camera without challenge, right and wrong
// passwords, a camera that fails its own proof, and each refusal of the camera mapped to its
// connection status. A camera that offered the challenge login and later offers the plain one
// (a host posing as it) is refused. Then a disconnect, and a camera where nothing listens.
#include "tcp_fixture.h"

namespace {

struct LoginCase {
    const char *name;
    int auth_type; // 0: the camera sends no challenge
    const char *password;
    std::string extra; // more camera keys
    int channel;
    int expect_status;
    int expect_wire_auth; // auth type in the login record camsim saw, 0 when not checked
};

class TcpLogin : public TcpFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(TcpLogin, Matrix)
{
    const auto &c = GetParam();
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(c.auth_type, c.extra));
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, c.channel, c.password, &status);
    EXPECT_EQ(status, c.expect_status);
    if (c.expect_wire_auth) {
        auto logins = wait_events("login");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(json_num(logins.back(), "auth_type"), c.expect_wire_auth);
        netlab::CamsimProcess::free_events(logins);
    }
    if (status != ZEPL_CONN_CONNECTED) {
        // Auto-reconnect is off: the connection ends after its one report.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(CallbackLog::get().statuses(h).size(), 1u);
        EXPECT_EQ(ZEPL_RebootDevice(h), ZEPL_ERR_PARAM) << "the handle is gone with its connection: not connected";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpLogin,
    ::testing::Values(LoginCase{"Type1Right", 1, "583920", "", 2, ZEPL_CONN_CONNECTED, 1},
                      LoginCase{"Type1Wrong", 1, "wrong", "", 2, ZEPL_CONN_AUTH_FAILED, 1},
                      LoginCase{"Type2Right", 2, "583920", "", 2, ZEPL_CONN_CONNECTED, 2},
                      LoginCase{"Type2Wrong", 2, "wrong", "", 2, ZEPL_CONN_AUTH_FAILED, 2},
                      LoginCase{"NoChallengeIsType1", 0, "583920", "", 2, ZEPL_CONN_CONNECTED, 1},
                      LoginCase{"CameraFailsItsProof", 2, "583920", R"("bad_camera_proof": true)", 2,
                                ZEPL_CONN_AUTH_FAILED, 0},
                      LoginCase{"TooManyConnections", 1, "583920", R"("connect_result": "0xE003")", 2,
                                ZEPL_CONN_MAX_CONN, 0},
                      LoginCase{"NoSuchChannel", 1, "583920", R"("channels": [0, 1, 2])", 9, ZEPL_CONN_NO_CHANNEL, 0},
                      LoginCase{"CameraOutOfMemory", 1, "583920", R"("connect_result": "0xE008")", 2,
                                ZEPL_CONN_NO_RESOURCE, 0},
                      LoginCase{"CameraUpgrading", 1, "583920", R"("connect_result": "0xE009")", 2,
                                ZEPL_CONN_UPGRADING, 0},
                      LoginCase{"UnknownRefusal", 1, "583920", R"("connect_result": "0xE00F")", 2, ZEPL_CONN_FAILED,
                                0}),
    [](const auto &info) { return std::string(info.param.name); });

// One camera logged in to twice in a run, offering `after` the second time. A camera that
// offered the challenge login is never talked down to the plain proof: the PC sends no login
// record at all and reports authentication failed, until the library is started again.
struct AuthChangeCase {
    const char *name;
    int first;          // auth type of the first offer (0: no challenge)
    const char *after;  // auth_type_after_first_login
    int expect_second;  // status of the second login
};

class TcpAuthChange : public TcpFixture, public ::testing::WithParamInterface<AuthChangeCase> {
protected:
    size_t login_count()
    {
        auto list = events("login");
        size_t n = list.size();
        netlab::CamsimProcess::free_events(list);
        return n;
    }
    // camsim logs a login just after answering it: polls (bounded) until it shows n.
    bool logins_reach(size_t n)
    {
        testsupport::pollUntil([&] { return login_count() >= n; }, 2000);
        return login_count() == n;
    }
};

TEST_P(TcpAuthChange, SecondLogin)
{
    const auto &c = GetParam();
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(c.first, std::string(R"("auth_type_after_first_login": )") + c.after));
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    ZEPL_Disconnect(h);
    ASSERT_EQ(CallbackLog::get().wait_status(h, 2, 3000), ZEPL_CONN_CLOSED);
    ASSERT_TRUE(logins_reach(1));

    connect(0, 2, "583920", &status);
    EXPECT_EQ(status, c.expect_second);
    if (c.expect_second == ZEPL_CONN_CONNECTED) {
        EXPECT_TRUE(logins_reach(2));
        return;
    }
    EXPECT_TRUE(log_->contains("auth downgrade refused"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(login_count(), 1u) << "no password proof went to the weaker offer";

    // A new start of the library is a new run: the camera is taken as it now is.
    ZEPL_Release();
    ASSERT_EQ(ZEPL_Init(nullptr, 16, 0, 30, CallbackLog::on_connect, CallbackLog::on_video, CallbackLog::on_audio,
                        CallbackLog::on_encode, nullptr, CallbackLog::on_disk, CallbackLog::on_event),
              ZEPL_OK);
    connect(0, 2, "583920", &status);
    EXPECT_EQ(status, ZEPL_CONN_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpAuthChange,
    ::testing::Values(AuthChangeCase{"ChallengeThenPlainIsRefused", 2, "1", ZEPL_CONN_AUTH_FAILED},
                      AuthChangeCase{"ChallengeThenNoChallengeIsRefused", 2, R"("none")", ZEPL_CONN_AUTH_FAILED},
                      AuthChangeCase{"ChallengeThenTypeZeroIsRefused", 2, "0", ZEPL_CONN_AUTH_FAILED},
                      AuthChangeCase{"ChallengeAgainIsAccepted", 2, "2", ZEPL_CONN_CONNECTED},
                      AuthChangeCase{"PlainThenChallengeIsAccepted", 1, "2", ZEPL_CONN_CONNECTED},
                      AuthChangeCase{"NoChallengeThenPlainIsAccepted", 0, "1", ZEPL_CONN_CONNECTED}),
    [](const auto &info) { return std::string(info.param.name); });

class TcpConnection : public TcpFixture {};

TEST_F(TcpConnection, DisconnectReportsClosedAndSendsTheDisconnectUnit)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(2));
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    ZEPL_Disconnect(h);
    EXPECT_EQ(CallbackLog::get().wait_status(h, 2, 3000), ZEPL_CONN_CLOSED);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto links = events("link");
    bool bye = false;
    for (cJSON *e : links)
        bye = bye || json_num(e, "link_code") == 0x1002;
    netlab::CamsimProcess::free_events(links);
    EXPECT_TRUE(bye) << "the camera was told";
    ZEPL_Disconnect(h);
    EXPECT_TRUE(log_->contains("is offline")) << "a second disconnect finds no connection";
}

TEST_F(TcpConnection, NothingListeningFailsWithinTheTimeout)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(1));
    start(cams);
    ZEPL_HANDLE h = nullptr;
    // An address on the segment where no camera listens: the connect is refused or times out.
    ASSERT_EQ(ZEPL_Connect(0, 0, "192.168.50.10", 0, 2, "admin", "x", nullptr, 0, 0, 1000, &h), ZEPL_OK);
    EXPECT_EQ(CallbackLog::get().wait_status(h, 1, 4000), ZEPL_CONN_FAILED);
}

TEST_F(TcpConnection, ConnectArgumentChecks)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(1));
    start(cams);
    ZEPL_HANDLE h = reinterpret_cast<ZEPL_HANDLE>(1);
    EXPECT_EQ(ZEPL_Connect(0, 0, "192.168.50.101", 0, 2, "", "x", nullptr, 0, 0, 0, &h), ZEPL_ERR_PARAM);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(log_->contains("username can not be null"));
    std::string long_user(33, 'u');
    EXPECT_EQ(ZEPL_Connect(0, 0, "192.168.50.101", 0, 2, long_user.c_str(), "x", nullptr, 0, 0, 0, &h),
              ZEPL_ERR_PARAM);
    EXPECT_TRUE(log_->contains("username is too long, limit 32 bytes"));
    EXPECT_EQ(ZEPL_Connect(0, 0, "192.168.50", 0, 2, "admin", "x", nullptr, 0, 0, 0, &h), ZEPL_ERR_PARAM);
    EXPECT_TRUE(log_->contains("invalid server ip 192.168.50"));
    EXPECT_EQ(ZEPL_Connect(0, 0, "192.168.50.101", 0, 2, "admin", "x", nullptr, 0, 0, 0, nullptr), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_RebootDevice(nullptr), ZEPL_ERR_PARAM);
}

} // namespace
