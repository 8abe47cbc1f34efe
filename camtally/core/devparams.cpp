/*
 * devparams.cpp - meta-type registration of the parameter records and the helpers that move
 * text in and out of their fixed UTF-8 fields.
 */
#include "devparams.h"

#include <cstring>

#include <QByteArray>
#include <QString>

namespace {

// The exact registered name of each record: forms, the worker and saved variants agree on it.
template <class T> struct ParaName;
#define DEVPARA_NAME(T)                                                                        \
    template <> struct ParaName<T> {                                                           \
        static constexpr const char *value = #T;                                               \
    }
DEVPARA_NAME(DevVideoPara);
DEVPARA_NAME(DevAudioPara);
DEVPARA_NAME(DevImagePara);
DEVPARA_NAME(DevLampPara);
DEVPARA_NAME(DevQWTPara);
DEVPARA_NAME(DevNetPara);
DEVPARA_NAME(DevOSDPara);
DEVPARA_NAME(DevSystemPara);
DEVPARA_NAME(DevAccountPara);
DEVPARA_NAME(DevPtzPara);
#undef DEVPARA_NAME

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

template <class T> int devParaTypeId()
{
    // Function-local static: the registration runs once, thread-safely, on first use.
    static const int id = qRegisterMetaType<T>(ParaName<T>::value);
    return id;
}

template int devParaTypeId<DevVideoPara>();
template int devParaTypeId<DevAudioPara>();
template int devParaTypeId<DevImagePara>();
template int devParaTypeId<DevLampPara>();
template int devParaTypeId<DevQWTPara>();
template int devParaTypeId<DevNetPara>();
template int devParaTypeId<DevOSDPara>();
template int devParaTypeId<DevSystemPara>();
template int devParaTypeId<DevAccountPara>();
template int devParaTypeId<DevPtzPara>();

void registerDevParaTypes()
{
    devParaTypeId<DevVideoPara>();
    devParaTypeId<DevAudioPara>();
    devParaTypeId<DevImagePara>();
    devParaTypeId<DevLampPara>();
    devParaTypeId<DevQWTPara>();
    devParaTypeId<DevNetPara>();
    devParaTypeId<DevOSDPara>();
    devParaTypeId<DevSystemPara>();
    devParaTypeId<DevAccountPara>();
    devParaTypeId<DevPtzPara>();
}

void copyTextField(char *field, size_t size, const QString &text)
{
    if (size == 0)
        return;
    std::memset(field, 0, size);
    const QByteArray utf8 = text.toUtf8();
    size_t length = static_cast<size_t>(utf8.size());
    if (length > size - 1) {
        length = size - 1;
        // A half character would make the camera show garbage (or refuse the body).
        while (length > 0 && isUtf8Continuation(utf8.at(static_cast<int>(length))))
            --length;
    }
    std::memcpy(field, utf8.constData(), length);
}

QString textField(const char *field, size_t size)
{
    const void *end = std::memchr(field, 0, size);
    const size_t length = end ? static_cast<size_t>(static_cast<const char *>(end) - field) : size;
    return QString::fromUtf8(field, static_cast<int>(length));
}

QString serialOf(const _tag_wqs_lan_search_userdata_s &record)
{
    return textField(record.serial_no, sizeof record.serial_no);
}

QString addressOf(const _tag_wqs_lan_search_userdata_s &record)
{
    return textField(record.address, sizeof record.address);
}
