/*
 * tcp_fixture.h - a connection test: camsim with its cameras in the cams namespace, libzepl
 * started in the pc namespace with recording callbacks.
 */
#pragma once

#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camsim_process.h"
#include "lab_fixture.h"
#include "log_capture.h"
#include "netlab.h"
#include "poll_until.h"
#include "scenario_builder.h"
#include "zepl_sdk.h"

// Everything the library's callbacks reported (process-wide: the callbacks are plain functions).
class CallbackLog {
public:
    struct Status {
        ZEPL_HANDLE handle;
        int status;
        std::chrono::steady_clock::time_point at;
    };
    static CallbackLog &get()
    {
        static CallbackLog log;
        return log;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        statuses_.clear();
        video_ = audio_ = 0;
        encode_.clear();
        disk_.clear();
        events_.clear();
    }
    std::vector<int> statuses(ZEPL_HANDLE h)
    {
        std::lock_guard<std::mutex> g(lock_);
        std::vector<int> out;
        for (const auto &s : statuses_)
            if (s.handle == h)
                out.push_back(s.status);
        return out;
    }
    std::vector<Status> all_statuses()
    {
        std::lock_guard<std::mutex> g(lock_);
        return statuses_;
    }
    // Waits until the handle's n-th report (1-based) arrived; returns it, or -1 on time-out.
    int wait_status(ZEPL_HANDLE h, size_t n, int timeout_ms)
    {
        std::unique_lock<std::mutex> g(lock_);
        int found = -1;
        changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
            size_t k = 0;
            for (const auto &s : statuses_)
                if (s.handle == h && ++k == n)
                    found = s.status;
            return found >= 0;
        });
        return found;
    }
    template <class Pred> bool wait(Pred pred, int timeout_ms)
    {
        std::unique_lock<std::mutex> g(lock_);
        return changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return pred(*this); });
    }
    int video_ = 0, audio_ = 0;
    std::vector<std::string> encode_;
    std::vector<int> disk_, events_;

    static void on_connect(ZEPL_HANDLE h, int status, uint64_t)
    {
        get().push([&](CallbackLog &l) { l.statuses_.push_back({h, status, std::chrono::steady_clock::now()}); });
    }
    static void on_video(ZEPL_HANDLE, const wqp_video_frame_s *, uint64_t)
    {
        get().push([](CallbackLog &l) { l.video_++; });
    }
    static void on_audio(ZEPL_HANDLE, const wqp_audio_frame_s *, uint64_t)
    {
        get().push([](CallbackLog &l) { l.audio_++; });
    }
    static void on_encode(ZEPL_HANDLE, const char *text, int length, uint64_t)
    {
        std::string t(text, (size_t)length);
        get().push([&](CallbackLog &l) { l.encode_.push_back(t); });
    }
    static void on_disk(ZEPL_HANDLE, int value, uint64_t)
    {
        get().push([&](CallbackLog &l) { l.disk_.push_back(value); });
    }
    static void on_event(ZEPL_HANDLE, int value, uint64_t)
    {
        get().push([&](CallbackLog &l) { l.events_.push_back(value); });
    }

private:
    template <class F> void push(F f)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            f(*this);
        }
        changed_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Status> statuses_;
};

// Camera keys for a camera with the given credentials and auth type.
inline std::string camera_keys(int auth_type, const std::string &extra = "")
{
    std::string keys = R"("user": "admin", "password": "583920", "auth_type": )" +
                       (auth_type == 0 ? std::string("\"none\"") : std::to_string(auth_type));
    return extra.empty() ? keys : keys + ", " + extra;
}

// The shared fixture's camsim level (tests/support) with the library started in the pc
// namespace and recording callbacks.
class TcpFixture : public ::testing::Test, protected testsupport::CamsimFixture {
protected:
    // Starts the lab with the cameras and the library (auto-reconnect as given).
    void start(const netlab::ScenarioBuilder &cams, int auto_reconnect = 0, int interval_s = 30)
    {
        std::string why;
        bool skip = false;
        if (!startCamsim(cams, &why, &skip)) {
            if (skip)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        CallbackLog::get().clear();
        log_ = std::make_unique<LogCapture>();
        ASSERT_EQ(ZEPL_Init(nullptr, 16, auto_reconnect, interval_s, CallbackLog::on_connect, CallbackLog::on_video,
                            CallbackLog::on_audio, CallbackLog::on_encode, nullptr, CallbackLog::on_disk,
                            CallbackLog::on_event),
                  ZEPL_OK);
    }

    void TearDown() override
    {
        ZEPL_Release();
        log_.reset();
        stopCamsim();
    }

    // Opens a connection to camera k and waits for its first report; returns the handle.
    ZEPL_HANDLE connect(size_t k, int channel, const char *password = "583920", int *status = nullptr,
                        int send_buf = 0, int recv_buf = 0)
    {
        ZEPL_HANDLE h = nullptr;
        EXPECT_EQ(ZEPL_Connect(send_buf, recv_buf, cams_.cameras()[k].ip.c_str(), 8600, channel, "admin", password,
                               nullptr, 0, 0, 3000, &h),
                  ZEPL_OK);
        int s = CallbackLog::get().wait_status(h, 1, 8000);
        if (status)
            *status = s;
        return h;
    }

    // Camsim's event lines of one kind ("request", "answer", "login", ...), parsed.
    std::vector<cJSON *> events(const std::string &event)
    {
        auto all = camsim_->events();
        std::vector<cJSON *> out;
        for (cJSON *e : all) {
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            const cJSON *tr = cJSON_GetObjectItem(e, "transport");
            if (cJSON_IsString(ev) && event == ev->valuestring && cJSON_IsString(tr) &&
                std::string(tr->valuestring) == "tcp")
                out.push_back(cJSON_Duplicate(e, 1));
        }
        netlab::CamsimProcess::free_events(all);
        return out;
    }

    // Like events(), waiting up to 2 s for at least one line: camsim may log a line just
    // after acting on it, so the client can see the result first.
    std::vector<cJSON *> wait_events(const std::string &event)
    {
        std::vector<cJSON *> list;
        testsupport::pollUntil(
            [&] {
                netlab::CamsimProcess::free_events(list);
                list = events(event);
                return !list.empty();
            },
            2000);
        return list;
    }

    // The last request camsim received with this code, or null (free with cJSON_Delete).
    cJSON *last_request(int code)
    {
        auto list = events("request");
        cJSON *found = nullptr;
        for (cJSON *e : list) {
            const cJSON *c = cJSON_GetObjectItem(e, "code");
            if (cJSON_IsNumber(c) && c->valueint == code) {
                cJSON_Delete(found);
                found = cJSON_Duplicate(e, 1);
            }
        }
        netlab::CamsimProcess::free_events(list);
        return found;
    }

    std::unique_ptr<LogCapture> log_;
};

inline std::string json_str(const cJSON *obj, const char *key)
{
    const cJSON *v = cJSON_GetObjectItem(obj, key);
    return cJSON_IsString(v) ? v->valuestring : "";
}

inline long json_num(const cJSON *obj, const char *key)
{
    const cJSON *v = cJSON_GetObjectItem(obj, key);
    return cJSON_IsNumber(v) ? (long)v->valuedouble : -1;
}
