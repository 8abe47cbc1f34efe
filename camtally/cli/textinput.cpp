/*
 * textinput.cpp - UTF-8 and JSON checks of outside text.
 */
#include "textinput.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The length of the sequence a lead byte starts and the smallest code point it may carry;
// 0 for a byte that cannot lead.
int sequenceLength(unsigned char lead, uint32_t *minimum)
{
    // UTF-8 lead-byte patterns are 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx. Continuation bytes
    // (10xxxxxx) and bytes from 0xF8 up get 0.
    if (lead < 0x80) {
        *minimum = 0;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        *minimum = 0x80;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        *minimum = 0x800;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        *minimum = 0x10000;
        return 4;
    }
    return 0;
}

// A "\u0000" escape at text[i] (the backslash).
bool isNulEscape(const QByteArray &text, int i)
{
    return i + 5 < text.size() && text[i + 1] == 'u' && text.mid(i + 2, 4) == "0000";
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        uint32_t minimum = 0;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = sequenceLength(lead, &minimum);
        if (length == 0 || i + length > n)
            return false;
        // A lead byte keeps its low 7 - length bits: 0x1F for two bytes, 0x0F for three and 0x07
        // for four.
        uint32_t cp = length == 1 ? lead : (lead & (0x7Fu >> length));
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates: C0 80 decodes to 0,
        // which is below the two-byte minimum of 0x80, and ED A0 80 decodes to 0xD800.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool decodeUtf8(const QByteArray &bytes, const QString &what, QString *text, QString *error)
{
    if (!isValidUtf8(bytes)) {
        *error = QStringLiteral("%1 is not valid UTF-8").arg(what);
        return false;
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

// Starts at argv[1], skipping the program name. The error names the argument by its argv index,
// and decoding stops at the first bad argument, leaving args with the ones before it.
bool decodeArguments(int argc, char **argv, QStringList *args, QString *error)
{
    args->clear();
    for (int i = 1; i < argc; ++i) {
        QString text;
        if (!decodeUtf8(QByteArray(argv[i]), QStringLiteral("argument %1").arg(i), &text, error))
            return false;
        *args << text;
    }
    return true;
}

bool readTextFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read file '%1'").arg(path);
        return false;
    }
    if (file.size() > kMaxInputFileBytes) {
        *error = QStringLiteral("'%1' is larger than 1 MiB").arg(path);
        return false;
    }
    // The size check above may race a growing file; read no more than the limit allows.
    *bytes = file.read(kMaxInputFileBytes + 1);
    // Reading one byte past the limit lets this check catch a file that grew after the size test
    // above.
    if (bytes->size() > kMaxInputFileBytes) {
        *error = QStringLiteral("'%1' is larger than 1 MiB").arg(path);
        return false;
    }
    if (!isValidUtf8(*bytes)) {
        *error = QStringLiteral("'%1' is not valid UTF-8").arg(path);
        return false;
    }
    return true;
}

bool checkJsonText(const QByteArray &text, QString *error)
{
    bool inString = false;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            *error = QStringLiteral("the JSON holds a NUL byte");
            return false;
        }
        if (inString) {
            if (c == '\\') {
                if (isNulEscape(text, i)) {
                    *error = QStringLiteral("a JSON string holds a NUL character (\\u0000)");
                    return false;
                }
                ++i; // the escaped character
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) {
                *error = QStringLiteral("the JSON is nested deeper than %1 levels").arg(kMaxJsonDepth);
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}
