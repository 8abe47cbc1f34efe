// A connection's life: keepalive and media time-outs, automatic reconnection, new credentials,
// the send ring's limit, the largest accepted body, and release with connections still open.
#include <dirent.h>

#include "tcp_fixture.h"

namespace {

// Counts this process's threads as the entries of /proc/self/task, skipping "." and "..".
int thread_count()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (struct dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class TcpSession : public TcpFixture {};

TEST_F(TcpSession, MediaTimeoutOnlyWhileMediaIsWanted)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(1)); // no media files: the camera sends no frames
    start(cams);
    int status = 0;
    // The channel 1 connection gets the 1500 ms media time-out and keeps media on, so the silence
    // must end it.
    ZEPL_HANDLE quiet = connect(0, 1, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    ZEPL_SetMediaDataTimeout(quiet, 1500);
    ZEPL_HANDLE off = connect(0, 0, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    ZEPL_SetMediaDataTimeout(off, 1500);
    // The second connection turns both media bits off; the link event checked below (code 0x1005,
    // value 0) confirms the switch went out.
    ASSERT_EQ(ZEPL_EnableMediaTransmit(off, 0, 0), ZEPL_OK);

    EXPECT_EQ(CallbackLog::get().wait_status(quiet, 2, 5000), ZEPL_CONN_LOST);
    EXPECT_TRUE(log_->contains("recv media data timeout"));
    EXPECT_EQ(CallbackLog::get().statuses(off), std::vector<int>{ZEPL_CONN_CONNECTED})
        << "with both media bits off a silent stream is fine";
    auto links = events("link");
    bool switched_off = false;
    for (cJSON *e : links)
        switched_off = switched_off || (json_num(e, "link_code") == 0x1005 && json_num(e, "link_value") == 0);
    netlab::CamsimProcess::free_events(links);
    EXPECT_TRUE(switched_off) << "the media switch reached the camera";
}

TEST_F(TcpSession, CameraHangingUpIsPeerClosed)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(1, R"("disconnect_after_ms": 300)"));
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    EXPECT_EQ(CallbackLog::get().wait_status(h, 2, 3000), ZEPL_CONN_PEER_CLOSED);
    EXPECT_TRUE(log_->contains("peer disconnected actively"));
}

TEST_F(TcpSession, AutoReconnectAfterTheInterval)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(2));
    // The gap between the first two reports is expected to fall between 1000 and 3500 ms.
    start(cams, 1, 2);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "wrong", &status);
    ASSERT_EQ(status, ZEPL_CONN_AUTH_FAILED);
    ASSERT_EQ(CallbackLog::get().wait_status(h, 2, 5000), ZEPL_CONN_AUTH_FAILED) << "tried again";
    auto all = CallbackLog::get().all_statuses();
    ASSERT_GE(all.size(), 2u);
    // all[0] and all[1] are the first two statuses in the whole log, both from h, because it is
    // the only connection.
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(all[1].at - all[0].at).count();
    EXPECT_GE(gap, 1000) << "not before the interval";
    EXPECT_LE(gap, 3500);
    ZEPL_Disconnect(h);
}

TEST_F(TcpSession, NewCredentialsAreTriedAtOnce)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, camera_keys(2));
    // The reconnect interval is 30 s here, so a connection within 3 s can only come from the new
    // credentials.
    start(cams, 1, 30);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "wrong", &status);
    ASSERT_EQ(status, ZEPL_CONN_AUTH_FAILED);
    // An empty password is refused. The following check also shows the right password has not yet
    // reached the log.
    EXPECT_EQ(ZEPL_ResetConnectParam(h, "admin", ""), ZEPL_ERR_PARAM);
    EXPECT_FALSE(log_->contains("583920"));
    auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(ZEPL_ResetConnectParam(h, "admin", "583920"), ZEPL_OK);
    EXPECT_EQ(CallbackLog::get().wait_status(h, 2, 5000), ZEPL_CONN_CONNECTED);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3)) << "without waiting 30 s";
    // After a successful login with it, no log line may contain the password.
    for (const auto &line : log_->lines())
        EXPECT_EQ(line.find("583920"), std::string::npos) << "a password in the log: " << line;
}

TEST_F(TcpSession, RingLimitAndLargestBody)
{
    netlab::ScenarioBuilder cams;
    std::string text(4096 - 40, 's'); // with its 40-byte header exactly the receive buffer
    std::string longer(4097 - 40, 'l');
    cams.subnet("192.168.50", 101, 1,
                camera_keys(1, R"("answer_texts": {"0x3880": ")" + text + R"(", "0x4C88": ")" + longer + R"("})"));
    start(cams);
    int status = 0;
    // The connection has a 1000-byte send buffer and a 4096-byte receive buffer, the sizes the
    // ring and body checks below depend on.
    ZEPL_HANDLE h = connect(0, 2, "583920", &status, 1000, 4096);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);

    // A 1000-byte send buffer is a 1024-byte ring: 16 + (40 + 968) fills it exactly,
    // one byte more pads to 16 + 1016 and does not fit.
    std::string body(969, 'b');
    // The refusal must log the rounded ring size, and the next call shows the failed attempt
    // consumed no space.
    EXPECT_EQ(ZEPL_SetVideoEncoder(h, body.c_str(), 969), ZEPL_ERR_BUF_FULL);
    EXPECT_TRUE(log_->contains("buf_size=1024"));
    EXPECT_EQ(ZEPL_SetVideoEncoder(h, body.c_str(), 968), ZEPL_OK) << "the ring was left as it was";

    std::vector<char> answer(8192);
    int size = (int)answer.size();
    // The 0x3880 answer is 4056 bytes, which is 4096 with its 40-byte header, so it fits exactly
    // and the size comes back unchanged.
    EXPECT_EQ(ZEPL_GetStorageDiskInfo(h, answer.data(), &size), ZEPL_OK);
    EXPECT_EQ(size, (int)text.size());
    EXPECT_EQ(std::string(answer.data()), text);
    size = (int)answer.size();
    // The 0x4C88 answer is 4057 bytes, which is 4097 with the header, one over the receive buffer.
    EXPECT_EQ(ZEPL_FactoryTestWifiSignal(h, answer.data(), &size), ZEPL_ERR_NO_RESPONSE)
        << "a body one byte over the receive buffer is refused";
    EXPECT_TRUE(log_->contains("recv invalid head data len 4097"));
}

TEST_F(TcpSession, ReleaseWithLiveConnectionsLeavesNoThread)
{
    netlab::ScenarioBuilder cams;
    // Three cameras, at .101, .102 and .103.
    cams.subnet("192.168.50", 101, 3, camera_keys(1));
    int before = thread_count();
    start(cams);
    std::vector<ZEPL_HANDLE> handles;
    for (size_t k = 0; k < 3; ++k) {
        int status = 0;
        handles.push_back(connect(k, 2, "583920", &status));
        EXPECT_EQ(status, ZEPL_CONN_CONNECTED);
    }
    // The wrong-password connection has already ended, so it should add no threads.
    handles.push_back(connect(0, 2, "wrong")); // ended already
    // No host has this address: the connect hangs until its time-out, during the release.
    ZEPL_HANDLE h = nullptr;
    ASSERT_EQ(ZEPL_Connect(0, 0, "192.168.50.200", 0, 2, "admin", "x", nullptr, 0, 0, 3000, &h), ZEPL_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The three live connections account for 3 × 2 = 6 threads, plus 1 for the pending connect,
    // giving 7.
    EXPECT_GE(thread_count(), before + 7) << "two threads per connection, one while connecting";
    ZEPL_Release();
    // Release must join every thread, including the one still blocked in the connect to .200.
    EXPECT_EQ(thread_count(), before);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(CallbackLog::get().statuses(handles[k]).back(), ZEPL_CONN_CLOSED);
}

// Label slow: waits on the protocol's fixed ten-second keepalive time-out.
TEST_F(TcpSession, SLOW_KeepaliveLossDropsTheConnection)
{
    netlab::ScenarioBuilder cams;
    // The camera at .101 sends no keepalives; the camera at .102 sends one every 1000 ms.
    cams.subnet("192.168.50", 101, 1, camera_keys(1, R"("keepalive": false)"))
        .subnet("192.168.50", 102, 1, camera_keys(1, R"("keepalive_ms": 1000)"));
    start(cams);
    int status = 0;
    ZEPL_HANDLE silent = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    ZEPL_HANDLE lively = connect(1, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    auto connected = std::chrono::steady_clock::now();
    EXPECT_EQ(CallbackLog::get().wait_status(silent, 2, 14000), ZEPL_CONN_LOST);
    auto after = std::chrono::steady_clock::now() - connected;
    // The loss may come no sooner than 9.5 s after connecting, the ten-second time-out less some
    // slack.
    EXPECT_GE(after, std::chrono::milliseconds(9500));
    EXPECT_TRUE(log_->contains("keepalive timeout"));
    EXPECT_EQ(CallbackLog::get().statuses(lively), std::vector<int>{ZEPL_CONN_CONNECTED});
    ZEPL_Disconnect(lively);
    ASSERT_EQ(CallbackLog::get().wait_status(lively, 2, 3000), ZEPL_CONN_CLOSED);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto closes = events("close");
    long answered = -1;
    for (cJSON *e : closes)
        if (json_str(e, "camera") == cams.cameras()[1].serial)
            answered = json_num(e, "keepalives_answered");
    netlab::CamsimProcess::free_events(closes);
    // About ten seconds of 1000 ms keepalives should give at least 8 answered.
    EXPECT_GE(answered, 8) << "every keepalive of the camera was answered";
}

} // namespace
