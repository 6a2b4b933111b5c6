#pragma once

#include <QByteArray>
#include <QString>

// A text file's bytes read into UTF-8.
struct TDecodedText
{
    QByteArray Utf8;      // without a byte order mark
    QString Encoding;     // ICU's name of the encoding read ("UTF-8", "windows-1251", ...)
};

// Reads `raw` as text. With `encoding` empty, a byte order mark decides
// (UTF-8, UTF-16), else ICU's charset detector, preferring Windows-1251 among
// its candidates for Cyrillic; with `encoding` set, that encoding is used.
// Raises EExchangeError for an empty file, a binary one (naming the line of
// the first zero byte), an encoding ICU doesn't know, and bytes the encoding
// cannot read (naming their line).
TDecodedText DecodeText(const QByteArray &raw, const QString &encoding = QString());

// Whether ICU can convert from the named encoding.
bool IsKnownEncoding(const QString &encoding);
