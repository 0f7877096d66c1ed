/*
 * Checks the text helpers at their edges: conversion between UTF-8 and UTF-16, and the decimal,
 * hexadecimal and version readers. Malformed text turns into U+FFFD instead of an error, and
 * decimal values out of range clamp to the int32_t limits. The scanning readers report success by
 * return value and write their results through pointers.
 */
#include <gtest/gtest.h>

#include "platform/WinString.h"

TEST(WinString, Utf8RoundTripAndReplacement) {
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8\xAD"), u"a中");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("x\xFFy"), u"x\uFFFDy");
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD");          // truncated at the end
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");    // overlong form
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(Utf16ToUtf8(u"中\U0001F600"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // A high surrogate without its partner becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(WinString, DecimalReaderLikeWcstol) {
  struct Case {
    const char16_t* text;
    int32_t value;
  } cases[] = {
      {u"12", 12},          {u"  -7x", -7},          {u"+3", 3},          {u"abc", 0},
      {u"", 0},             {u"99999999999", INT32_MAX}, {u"-99999999999", INT32_MIN},
      {u"2147483647", INT32_MAX}, {u"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(WcsToL10(c.text), c.value) << Utf16ToUtf8(c.text);
  EXPECT_EQ(WcsToL10(nullptr), 0);
}

TEST(WinString, HexAndVersionReaders) {
  uint32_t v = 7;
  EXPECT_TRUE(ScanHex(u"0xb66d32", &v));
  EXPECT_EQ(v, 0xb66d32u);
  EXPECT_TRUE(ScanHex(u" FF00ff", &v));
  EXPECT_EQ(v, 0xFF00FFu);
  // A minus sign negates modulo 2^32, so -1 gives all bits set.
  EXPECT_TRUE(ScanHex(u"-1", &v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_TRUE(ScanHex(u"+0X1f", &v));
  EXPECT_EQ(v, 0x1Fu);
  v = 7;
  EXPECT_FALSE(ScanHex(u"zz", &v));
  EXPECT_FALSE(ScanHex(u"-", &v));
  // Still 7: both refused scans left the target alone.
  EXPECT_EQ(v, 7u);
  int32_t major = -1, minor = -1;
  EXPECT_EQ(ScanVersion(u"2.0", &major, &minor), 2);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(ScanVersion(u"3", &major, &minor), 1);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(ScanVersion(u"x", &major, &minor), 0);
  EXPECT_EQ(FormatInt(-42), u"-42");
}
