/*
 * Converts text between UTF-8 and UTF-16 and reads numbers out of zero-terminated text, with no
 * state kept between calls. Decoding classifies a lead byte, checks each continuation byte while
 * gathering its bits, and passes the finished code point to an append helper; encoding joins
 * surrogate pairs first and then does the same. The number readers share one helper for white
 * space and sign, and they rely on the terminating zero to stop their loops. ScanVersion reads
 * through the decimal reader, so its numbers saturate in the same way.
 */
#include "platform/WinString.h"

#include <climits>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the sequence a lead byte starts (0 when it cannot start one) and its first bits.
int SequenceLength(unsigned char lead, char32_t* bits) {
  if (lead < 0x80) { *bits = lead; return 1; }
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 would pass
  // U+10FFFF, so neither range is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) { *bits = lead & 0x1F; return 2; }
  if (lead >= 0xE0 && lead <= 0xEF) { *bits = lead & 0x0F; return 3; }
  if (lead >= 0xF0 && lead <= 0xF4) { *bits = lead & 0x07; return 4; }
  return 0;
}

// The allowed range of the second byte, which rules out overlong forms and surrogates.
bool SecondByteOk(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  // A larger second byte after 0xF4 would give a code point above U+10FFFF, which a surrogate pair
  // cannot hold.
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return second >= 0x80 && second <= 0xBF;
}

bool IsSpace(WCHAR c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Index of the first character after leading white space and an optional sign.
size_t SkipSpaceAndSign(const WCHAR* text, bool* negative) {
  size_t i = 0;
  while (IsSpace(text[i])) ++i;
  *negative = text[i] == '-';
  // One sign at most is taken, so "+-5" stops at the minus and the readers find no digit.
  if (text[i] == '+' || text[i] == '-') ++i;
  return i;
}

int HexDigit(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%d" reading of one number at text[i]: white space, sign, digits. Returns false when no
// digit was read. Values past the 32-bit range wrap as the C runtime's scanf does not define;
// we saturate like the decimal reader.
bool ScanDecimal(const WCHAR* text, size_t& i, int32_t* out) {
  size_t end = 0;
  bool negative = false;
  const size_t p = i + SkipSpaceAndSign(text + i, &negative);
  // WcsToL10 returns 0 both for "0" and for no digits, so the digit is checked first; i moves only
  // on success.
  if (text[p] < '0' || text[p] > '9') return false;
  *out = WcsToL10(text + i, &end);
  i += end;
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and four-byte sequences yield two.
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    const int len = SequenceLength(lead, &cp);
    if (len == 0) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    int k = 1;
    for (; k < len && i + k < n; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      const bool ok = (k == 1) ? SecondByteOk(lead, c) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (k < len) {
      AppendUtf16(out, kReplacement);
      // Only the accepted bytes are skipped, so the one that broke the sequence is read again as a
      // lead: E2 82 41 gives U+FFFD and then "A".
      i += k;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A single unit needs at most three bytes, and a surrogate pair needs four for its two units.
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

size_t WcsLen(const WCHAR* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool WcsEqual(const WCHAR* a, const WCHAR* b) {
  const WCHAR* x = a ? a : u"";
  const WCHAR* y = b ? b : u"";
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  // Equal only if both texts ended together; when one is a prefix of the other, a zero meets a
  // non-zero unit.
  return *x == *y;
}

int32_t WcsToL10(const WCHAR* text, size_t* end) {
  // Set before any return, so a text without digits reports 0 even when spaces or a sign were
  // passed over.
  if (end) *end = 0;
  if (text == nullptr) return 0;
  bool negative = false;
  size_t i = SkipSpaceAndSign(text, &negative);
  if (text[i] < '0' || text[i] > '9') return 0;
  int64_t value = 0;
  bool overflow = false;
  while (text[i] >= '0' && text[i] <= '9') {
    // Once past the limit the value is frozen, which keeps the 64-bit arithmetic in range, while
    // the remaining digits are still consumed for end.
    if (!overflow) {
      value = value * 10 + (text[i] - '0');
      // The limit is one above INT32_MAX because "-2147483648" needs that magnitude; the same
      // digits without a minus are caught below.
      if (value > static_cast<int64_t>(INT32_MAX) + 1) overflow = true;
    }
    ++i;
  }
  if (end) *end = i;
  if (negative) {
    if (overflow || -value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(-value);
  }
  if (overflow || value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

bool ScanHex(const WCHAR* text, uint32_t* out) {
  if (text == nullptr || out == nullptr) return false;
  bool negative = false;
  size_t i = SkipSpaceAndSign(text, &negative);
  // The prefix is skipped only when a hex digit follows it, so "0xg" still reads its leading 0.
  if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigit(text[i + 2]) >= 0) i += 2;
  if (HexDigit(text[i]) < 0) return false;
  uint32_t value = 0;
  // Each digit shifts the earlier ones up, so "123456789" ends as 0x23456789.
  for (; HexDigit(text[i]) >= 0; ++i) value = (value << 4) | static_cast<uint32_t>(HexDigit(text[i]));
  *out = negative ? 0u - value : value;
  return true;
}

int ScanVersion(const WCHAR* text, int32_t* major, int32_t* minor) {
  if (text == nullptr) return 0;
  size_t i = 0;
  int32_t a = 0;
  if (!ScanDecimal(text, i, &a)) return 0;
  if (major) *major = a;
  if (text[i] != '.') return 1;
  ++i;
  int32_t b = 0;
  // White space and a sign are allowed after the dot too; if no number follows, minor stays
  // untouched.
  if (!ScanDecimal(text, i, &b)) return 1;
  if (minor) *minor = b;
  return 2;
}

std::u16string FormatInt(int32_t value) {
  const std::string s = std::to_string(value);
  // The decimal text is plain ASCII, so widening each character is a complete conversion.
  return std::u16string(s.begin(), s.end());
}
