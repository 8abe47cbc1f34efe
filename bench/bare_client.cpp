/*
 * bare_client.cpp - a minimal blocking client of the camera protocol for baselines.
 */
#include "bare_client.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "utl_encrypt.h"
#include "wire.h"

namespace {

// Builds the 16-byte link header that starts every frame this client sends: fixed magic and
// version, three zero reserved bytes, then the link code, a code-specific value and the byte
// length of the body that follows.
void link_header(uint16_t code, uint16_t value, uint32_t body, uint8_t out[16])
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, code, value, body};
    wqp_link_header_encode(&h, out);
}

} // namespace

BareClient::~BareClient()
{
    if (sock_ >= 0)
        close(sock_);
}

// Loops because recv may return fewer bytes than asked. A zero return (peer closed), an error or
// the 5 s receive timeout set in login ends it with false, leaving out partly filled.
bool BareClient::read_exact(uint8_t *out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(sock_, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += (size_t)r;
    }
    return true;
}

// Same loop for sending. MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of
// raising SIGPIPE and ending the benchmark.
bool BareClient::write_all(const uint8_t *data, size_t n)
{
    size_t sent = 0;
    while (sent < n) {
        ssize_t r = send(sock_, data + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += (size_t)r;
    }
    return true;
}

bool BareClient::login(const std::string &ip, const std::string &user, const std::string &password, int channel)
{
    sock_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    // With TCP_NODELAY, each small request goes out at once, so Nagle coalescing does not add to
    // stop-and-wait round trips.
    setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval tv = {5, 0};
    // The receive timeout bounds every read_exact, so a silent camera makes login return false or
    // request return -1 instead of blocking.
    setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(WQP_TCP_PORT);
    inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
    if (connect(sock_, (sockaddr *)&to, sizeof to) != 0)
        return false;
    // The camera speaks first, with a 16-byte link header and a 64-byte auth challenge. That
    // header's fields are not checked, and hdr is reused for later frames.
    uint8_t hdr[16], auth[64];
    if (!read_exact(hdr, 16) || !read_exact(auth, 64))
        return false;
    wqp_auth_info_s challenge;
    wqp_auth_info_decode(auth, 64, &challenge);
    wqp_login_info_s login = {};
    // Any auth type other than 2 from the camera falls back to type 1.
    login.auth_type = challenge.auth_type == 2 ? 2 : 1;
    snprintf(login.user_name, sizeof login.user_name, "%s", user.c_str());
    // Type 2 first derives login_key from the camera's challenge and proof, then encrypts the
    // password under that key. Type 1 encrypts the password alone.
    if (login.auth_type == 2) {
        utl_encrypt_pwd(challenge.challenge, challenge.camera_proof, 2, login.login_key, sizeof login.login_key);
        utl_encrypt_pwd(password.c_str(), login.login_key, 2, login.password_proof, sizeof login.password_proof);
    } else {
        utl_encrypt_pwd(password.c_str(), nullptr, 1, login.password_proof, sizeof login.password_proof);
    }
    uint8_t body[64];
    wqp_login_info_encode(&login, body);
    link_header(WQP_LINK_CONNECT, (uint16_t)channel, 64, hdr);
    if (!write_all(hdr, 16) || !write_all(body, 64) || !read_exact(hdr, 16))
        return false;
    wqp_link_header_s answer;
    wqp_link_header_decode(hdr, 16, &answer);
    // The reply must be a connect frame with value 0; any other reply counts as refused.
    return answer.link_code == WQP_LINK_CONNECT && answer.link_value == 0;
}

int BareClient::request(uint16_t code, const uint8_t *payload, uint32_t length)
{
    // One buffer holds the link header (16), the message header (40) and the payload. For example,
    // a 12-byte payload makes 68 bytes, with 52 as the link body length.
    out_.resize(16 + 40 + length);
    link_header(WQP_LINK_DATA, 0, 40 + length, out_.data());
    wqp_msg_header_s m = {};
    m.flag = WQP_MSG_FLAG;
    m.version = WQP_VERSION;
    m.code = code;
    // Each request takes a new token counting from 1, but answers below are matched by message
    // code alone.
    m.token = token_++;
    m.length = (int32_t)length;
    wqp_msg_header_encode(&m, out_.data() + 16);
    if (length)
        memcpy(out_.data() + 56, payload, length);
    if (!write_all(out_.data(), out_.size()))
        return -1;
    // Reads frames until a data frame with the same message code arrives. Keepalives are echoed
    // back unchanged, and every other frame is dropped. A failed read is the only other way out.
    for (;;) {
        uint8_t hdr[16];
        if (!read_exact(hdr, 16))
            return -1;
        wqp_link_header_s h;
        wqp_link_header_decode(hdr, 16, &h);
        // The whole body is read before the frame is inspected, so the stream stays aligned on
        // frame boundaries.
        in_.resize(h.body_length);
        if (h.body_length && !read_exact(in_.data(), h.body_length))
            return -1;
        if (h.link_code == WQP_LINK_KEEPALIVE) {
            write_all(hdr, 16);
            continue;
        }
        wqp_msg_header_s a;
        if (h.link_code == WQP_LINK_DATA && wqp_msg_header_decode(in_.data(), in_.size(), &a) && a.code == code)
            return a.result;
    }
}
