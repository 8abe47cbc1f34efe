/*
 * lan_fixture.h - a LAN test: private namespaces, camsim with a scenario on the cams side,
 * libzepl started on the pc side with its LAN service, and the answers it delivered.
 */
#pragma once

#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camsim_process.h"
#include "lab_fixture.h"
#include "log_capture.h"
#include "netlab.h"
#include "poll_until.h"
#include "scenario_builder.h"
#include "zepl_sdk.h"

struct LanAnswer {
    int path;
    std::string ip;
    int port;
    std::string payload;
};

// Answers delivered to the LAN callback (a plain function, so the store is process-wide).
class AnswerStore {
public:
    static AnswerStore &get()
    {
        static AnswerStore store;
        return store;
    }
    static void callback(int path, const char *ip, int port, const uint8_t *payload, int length)
    {
        auto &s = get();
        {
            std::lock_guard<std::mutex> g(s.lock_);
            s.answers_.push_back({path, ip, port, payload ? std::string((const char *)payload, (size_t)length) : ""});
        }
        s.changed_.notify_all();
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        answers_.clear();
    }
    std::vector<LanAnswer> answers()
    {
        std::lock_guard<std::mutex> g(lock_);
        return answers_;
    }
    // Waits until at least n answers arrived (bounded), then returns all of them.
    std::vector<LanAnswer> wait_for(size_t n, int timeout_ms)
    {
        std::unique_lock<std::mutex> g(lock_);
        changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return answers_.size() >= n; });
        return answers_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<LanAnswer> answers_;
};

// Text of one key of a JSON object text, or "".
inline std::string json_text(const std::string &json, const char *key)
{
    cJSON *root = cJSON_Parse(json.c_str());
    const cJSON *item = cJSON_GetObjectItem(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "";
    cJSON_Delete(root);
    return out;
}

// The shared fixture's camsim level (tests/support) with the library's LAN service started
// in the pc namespace.
class LanFixture : public ::testing::Test, protected testsupport::CamsimFixture {
protected:
    // Builds the lab, starts camsim (unless the scenario is empty) and the library's LAN
    // service with the ability mask. Skips the test when namespaces cannot be made here.
    void start(const std::vector<netlab::Link> &links, const std::string &scenario, int ability,
               const std::string &interfaces, int sockets_expected)
    {
        std::string why;
        bool skip = false;
        if (!startCamsim(links, scenario, &why, &skip)) {
            if (skip)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        setenv("ZEPL_LAN_INTERFACES", interfaces.c_str(), 1);
        AnswerStore::get().clear();
        log_ = std::make_unique<LogCapture>();
        ASSERT_EQ(ZEPL_Init(nullptr, 16, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  ZEPL_OK);
        ASSERT_EQ(ZEPL_StartLanService(ability, AnswerStore::callback), ZEPL_OK);
        if (wait_for_sockets_) {
            ASSERT_TRUE(wait_sockets(sockets_expected)) << "the LAN sockets did not open";
        }
    }

    void TearDown() override
    {
        ZEPL_Release();
        unsetenv("ZEPL_LAN_INTERFACES");
        log_.reset();
        stopCamsim();
    }

    // Cleared by a test that searches straight after start, as the program does.
    bool wait_for_sockets_ = true;

    bool wait_sockets(int n)
    {
        return testsupport::pollUntil(
            [&] {
                int count = 0;
                for (const auto &l : log_->lines())
                    count += l.find("create socket") != std::string::npos;
                return count >= n;
            },
            3000);
    }

    // The local port of the socket the library opened on ip for one path (1 or 2), from its log.
    int socket_port(const std::string &ip, int nth)
    {
        int seen = 0;
        for (const auto &l : log_->lines()) {
            auto at = l.find("on " + ip + ":");
            if (l.find("create socket") != std::string::npos && at != std::string::npos && ++seen == nth)
                return std::stoi(l.substr(at + 4 + ip.size()));
        }
        return -1;
    }

    static void on_connect(ZEPL_HANDLE, int, uint64_t) {}

    std::unique_ptr<LogCapture> log_;
};
