/*
 * lx_net_fixture.h - an lxzepl test against camsim: the shared fixture's lab and camsim
 * (tests/support), the SDK started in the pc namespace, searches, connected devices and
 * camsim's event log.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cjson/cJSON.h>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "camsim_process.h"
#include "lab_fixture.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "netlab.h"
#include "poll_until.h"
#include "scenario_builder.h"


// The shared polling helper (tests/support/poll_until.h).
template <class Pred> inline bool wait_until(Pred pred, int timeout_ms)
{
    return testsupport::pollUntil(pred, timeout_ms);
}

// The shared fixture's camsim level (lab, camsim, this thread in the pc namespace) with the
// SDK started there.
class LxNet : public ::testing::Test, protected testsupport::CamsimFixture {
protected:
    void start(const netlab::ScenarioBuilder &cams, int auto_reconnect_s = 30)
    {
        std::string why;
        bool skip = false;
        if (!startCamsim(cams, &why, &skip)) {
            if (skip)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
        ASSERT_EQ(ZEPLSdk::init(nullptr, 128, 1, auto_reconnect_s), LXt_Success);
        EXPECT_EQ(ZEPLSdk::init(nullptr, 128, 1, auto_reconnect_s), LXt_AlreadyInited);
    }
    void TearDown() override
    {
        devices_.clear();
        ZEPLSdk::release();
        unsetenv("ZEPL_LAN_INTERFACES");
        stopCamsim();
    }
    // Searches until every camera is in the table (bounded).
    QList<_tag_wqs_lan_search_userdata_s> search()
    {
        QList<_tag_wqs_lan_search_userdata_s> found;
        for (int round = 0; round < 5 && found.size() < (int)cams_.cameras().size(); ++round) {
            ZEPLSdk::lanSearchOnce(); // a datagram can be lost: search again until all answered
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            found = ZEPLSdk::getSearchedDeviceUserdatas();
        }
        return found;
    }
    // A device for camera k, connected with the default credentials.
    std::shared_ptr<ZEPLDevice> connected(const _tag_wqs_lan_search_userdata_s &rec)
    {
        auto dev = std::make_shared<ZEPLDevice>();
        dev->setUserData(rec);
        dev->setParam(rec.address, rec.tcp_port);
        dev->setLogin("admin", "583920");
        EXPECT_EQ(dev->connect(5000), LXt_Success);
        EXPECT_TRUE(wait_until([&] { return dev->getConnectStatus() == ChannelConnected; }, 5000)) << dev->getConnectStatus();
        devices_.push_back(dev);
        return dev;
    }
    std::string last_payload(int code, const char *transport = "tcp")
    {
        auto all = camsim_->events();
        std::string payload;
        for (cJSON *e : all) {
            const cJSON *c = cJSON_GetObjectItem(e, "code");
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            const cJSON *tr = cJSON_GetObjectItem(e, "transport");
            const cJSON *p = cJSON_GetObjectItem(e, "payload");
            if (cJSON_IsNumber(c) && c->valueint == code && cJSON_IsString(ev) &&
                std::string(ev->valuestring) == "request" && cJSON_IsString(tr) && transport == std::string(tr->valuestring) &&
                cJSON_IsString(p))
                payload = p->valuestring;
        }
        netlab::CamsimProcess::free_events(all);
        return payload;
    }
    std::vector<std::shared_ptr<ZEPLDevice>> devices_;
};

