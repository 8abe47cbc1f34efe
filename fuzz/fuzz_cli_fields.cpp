// libFuzzer target: camtally-cli's settings parsers and its checks of outside input. The
// first byte picks the record kind and whether the rest is a JSON settings file (checked as
// the program checks it: UTF-8, no NUL, depth) or key=value words (one per line, each word
// checked as UTF-8 as arguments are); the first 16 bytes of the rest also go through the
// address checks as address, mask, gateway and DNS, and as a range for up to 255 cameras.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include <cstring>

#include "addresschecks.h"
#include "defaultparams.h"
#include "devparams.h"
#include "paramrecord.h"
#include "textinput.h"

namespace {

constexpr RecordKind kKinds[] = {RecordKind::Video, RecordKind::Audio, RecordKind::Osd,
                                 RecordKind::Image, RecordKind::Lamp,  RecordKind::System,
                                 RecordKind::User,  RecordKind::Qwt,   RecordKind::Net};

bool setUp()
{
    registerDevParaTypes();
    initDefaultParams(defaultParams());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    if (size < 1)
        return 0;
    const RecordKind kind = kKinds[(data[0] & 0x7F) % (sizeof kKinds / sizeof kKinds[0])];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    ParamRecord record = ParamRecord::fromDefaults(kind, defaultParams());
    QString error;
    if (data[0] & 0x80) {
        if (isValidUtf8(rest) && checkJsonText(rest, &error))
            record.setJson(rest, &error);
    } else {
        for (const QByteArray &line : rest.split('\n')) {
            QString word;
            if (decodeUtf8(line, QStringLiteral("argument"), &word, &error))
                record.setWord(word, &error);
        }
    }
    (void)record.toVariant();
    if (size >= 17) {
        uint32_t v[4];
        std::memcpy(v, data + 1, sizeof v);
        checkStaticAddress(v[0], v[1], v[2], v[3], &error);
        checkRange(v[0], data[0], v[1], v[2], v[3], &error);
    }
    return 0;
}
