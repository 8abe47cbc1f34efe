// A device's connection handles without a camera: a connection that ends on request (closed
// by the device itself, or reported closed by the library) leaves no handle behind, so no
// later request can reach it and no later report from it is taken for the device's own.
// A connection that is merely lost keeps its handle: the library logs in again on it.
#include <gtest/gtest.h>

#include <functional>

#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

namespace {

constexpr int kCommand = -1;

struct HandleCase {
    const char *name;
    int channel; // kCommand, or the stream channel
    std::function<void(ZEPLDevice &, ZEPL_HANDLE)> end;
    bool forgotten;
    int status; // the status afterwards
};

void PrintTo(const HandleCase &c, std::ostream *os)
{
    *os << c.name;
}

class LxHandles : public ::testing::TestWithParam<HandleCase> {
protected:
    // A value the library never issued: ZEPL_Disconnect on it sends nothing anywhere.
    static ZEPL_HANDLE fake() { return reinterpret_cast<ZEPL_HANDLE>(0x5150); }
    ZEPL_HANDLE held(int channel)
    {
        std::lock_guard<std::mutex> g(ZEPLDeviceImpl::of(dev_)->mutex);
        return channel == kCommand ? ZEPLDeviceImpl::of(dev_)->cmd_handle : ZEPLDeviceImpl::of(dev_)->streams[channel].handle;
    }
    int status(int channel)
    {
        return channel == kCommand ? dev_.getConnectStatus() : dev_.getStreamStatus((StreamChannel)channel);
    }
    // A request on the connection: LXt_NotConnected when the device holds no handle.
    LXt_Error request(int channel)
    {
        return channel == kCommand ? dev_.rebootDevice() : dev_.enableMediaTransmit((StreamChannel)channel, true, true);
    }
    ZEPLDevice dev_;
};

TEST_P(LxHandles, EndOfConnection)
{
    const HandleCase &c = GetParam();
    ZEPLDeviceImpl *d = ZEPLDeviceImpl::of(dev_);
    {
        std::lock_guard<std::mutex> g(d->mutex);
        if (c.channel == kCommand)
            d->cmd_handle = fake();
        else
            d->streams[c.channel].handle = fake();
    }
    d->onConnectStatus(fake(), ZEPL_CONN_CONNECTED);
    ASSERT_EQ(status(c.channel), ChannelConnected);

    c.end(dev_, fake());
    EXPECT_EQ(status(c.channel), c.status);
    EXPECT_EQ(held(c.channel), c.forgotten ? nullptr : fake());
    if (!c.forgotten)
        return;
    EXPECT_EQ(request(c.channel), LXt_NotConnected) << "nothing goes out on an ended connection";
    d->onConnectStatus(fake(), ZEPL_CONN_CONNECTED);
    EXPECT_EQ(status(c.channel), ChannelClosed) << "a late report from the old connection is not ours";
}

void reportClosed(ZEPLDevice &dev, ZEPL_HANDLE h)
{
    ZEPLDeviceImpl::of(dev)->onConnectStatus(h, ZEPL_CONN_CLOSED);
}

void reportLost(ZEPLDevice &dev, ZEPL_HANDLE h)
{
    ZEPLDeviceImpl::of(dev)->onConnectStatus(h, ZEPL_CONN_LOST);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LxHandles,
    ::testing::Values(
        HandleCase{"CommandDisconnected", kCommand, [](ZEPLDevice &dev, ZEPL_HANDLE) { dev.disconnect(); }, true,
                   ChannelClosed},
        HandleCase{"CommandReportedClosed", kCommand, reportClosed, true, ChannelClosed},
        HandleCase{"CommandLostKeepsItsHandle", kCommand, reportLost, false, ChannelLost},
        HandleCase{"StreamClosed", SubStream, [](ZEPLDevice &dev, ZEPL_HANDLE) { dev.closeStream(SubStream); }, true,
                   ChannelClosed},
        HandleCase{"StreamReportedClosed", MainStream, reportClosed, true, ChannelClosed},
        HandleCase{"StreamLostKeepsItsHandle", MainStream, reportLost, false, ChannelLost}),
    [](const ::testing::TestParamInfo<HandleCase> &info) { return std::string(info.param.name); });

TEST(LxHandlesIdle, DisconnectWithoutAConnectionChangesNothing)
{
    ZEPLDevice dev;
    dev.disconnect();
    EXPECT_EQ(dev.getConnectStatus(), ChannelIdle);
}

} // namespace
