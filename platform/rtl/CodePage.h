#pragma once
// 8-bit text where the system keeps it: Windows-1252 (the ANSI page of Brazilian Windows) and
// CP850 (the OEM page), with tables of our own. Characters outside a page become '?'; so do
// the five undefined Windows-1252 bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) when decoding.
#include <QByteArray>
#include <QString>

namespace rtl::codepage {
enum class TCodePage { Windows1252, CP850 };

QByteArray Encode(const QString& Text, TCodePage Page = TCodePage::Windows1252);
QString Decode(const QByteArray& Bytes, TCodePage Page = TCodePage::Windows1252);
// One character each way; ToByte gives '?' for a character outside the page.
char16_t ToChar(unsigned char Byte, TCodePage Page = TCodePage::Windows1252);
unsigned char ToByte(char16_t Char, TCodePage Page = TCodePage::Windows1252);
bool InPage(char16_t Char, TCodePage Page = TCodePage::Windows1252);
}
