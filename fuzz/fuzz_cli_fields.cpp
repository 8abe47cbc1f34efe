// libFuzzer target: camtally-cli's settings parsers. The first byte picks the record kind
// and whether the rest is a JSON settings file or key=value words (one per line).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "defaultparams.h"
#include "devparams.h"
#include "paramrecord.h"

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
        record.setJson(rest, &error);
    } else {
        for (const QByteArray &line : rest.split('\n'))
            record.setWord(QString::fromUtf8(line), &error);
    }
    (void)record.toVariant();
    return 0;
}
