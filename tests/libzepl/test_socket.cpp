// Socket helpers on loopback: timed connect, send and receive, peer close, bind checks.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "log_capture.h"
#include "utl_socket.h"
#include "utl_thread.h"

namespace {

// A listening TCP socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = utl_socket_create(SOCK_STREAM);
        // Binding to port 0 lets the system pick a free port, which is then read back with
        // utl_socket_get_local_port.
        utl_socket_bind(fd, "127.0.0.1", 0);
        listen(fd, 4);
        port = utl_socket_get_local_port(fd);
    }
    ~Listener() { utl_socket_close(fd); }
};

// The client is made non-blocking so that utl_socket_connect can apply its 1000 ms timeout; the
// connection then waits in the listener's backlog of 4.
int connected_client(int port)
{
    int c = utl_socket_create(SOCK_STREAM);
    utl_socket_set_block(c, 0);
    EXPECT_EQ(utl_socket_connect(c, "127.0.0.1", port, 1000), 0);
    return c;
}

TEST(ZeplSocket, ConnectToAClosedPortFailsWithinTheTimeout)
{
    int port;
    {
        Listener gone; // take a port, then free it so nothing listens there
        port = gone.port;
    }
    int c = utl_socket_create(SOCK_STREAM);
    utl_socket_set_block(c, 0);
    uint64_t start = utl_tick_ms();
    EXPECT_EQ(utl_socket_connect(c, "127.0.0.1", port, 500), -1);
    // With a 500 ms timeout the refused connect must fail in under 2 s, whether it fails at once
    // or by timing out.
    EXPECT_LT(utl_tick_ms() - start, 2000u);
    utl_socket_close(c);
}

TEST(ZeplSocket, SendAndReceiveWithTimeouts)
{
    Listener l;
    int c = connected_client(l.port);
    // accept takes the connection that connected_client left waiting in the backlog.
    int s = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(s, 0);
    EXPECT_EQ(utl_socket_send_timeout(c, "hello", 5, 1000), 5);
    char buf[16] = {};
    EXPECT_EQ(utl_socket_recv_timeout(s, buf, 5, 1000), 5);
    EXPECT_STREQ(buf, "hello");

    LogCapture cap;
    EXPECT_EQ(utl_socket_send_timeout(c, "abc", 3, 1000), 3);
    // Eight bytes are asked for but only three were sent: after 200 ms the call returns the 3 that
    // arrived instead of waiting for the rest.
    EXPECT_EQ(utl_socket_recv_timeout(s, buf, 8, 200), 3) << "returns what arrived when time is up";
    EXPECT_EQ(utl_socket_recv_timeout(s, buf, 8, 50), 0) << "nothing arrived";

    utl_socket_send_timeout(c, "junk", 4, 1000);
    // The 50 ms sleep lets "junk" reach the server before the clear; otherwise it could arrive
    // after it and be read below.
    usleep(50 * 1000);
    utl_socket_clear_recv_buf(s);
    EXPECT_EQ(utl_socket_recv_timeout(s, buf, 1, 50), 0) << "the receive buffer was cleared";

    utl_socket_close(c);
    // After the client closes, the server's receive sees the end of the stream and returns -1,
    // which also logs "recv failed".
    EXPECT_EQ(utl_socket_recv_timeout(s, buf, 4, 1000), -1) << "peer closed";
    EXPECT_TRUE(cap.contains("recv failed"));
    utl_socket_close(s);
}

TEST(ZeplSocket, BindChecksAddressAndPort)
{
    LogCapture cap;
    int u = utl_socket_create(SOCK_DGRAM);
    // 300 is beyond the 0 to 255 range of an address byte, so the address does not parse.
    EXPECT_EQ(utl_socket_bind(u, "300.1.1.1", 0), -1);
    EXPECT_TRUE(cap.contains("invalid bound ip 300.1.1.1"));
    EXPECT_EQ(utl_socket_bind(u, "127.0.0.1", -5), -1);
    EXPECT_TRUE(cap.contains("invalid bound port -5"));
    EXPECT_EQ(utl_socket_bind(u, "127.0.0.1", 0), 0);
    EXPECT_GT(utl_socket_get_local_port(u), 0);
    utl_socket_close(u);
    // Closing -1 is refused with -1 and logged rather than passed through.
    EXPECT_EQ(utl_socket_close(-1), -1);
    EXPECT_TRUE(cap.contains("invalid socket -1"));
}

TEST(ZeplThread, TimedWaitRunsOnTheMonotonicClock)
{
    // The mutex uses the static initialiser, while the condition goes through utl_cond_init, the
    // setup the timed wait below depends on.
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t c;
    ASSERT_EQ(utl_cond_init(&c), 0);
    pthread_mutex_lock(&m);
    uint64_t start = utl_tick_ms();
    // Nobody signals, so the 120 ms wait must end with ETIMEDOUT; at least 115 ms must have
    // passed, which leaves 5 ms for tick rounding.
    EXPECT_EQ(utl_cond_timedwait_ms(&c, &m, 120), ETIMEDOUT);
    uint64_t waited = utl_tick_ms() - start;
    pthread_mutex_unlock(&m);
    EXPECT_GE(waited, 115u);
    pthread_cond_destroy(&c);
}

} // namespace
