/*
 * Decodes, folds and compares path text one code point at a time, and converts between engine and
 * system paths. The comparisons walk both texts in step through a decoder and FoldCase, so neither
 * needs a folded copy. Malformed input is not rejected: the decoders return a surrogate value for
 * it, which FoldCase leaves alone.
 */
#include "platform/Path.h"

#include <locale.h>
#include <wctype.h>

#include "platform/WinString.h"

namespace {

// The simple upper-case mappings of the C library's Unicode locale; ASCII alone when that
// locale is missing.
locale_t CaseLocale() {
  // Created once, on first use, and kept; a null result is remembered too, and FoldCase then folds
  // ASCII only.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Reads one code point at i (an unpaired surrogate is itself) and advances i.
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size()) {
    char32_t low = text[i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++i;
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

// Reads one UTF-8 code point at i; a byte that starts no valid sequence is 0xDC00 + byte, so
// that it compares as itself.
char32_t NextUtf8(std::string_view text, size_t& i) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
  // lead, such as a stray continuation byte.
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return b;
  }
  // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
  // text is caught before any read past it.
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return 0xDC00 + b;
  }
  static constexpr unsigned char kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = b & kLeadMask[extra];
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(text[i + k]);
    if ((t >> 6) != 2) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
      // the next call.
      ++i;
      return 0xDC00 + b;
    }
    c = (c << 6) | (t & 0x3F);
  }
  i += extra + 1;
  return c;
}

}  // namespace

bool IsAbsolutePath(std::u16string_view path) { return !path.empty() && IsPathSeparator(path[0]); }

bool IsConfinedPath(std::u16string_view path) {
  if (IsAbsolutePath(path)) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    // Whole components are compared: "a\..\b" is refused, while "a..b" passes.
    if (path.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 0x20 : c;
  locale_t locale = CaseLocale();
  if (!locale || (c >= 0xD800 && c <= 0xDFFF)) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca = FoldCase(NextCodePoint(a, i));
    char32_t cb = FoldCase(NextCodePoint(b, j));
    // Code points order differently from UTF-16 units: U+10000 sorts after U+FFFF here, though its
    // first unit is D800.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::u16string UpperCaseText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = FoldCase(NextCodePoint(text, i));
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

bool EqualNoCaseUtf8(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextUtf8(a, i)) != FoldCase(NextUtf8(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

std::string ToSystemPath(std::u16string_view path) {
  std::string out = Utf16ToUtf8(path);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so this replaces only real
    // backslashes.
    if (c == '\\') c = '/';
  }
  return out;
}

std::u16string FromSystemPath(std::string_view path) {
  std::u16string out = Utf8ToUtf16(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}
