/*
 * utl_socket.cpp - socket helpers. Readiness waits use poll(), so descriptors above
 * FD_SETSIZE work when hundreds of cameras are connected.
 */
#include "utl_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "utl_thread.h"

#define LOG_TAG "Socket"
#include "log.h"

namespace {

void log_fail(int sock, const char *what)
{
    // errno is saved first because logging may change it.
    int err = errno;
    // 0 stands for "no socket yet", as create passes it; a real descriptor 0 is logged without its
    // number.
    if (sock == 0)
        ZLOG_E("%s: error=%d", what, err);
    else
        ZLOG_E("socket %d %s: error=%d", sock, what, err);
}

bool check_socket(int sock)
{
    if (sock < 0) {
        ZLOG_E("invalid socket %d", sock);
        return false;
    }
    return true;
}

// Waits for the events on one socket; returns poll's result and the events seen.
int wait_ready(int sock, short events, int timeout_ms, short *seen)
{
    struct pollfd pfd = {sock, events, 0};
    int r;
    do {
        // A negative timeout becomes 0, so poll only checks and never waits without limit; after
        // EINTR the full timeout starts again.
        r = poll(&pfd, 1, timeout_ms < 0 ? 0 : timeout_ms);
    } while (r < 0 && errno == EINTR);
    *seen = pfd.revents;
    return r;
}

bool parse_ip(const char *ip, struct in_addr *out)
{
    unsigned a, b, c, d;
    char tail;
    if (sscanf(ip, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4)
        return false;
    // sscanf accepts any unsigned number, so 256 and above are refused here; inet_pton then checks
    // the text once more.
    if (a > 255 || b > 255 || c > 255 || d > 255)
        return false;
    return inet_pton(AF_INET, ip, out) == 1;
}

} // namespace

int utl_socket_startup(void)
{
    // BSD sockets need no start-up; sends use MSG_NOSIGNAL so a closed peer never raises SIGPIPE.
    return 0;
}

int utl_socket_create(int type)
{
    // SOCK_CLOEXEC keeps the descriptor from passing into programs started by exec.
    int sock = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        log_fail(0, "create socket failed");
        return -1;
    }
    return sock;
}

int utl_socket_bind(int sock, const char *ip, int port)
{
    if (!check_socket(sock))
        return -1;
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    // Any local address stays in place when ip is null.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (ip && !parse_ip(ip, &addr.sin_addr)) {
        ZLOG_E("invalid bound ip %s", ip);
        return -1;
    }
    // Port 0 is accepted and lets the system choose; utl_socket_get_local_port reads the choice
    // back.
    if (port < 0 || port > 65535) {
        ZLOG_E("invalid bound port %d", port);
        return -1;
    }
    addr.sin_port = htons((uint16_t)port);
    if (bind(sock, (struct sockaddr *)&addr, sizeof addr) != 0) {
        log_fail(sock, "bind failed");
        return -1;
    }
    return 0;
}

int utl_socket_connect(int sock, const char *ip, int port, int timeout_ms)
{
    if (!check_socket(sock))
        return -1;
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    if (!ip || !parse_ip(ip, &addr.sin_addr)) {
        ZLOG_E("invalid bound ip %s", ip ? ip : "(null)");
        return -1;
    }
    // A negative timeout makes connect itself wait, however long the socket's mode lets it.
    if (timeout_ms < 0) {
        if (connect(sock, (struct sockaddr *)&addr, sizeof addr) != 0) {
            log_fail(sock, "block connect failed");
            return -1;
        }
        return 0;
    }
    // A non-blocking connect can still finish at once, e.g. to a local address.
    if (connect(sock, (struct sockaddr *)&addr, sizeof addr) == 0)
        return 0;
    // EINPROGRESS is a non-blocking socket's answer while the handshake runs; anything else is a
    // real failure.
    if (errno != EINPROGRESS && errno != EWOULDBLOCK) {
        log_fail(sock, "unblock connect failed1");
        return -1;
    }
    short seen = 0;
    // Timeout or no usable event returns -1 without logging, as the header states.
    if (wait_ready(sock, POLLOUT, timeout_ms, &seen) <= 0 || !(seen & (POLLOUT | POLLERR | POLLHUP)))
        return -1;
    // A writable socket may still have failed: the pending error tells.
    int err = 0;
    socklen_t len = sizeof err;
    // err goes into errno so log_fail reports the handshake's error code.
    if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        errno = err;
        log_fail(sock, "unblock connect failed2");
        return -1;
    }
    return 0;
}

int utl_socket_set_block(int sock, int block)
{
    if (!check_socket(sock))
        return -1;
    int flags = fcntl(sock, F_GETFL, 0);
    // Reading the flags first keeps every other file status flag as it was.
    if (flags < 0 || fcntl(sock, F_SETFL, block ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0) {
        log_fail(sock, "set block failed");
        return -1;
    }
    return 0;
}

int utl_socket_set_broadcast(int sock)
{
    if (!check_socket(sock))
        return -1;
    int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        log_fail(sock, "set BROADCAST failed");
        return -1;
    }
    return 0;
}

int utl_socket_get_send_buf_size(int sock)
{
    if (!check_socket(sock))
        return -1;
    int size = 0;
    socklen_t len = sizeof size;
    if (getsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0) {
        log_fail(sock, "get SNDBUF failed");
        return -1;
    }
    return size;
}

int utl_socket_set_send_buf_size(int sock, int size)
{
    if (!check_socket(sock))
        return -1;
    if (setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0) {
        log_fail(sock, "set SNDBUF failed");
        return -1;
    }
    return 0;
}

int utl_socket_set_recv_buf_size(int sock, int size)
{
    if (!check_socket(sock))
        return -1;
    if (setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) {
        log_fail(sock, "set RCVBUF failed");
        return -1;
    }
    return 0;
}

int utl_socket_get_local_port(int sock)
{
    if (!check_socket(sock))
        return -1;
    struct sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    if (getsockname(sock, (struct sockaddr *)&addr, &len) != 0) {
        log_fail(sock, "getsockname failed");
        return -1;
    }
    // The port is stored in network order and returned in host order.
    return ntohs(addr.sin_port);
}

int utl_socket_send_timeout(int sock, const void *data, int length, int timeout_ms)
{
    return utl_socket_send_timeout_flags(sock, data, length, timeout_ms, 0);
}

int utl_socket_set_nodelay(int sock)
{
    if (!check_socket(sock))
        return -1;
    int on = 1;
    if (setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        log_fail(sock, "set NODELAY failed");
        return -1;
    }
    return 0;
}

int utl_socket_send_timeout_flags(int sock, const void *data, int length, int timeout_ms, int flags)
{
    if (!check_socket(sock))
        return -1;
    const char *p = static_cast<const char *>(data);
    int sent = 0;
    // The timeout counts from this start: with 200 ms and 150 ms already spent, the next wait gets
    // at most 50.
    uint64_t start = utl_tick_ms();
    while (sent < length) {
        int remain = timeout_ms - (int)(utl_tick_ms() - start);
        if (remain < 0)
            remain = 0;
        short seen = 0;
        int r = wait_ready(sock, POLLOUT, remain, &seen);
        if (r < 0) {
            log_fail(sock, "select failed");
            return -1;
        }
        // Nothing writable in time returns the count so far, possibly 0, not -1.
        if (r == 0) {
            ZLOG_E("socket %d is un-writeable: send_buf %d, remain %d", sock,
                   utl_socket_get_send_buf_size(sock), -1);
            return sent;
        }
        // POLLERR or POLLHUP alone still lets send run, so the socket's error surfaces through
        // send.
        if (!(seen & (POLLOUT | POLLERR | POLLHUP))) {
            ZLOG_E("something wrong with socket %d", sock);
            return sent;
        }
        // MSG_NOSIGNAL is always added, so a closed peer gives EPIPE instead of SIGPIPE.
        ssize_t n = send(sock, p + sent, (size_t)(length - sent), MSG_NOSIGNAL | flags);
        if (n < 0) {
            // EINTR and EAGAIN loop back to wait with the time left; other errors return the
            // partial count.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return sent;
        }
        sent += (int)n;
        // The deadline is checked after each partial send too, so a slow trickle cannot run past
        // the timeout.
        if (sent < length && (int)(utl_tick_ms() - start) >= timeout_ms) {
            ZLOG_E("socket %d send timeout %d ms", sock, timeout_ms);
            return sent;
        }
    }
    return sent;
}

int utl_socket_recv_timeout(int sock, void *buffer, int length, int timeout_ms)
{
    if (!check_socket(sock))
        return -1;
    char *p = static_cast<char *>(buffer);
    int got = 0;
    uint64_t start = utl_tick_ms();
    while (got < length) {
        int remain = timeout_ms - (int)(utl_tick_ms() - start);
        if (remain < 0)
            remain = 0;
        short seen = 0;
        int r = wait_ready(sock, POLLIN, remain, &seen);
        if (r < 0) {
            log_fail(sock, "select failed");
            return -1;
        }
        // Nothing readable in time returns what arrived, 0 when nothing did.
        if (r == 0)
            return got;
        ssize_t n = recv(sock, p + got, (size_t)(length - got), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // n == 0 is the peer's orderly close: -1 is returned even when some bytes were already
        // stored in buffer.
        if (n <= 0) {
            log_fail(sock, "recv failed");
            return -1;
        }
        got += (int)n;
        if (got < length && (int)(utl_tick_ms() - start) >= timeout_ms) {
            ZLOG_E("socket %d recv timeout %d ms", sock, timeout_ms);
            return got;
        }
    }
    return got;
}

int utl_socket_clear_recv_buf(int sock)
{
    if (!check_socket(sock))
        return -1;
    char scrap[1024];
    short seen = 0;
    // A zero timeout drains only what is already queued; it stops at the first empty, closed or
    // failed read.
    while (wait_ready(sock, POLLIN, 0, &seen) > 0 && (seen & POLLIN)) {
        if (recv(sock, scrap, sizeof scrap, MSG_DONTWAIT) <= 0)
            break;
    }
    return 0;
}

int utl_socket_close(int sock)
{
    // A negative descriptor is refused and logged rather than passed to close.
    if (!check_socket(sock))
        return -1;
    return close(sock);
}
