// UTF-16 text helpers: conversions to and from UTF-8 (as the UTF-8 code page converts, an
// invalid sequence becoming U+FFFD), the number readers the engine uses on skin text, and
// small string utilities. Every count is in UTF-16 units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// UTF-8 bytes to UTF-16; each invalid or truncated sequence becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
inline std::string Utf16ToUtf8(const WCHAR* text) {
  return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

// Length of a zero-terminated UTF-16 text; 0 for null.
size_t WcsLen(const WCHAR* text);
// Exact comparison, a null text counting as empty.
bool WcsEqual(const WCHAR* a, const WCHAR* b);

// Decimal like wcstol base 10 on a 32-bit long: leading white space, an optional sign, digits;
// saturates at the 32-bit range; 0 when no digit follows. end (optional) gets the stop index.
int32_t WcsToL10(const WCHAR* text, size_t* end = nullptr);
// Hexadecimal like "%x": leading white space, an optional sign, optional "0x"/"0X", hex digits,
// the low 32 bits kept (a minus negates them). Returns false (out untouched) when no digit was read.
bool ScanHex(const WCHAR* text, uint32_t* out);
// "%d.%d": returns how many of the two numbers were read (0, 1 or 2).
int ScanVersion(const WCHAR* text, int32_t* major, int32_t* minor);
// "%d".
std::u16string FormatInt(int32_t value);
