/*
 * bare_client.h - the baseline for the connection benchmarks: one blocking socket that logs
 * in by hand and then does strict stop-and-wait requests, with no threads, rings or
 * callbacks in between.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BareClient {
public:
    ~BareClient();
    // Logs in with the auth type the camera asks for; false when the camera refused.
    bool login(const std::string &ip, const std::string &user, const std::string &password, int channel);
    // Sends one request and waits for the answer with the same code; returns its result or -1.
    int request(uint16_t code, const uint8_t *payload, uint32_t length);

private:
    bool read_exact(uint8_t *out, size_t n);
    bool write_all(const uint8_t *data, size_t n);
    int sock_ = -1;
    uint64_t token_ = 1;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> in_;
};
