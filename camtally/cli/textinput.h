/*
 * textinput.h - text the command line takes from outside (arguments, the environment,
 * settings and password files): refused with a message when it is not valid UTF-8, too
 * large, or JSON that the parser would change or cannot read, never silently altered.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Settings and password files larger than this are refused before they are read.
constexpr qint64 kMaxInputFileBytes = 1024 * 1024;
// JSON nested deeper than this is refused with its own message (the parser's own limit).
constexpr int kMaxJsonDepth = 1000;

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool isValidUtf8(const QByteArray &bytes);

// Decodes bytes that must be UTF-8; false with *error naming what (e.g. "argument 3").
bool decodeUtf8(const QByteArray &bytes, const QString &what, QString *text, QString *error);

// The program's arguments after its name, each strictly UTF-8 (the locale's decoding would
// turn a bad byte into U+FFFD without a word); false with *error naming the argument.
bool decodeArguments(int argc, char **argv, QStringList *args, QString *error);

// The whole file, refused when it cannot be read, is larger than kMaxInputFileBytes or is
// not UTF-8.
bool readTextFile(const QString &path, QByteArray *bytes, QString *error);

// Checks JSON text before it is parsed: no string with a NUL character (\u0000 would cut
// the string short) and nesting no deeper than kMaxJsonDepth.
bool checkJsonText(const QByteArray &text, QString *error);
