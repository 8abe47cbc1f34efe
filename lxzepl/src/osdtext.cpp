/*
 * osdtext.cpp - firmware version test and GBK conversion of OSD channel titles.
 */
#include "osdtext.h"

#include <cctype>
#include <tuple>

#include <QString>
#include <QTextCodec>

#include "decimalscan.h"
#include "lxzepl/zepl_params.h"

bool osdNeedsGbk(const char *software_version)
{
    // An empty version cannot be classified; new firmware is the common case and a UTF-8
    // title is still readable text on a camera that expected GBK, so UTF-8 it is.
    if (!software_version || !*software_version)
        return false;
    // The version is matched as "V%d.%d.%d" after upper-casing; only the V has a case, and
    // numbers that cannot be read count as 0 (old firmware).
    int numbers[3] = {0, 0, 0};
    const char *p = software_version;
    if (toupper(static_cast<unsigned char>(*p)) == 'V') {
        ++p;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                if (*p != '.')
                    break;
                ++p;
            }
            if (!scanDecimal(&p, &numbers[i]))
                break;
        }
    }
    // Compared as numbers: the same order as the zero-padded "Vxx.xx.xx" text for every
    // two-digit part, and still right when a part reaches 100.
    return std::make_tuple(numbers[0], numbers[1], numbers[2]) < std::make_tuple(1, 9, 45);
}

QByteArray osdTitleText(const char *title, size_t width, bool gbk)
{
    if (!title)
        return QByteArray();
    const QByteArray utf8(title, static_cast<int>(qstrnlen(title, static_cast<uint>(width))));
    if (!gbk)
        return utf8;
    QTextCodec *codec = QTextCodec::codecForName("GBK");
    if (!codec) {
        qWarning("no GBK text codec: OSD title sent empty");
        return QByteArray();
    }
    return codec->fromUnicode(QString::fromUtf8(utf8));
}
