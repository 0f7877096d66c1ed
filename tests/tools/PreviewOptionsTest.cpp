/*
 * Checks the preview host's option parser and its two conversion helpers directly, without
 * starting the program. Parse stands in for a command line, and the tests compare the resulting
 * Options or, for refused input, require an error text.
 */
#include "tools/preview/PreviewOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char*> args, preview::Options* o, std::string* error) {
  // The parser receives arguments as main does, with the program name first. The vector is passed
  // by value, so the caller's list stays as it was.
  args.insert(args.begin(), "skneng_preview");
  return preview::ParseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(PreviewOptions, DefaultsDrawTheBuiltInSkinUnitedWithStatusBar) {
  preview::Options o;
  std::string error;
  ASSERT_TRUE(Parse({}, &o, &error));
  EXPECT_TRUE(o.skinPath.empty());
  EXPECT_EQ(o.style, 0);
  EXPECT_EQ(o.subStyle, 0);
  EXPECT_EQ(o.candidateCount, 9);
  EXPECT_TRUE(o.statusBar);
  EXPECT_EQ(o.background, 0xFFFFFFFFu);
  EXPECT_EQ(o.outDir, ".");
  EXPECT_EQ(o.loadMode, -1);
}

TEST(PreviewOptions, ValuesInBothSpellings) {
  preview::Options o;
  std::string error;
  // Mixes a value as the next argument with a value after an equals sign. The colour #102030 has
  // no alpha and comes out opaque, as 0xFF102030.
  ASSERT_TRUE(Parse({"--skin", "a/b.skn", "--style=divided", "--sub-style", "right", "--candidates=3",
                     "--no-status-bar", "--background", "#102030", "--out=x", "--lib", "l.so", "--mode", "2"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.skinPath, "a/b.skn");
  EXPECT_EQ(o.style, 1);
  EXPECT_EQ(o.subStyle, 1);
  EXPECT_EQ(o.candidateCount, 3);
  EXPECT_FALSE(o.statusBar);
  EXPECT_EQ(o.background, 0xFF102030u);
  EXPECT_EQ(o.outDir, "x");
  EXPECT_EQ(o.library, "l.so");
  EXPECT_EQ(o.loadMode, 2);
}

TEST(PreviewOptions, BadOptionsAreRefusedWithAReason) {
  // Covers unknown names, trailing characters after a number, colours of wrong length or digits,
  // missing and empty values, values out of range, and a value given to a plain switch.
  const std::vector<std::vector<const char*>> cases = {
      {"--frobnicate"},        {"--style", "sideways"}, {"--candidates", "-1"}, {"--candidates", "7x"},
      {"--background", "12345"}, {"--background", "GG0000"}, {"--out"},       {"--mode", "4"},
      {"--skin="},             {"--sub-style", "2"},    {"--help=1"},
  };
  for (const auto& args : cases) {
    // Fresh objects for each case keep an earlier error text from satisfying the check.
    preview::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(PreviewOptions, ColoursSwapRedAndBlueForTheLibrary) {
  // Alpha and green keep their places while the outer colour bytes trade: 11 22 33 becomes 33 22
  // 11.
  EXPECT_EQ(preview::ToLibraryColour(0xFF112233u), 0xFF332211u);
  EXPECT_EQ(preview::ToLibraryColour(0x80FF0000u), 0x800000FFu);
}

TEST(PreviewOptions, Utf8BecomesUtf16WithSurrogatesAndReplacements) {
  EXPECT_EQ(preview::Utf8ToUtf16("a\xE4\xB8\xAD"), u"a\u4E2D");
  EXPECT_EQ(preview::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  // A sequence cut short gives one replacement character. In the overlong case each bad byte gives
  // its own, and decoding resumes at the z.
  EXPECT_EQ(preview::Utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(preview::Utf8ToUtf16("\xC0\xAFz"), u"\uFFFD\uFFFDz");  // overlong form
}

}  // namespace
