#pragma once

// The Windows code page of the peer files (Windows-1252): INI files, print projects and
// print jobs written or read by Windows programs.

#include <QByteArray>
#include <QString>

namespace os {

QString decodeWindows1252(const QByteArray& bytes);
// Characters the code page lacks become `replacement`.
QByteArray encodeWindows1252(const QString& text, char replacement = '?');
// The code of a character in the code page, or -1 when the code page lacks it.
int windows1252Code(QChar c);
// Whether every character of the text has a code in the code page.
bool fitsWindows1252(const QString& text);
// Text of a file that may be either: UTF-8 (with or without a byte-order mark) when the
// bytes are valid UTF-8, else the Windows code page.
QString decodeText(const QByteArray& bytes);

} // namespace os
