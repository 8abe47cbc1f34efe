// Firmware upgrade and file import by the device object against camsim, with files written
// by camfile: the step sequence, the chunk size by firmware version, the camera's check of
// what it received, failure on old firmware ending in a reboot request, and an abort.
#include <QString>
#include <cstdlib>

#include "lx_net_fixture.h"

namespace {

struct Steps {
    std::mutex lock;
    std::vector<std::pair<int, int>> list;
    void add(int step, int value)
    {
        std::lock_guard<std::mutex> g(lock);
        list.push_back({step, value});
    }
    std::vector<int> steps()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<int> out;
        for (auto &s : list)
            if (out.empty() || out.back() != s.first || s.first != 5) // collapse upload progress
                out.push_back(s.first);
        return out;
    }
};

class LxTransfer : public LxNet {
protected:
    std::string make_file(const char *kind, const std::string &extra = "")
    {
        const char *camfile = getenv("CAMFILE");
        if (!camfile)
            return "";
        std::string out = camsim_->dir() + "/" + kind + ".bin";
        std::string cmd = std::string(camfile) + " " + kind + " --model IPC-2130 --random-bytes 300000 --out " + out +
                          " " + extra;
        return std::system(cmd.c_str()) == 0 ? out : "";
    }
    std::vector<long> request_lengths(int code)
    {
        auto all = camsim_->events();
        std::vector<long> out;
        for (cJSON *e : all) {
            const cJSON *c = cJSON_GetObjectItem(e, "code");
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            if (cJSON_IsNumber(c) && c->valueint == code && std::string(ev->valuestring) == "request")
                out.push_back((long)cJSON_GetObjectItem(e, "length")->valuedouble);
        }
        netlab::CamsimProcess::free_events(all);
        return out;
    }
    std::shared_ptr<ZEPLDevice> camera(const std::string &keys)
    {
        netlab::ScenarioBuilder cams;
        cams.subnet("192.168.50", 101, 1, keys);
        start(cams);
        if (IsSkipped())
            return nullptr;
        auto found = search();
        EXPECT_EQ(found.size(), 1);
        return found.empty() ? nullptr : connected(found[0]);
    }
};

TEST_F(LxTransfer, UpgradeRunsThroughEveryStep)
{
    auto dev = camera(R"("version": "V01.06.57", "burn_step": 50)");
    ASSERT_TRUE(dev);
    std::string file = make_file("firmware");
    ASSERT_FALSE(file.empty()) << "camfile";
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(file)), LXt_Success);
    EXPECT_TRUE(dev->isFirmwareFileModelMatched());
    Steps steps;
    ASSERT_EQ(dev->upgradeFimrware([&](UpgradeFirmwareStep s, int v) { steps.add(s, v); }), LXt_Success);
    EXPECT_EQ(steps.steps(), (std::vector<int>{0, 2, 4, 5, 6, 8, 10, 11, 11, 12}));
    EXPECT_EQ(steps.list[steps.list.size() - 2].second, 100) << "the last burn step";
    auto chunks = request_lengths(0x4682);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 32768) << "V01.06.57 takes 32 KiB chunks";
    EXPECT_EQ(dev->getDevStatus(), DevIdle);
    EXPECT_EQ(request_lengths(0x4686).size(), 1u) << "finished once";
}

TEST_F(LxTransfer, OldFirmwareTakesSmallChunks)
{
    auto dev = camera(R"("version": "V01.06.56", "burn_step": 100)");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    EXPECT_EQ(dev->upgradeFimrware(nullptr), LXt_Success);
    auto chunks = request_lengths(0x4682);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 4096) << "below V01.06.57 chunks are 4 KiB";
    EXPECT_EQ(chunks.size(), (300000u + 4095u) / 4096u);
}

TEST_F(LxTransfer, RefusedFinishOnOldFirmwareRequestsAReboot)
{
    auto dev = camera(R"("version": "V01.06.27", "tcp_results": {"0x4683": 151})");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    Steps steps;
    EXPECT_EQ(dev->upgradeFimrware([&](UpgradeFirmwareStep s, int v) { steps.add(s, v); }), LXt_Failed);
    EXPECT_EQ(steps.steps().back(), VerifyDataFail);
    EXPECT_EQ(request_lengths(0x4686).size(), 1u) << "the upgrade was finished";
    EXPECT_EQ(request_lengths(0x3A80).size(), 1u) << "and the old camera rebooted";
}

TEST_F(LxTransfer, AbortDuringTheBurn)
{
    auto dev = camera(R"("version": "V01.09.45", "burn_step": 10)");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    ZEPLDevice *raw = dev.get();
    LXt_Error result = dev->upgradeFimrware([&](UpgradeFirmwareStep s, int) {
        if (s == BurnStep)
            raw->setDevStatus(DevIdle);
    });
    EXPECT_EQ(result, LXt_Failed);
    EXPECT_TRUE(request_lengths(0x4686).empty()) << "an abort in the burn sends no finish";
}

TEST_F(LxTransfer, ImportOfAConfigurationFile)
{
    auto dev = camera(R"("version": "V01.06.56")");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkConfigFile(QString::fromStdString(make_file("config"))), LXt_Success);
    Steps steps;
    std::vector<int> kinds;
    ASSERT_EQ(dev->importConfigFile([&](int kind, ImportFileStep s, int v) {
        kinds.push_back(kind);
        steps.add(s, v);
    }),
              LXt_Success);
    EXPECT_EQ(steps.steps(), (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(kinds.front(), 0) << "configuration files report kind 0";
    auto chunks = request_lengths(0x4882);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 4096);
    auto all = camsim_->events();
    bool checked = false;
    for (cJSON *e : all) {
        const cJSON *ev = cJSON_GetObjectItem(e, "event");
        if (cJSON_IsString(ev) && std::string(ev->valuestring) == "import" && cJSON_IsTrue(cJSON_GetObjectItem(e, "crc_ok")))
            checked = true;
    }
    netlab::CamsimProcess::free_events(all);
    EXPECT_TRUE(checked) << "the camera found the upload matching the header";
}

} // namespace
