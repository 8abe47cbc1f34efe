/*
 * zepldevice_p.cpp - a device's private state: its construction and registration for the
 * library's callbacks, handle lookups, and the per-thread record of library results.
 */
#include "zepldevice_p.h"

#include <QDebug>
#include <cstring>

#include "deviceregistry.h"

namespace {

// Per thread, so that a batch running many devices on many threads reads its own result.
thread_local int t_last_result = 0;

} // namespace

ZEPLDeviceImpl::ZEPLDeviceImpl()
{
    memset(&record, 0, sizeof record);
    initSearchRecordDefaults(&record);
    mallocStreamRingBuf();
    registerDevice(this);
}

ZEPLDeviceImpl::~ZEPLDeviceImpl()
{
    unregisterDevice(this);
    for (auto &s : streams)
        delete s.ring;
}

ZEPL_HANDLE ZEPLDeviceImpl::commandHandle() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return cmd_handle;
}

int ZEPLDeviceImpl::noteResult(int ret)
{
    t_last_result = ret;
    return ret;
}

int ZEPLDeviceImpl::lastResult()
{
    return t_last_result;
}

LXt_Error ZEPLDeviceImpl::deviceResult(int ret, const char *what)
{
    noteResult(ret);
    if (ret == ZEPL_OK)
        return LXt_Success;
    qCritical().noquote() << what << QString("ret = %1").arg(ret);
    return LXt_DeviceFailed;
}

int ZEPLDeviceImpl::channelOf(ZEPL_HANDLE handle) const
{
    for (int ch = 0; ch < 2; ++ch)
        if (handle && streams[ch].handle == handle)
            return ch;
    return -1;
}
