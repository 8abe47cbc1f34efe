// Feeds arbitrary text to lxzepl's answer parsers and to the OSD title encoding; the first
// byte picks which. Texts are handed over with a length and no terminator, as libzepl does,
// in a buffer of exactly that size so that a read past it is caught.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "hmessageparse.h"
#include "lxzepl/zepl_params.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Every text field of a parsed record must stay terminated inside its width.
void checkTerminated(const _tag_wqs_lan_search_userdata_s &r)
{
    const std::pair<const char *, size_t> texts[] = {
        {r.model, sizeof r.model},       {r.model2, sizeof r.model2},     {r.device_name, sizeof r.device_name},
        {r.software_version, sizeof r.software_version},                  {r.mac, sizeof r.mac},
        {r.cloud_id, sizeof r.cloud_id}, {r.serial_no, sizeof r.serial_no}, {r.address, sizeof r.address},
        {r.submask, sizeof r.submask},   {r.gateway, sizeof r.gateway},   {r.dns, sizeof r.dns},
        {r.p2p_id, sizeof r.p2p_id},     {r.p2p_qrcode, sizeof r.p2p_qrcode}};
    for (const auto &t : texts)
        if (!memchr(t.first, 0, t.second))
            __builtin_trap();
}

void osdTitle(const std::vector<char> &text)
{
    const std::string version(text.begin(), text.end());
    osd_param_s osd{};
    std::copy_n(text.begin(), std::min(text.size(), sizeof osd.channel_text), osd.channel_text);
    char body[4096];
    const int written = osd.toJson(body, sizeof body, osdNeedsGbk(version.c_str()));
    if (written < 0 || static_cast<size_t>(written) != strlen(body))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const std::vector<char> text(data + 1, data + size);
    const char *p = text.empty() ? nullptr : text.data();
    const int length = static_cast<int>(text.size());
    switch (data[0] % 6) {
    case 0: {
        _tag_wqs_lan_search_userdata_s record;
        initSearchRecordDefaults(&record);
        if (HMessageParse::parseLanSearchData(p, length, &record) == 0)
            checkTerminated(record);
        break;
    }
    case 1: {
        _tag_venc_param_s video{};
        _tag_aenc_param_s audio{};
        HMessageParse::parseCodecInfo(p, length, &video, &audio);
        break;
    }
    case 2: {
        DevWifiData wifi{};
        HMessageParse::parseWifiData(p, length, &wifi);
        break;
    }
    case 3: {
        Dev4gSignal cellular{};
        HMessageParse::parse4gSignal(p, length, &cellular);
        break;
    }
    case 4: {
        StorageDisk disk{};
        HMessageParse::parseStorageDisk(p, length, &disk);
        break;
    }
    default:
        osdTitle(text);
        break;
    }
    return 0;
}
