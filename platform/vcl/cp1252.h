#pragma once
// The system's texts are Windows-1252 bytes; a backend converts them to
// UTF-8 only when it shows them.

#include <string>
#include <string_view>

// Every byte becomes its Unicode character: ASCII unchanged, 0xA0..0xFF the
// Latin-1 characters, 0x80..0x9F the Windows-1252 additions (0x80 euro sign,
// 0x9F Y with diaeresis ...); the five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control of the same value, as
// the system converts them.
std::string Cp1252ToUtf8(std::string_view text);

// The character of one byte.
char32_t Cp1252ToUnicode(unsigned char byte);
