// The FreeType backend's invariants on the installed faces (AR PL UMing, Liberation Sans).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "platform/FreeTypeBackend.h"
#include "platform/TextBackend.h"
#include "platform/WinString.h"
#include "tests/platform/GdiTestSurface.h"

namespace {

// Checks the FreeType text backend against real fonts by two routes: faces resolved or opened
// directly from a font record, and text drawn through a font selected into a context. The fixture
// switches the shared backend choice to FreeType before a test and back to the test backend after
// it, so the face tests depend on that order. Real glyph shapes vary, so the drawing tests check
// bounds relative to measured sizes. The last test stands outside the fixture because its body
// runs in a process of its own.
constexpr char16_t kSample[] = u"Havrel中文字型示范";
constexpr char16_t kChinese[] = u"中文字型示范";

// The copy stops at LF_FACESIZE - 1 units. FontRecord zero-fills the record, so the name stays
// terminated even when it is cut.
LOGFONTW Named(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE underline = 0) {
  LOGFONTW record = FontRecord(height, weight, underline);
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) record.lfFaceName[i] = face[i];
  return record;
}

class FreeTypeText : public ::testing::Test {
 protected:
  void SetUp() override { UseFreeTypeTextBackend(); }
  void TearDown() override { UseTestTextBackend(); }
};

// DT_CALCRECT measures without drawing. The rectangle starts at the origin, so its right and
// bottom edges are the width and height themselves.
SIZE Measure(HDC dc, const char16_t* text) {
  RECT rect{0, 0, 0, 0};
  GdiDrawText(dc, text, -1, &rect, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{rect.right, rect.bottom};
}

TEST_F(FreeTypeText, SongAndArialNamesResolveToTheInstalledFaces) {
  for (const char16_t* name : {u"宋体", u"新宋体", u"SimSun", u"NSimSun"}) {
    const ResolvedFontFace face = ResolveFontFace(Named(name, -16));
    EXPECT_NE(face.family.find("UMing"), std::string::npos) << Utf16ToUtf8(name) << " -> " << face.family;
    EXPECT_NE(face.file.find("uming"), std::string::npos) << face.file;
  }
  const ResolvedFontFace arial = ResolveFontFace(Named(u"Arial", -16));
  EXPECT_EQ(arial.family, "Liberation Sans");
  EXPECT_FALSE(arial.bold);
  EXPECT_TRUE(ResolveFontFace(Named(u"Arial", -16, FW_BOLD)).bold);
  EXPECT_FALSE(ResolveFontFace(Named(u"宋体", -16, FW_BOLD)).bold);  // no bold Song: drawn bolder
  // The opened face must agree with the resolved one; the checks above look only at the resolver.
  EXPECT_NE(CurrentTextBackend().OpenFace(Named(u"宋体", -16))->FamilyName().find("UMing"), std::string::npos);
}

TEST_F(FreeTypeText, DrawingWritesOnlyInsideTheTextBandWithExactSolidPixels) {
  for (const char16_t* name : {u"宋体", u"Arial"}) {
    for (LONG height : {-12, -16, 16, -21}) {
      Surface surface(260, 40);
      const LOGFONTW record = Named(name, height);
      HFONT font = CreateFontIndirectW(&record);
      HGDIOBJ previous = SelectObject(surface.dc, font);
      SetTextColor(surface.dc, RGB(10, 20, 30));
      const SIZE size = Measure(surface.dc, kSample);
      // The rectangle is empty and serves only as the origin (8, 4); DT_NOCLIP lets the text run
      // beyond it.
      RECT rect{8, 4, 8, 4};
      GdiDrawText(surface.dc, kSample, -1, &rect, DT_NOPREFIX | DT_NOCLIP);
      int exact = 0, minX = 1000, maxX = -1;
      for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
          // A pixel counts as written when it differs from the preset pattern.
          if (surface.Untouched(x, y)) continue;
          ASSERT_EQ(surface.Pixel(x, y)[3], 0) << x << "," << y;
          ASSERT_GE(y, 4) << Utf16ToUtf8(name) << " " << height;
          ASSERT_LT(y, 4 + size.cy) << Utf16ToUtf8(name) << " " << height;
          // Smoothed edges blend with the background, so only fully covered pixels have the exact
          // text colour. At least one must exist, not all of them.
          if (surface.Is(x, y, RGB(10, 20, 30))) ++exact;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
      }
      const int em = height < 0 ? -height : height;
      EXPECT_GT(exact, 0) << Utf16ToUtf8(name) << " " << height;
      // Glyphs may overhang their origin a little: at height -16 the em is 16, so ink may start at
      // x = 4.
      EXPECT_GE(minX, 8 - em / 4);
      EXPECT_LE(maxX, 8 + size.cx + em / 4);  // the drawn extent ends within the last advance
      // Ink must reach the last em of the measured width, which fails if the trailing glyphs are
      // not drawn.
      EXPECT_GE(maxX, 8 + size.cx - em);
      EXPECT_GE(size.cy, em * 9 / 10);
      SelectObject(surface.dc, previous);
      DeleteObject(font);
    }
  }
}

TEST_F(FreeTypeText, CellHeightsGiveLinesOfThatHeight) {
  for (const char16_t* name : {u"宋体", u"Arial"}) {
    for (LONG cell : {12, 16, 24}) {
      const auto face = CurrentTextBackend().OpenFace(Named(name, cell));
      // A positive height asks for the whole line cell, a negative one for the em; rounding to
      // whole pixels may cost one.
      EXPECT_NEAR(face->LineHeight(), cell, 1) << Utf16ToUtf8(name);
    }
  }
}

TEST_F(FreeTypeText, ExtremeHeightsAreLimited) {
  // INT32_MIN has no positive counterpart in 32 bits, so a plain negation of the height would
  // overflow.
  for (LONG height : {INT32_MIN, -100000, -1, 1, 100000, INT32_MAX}) {
    const auto face = CurrentTextBackend().OpenFace(Named(u"宋体", height));
    EXPECT_GT(face->LineHeight(), 0);
    EXPECT_LE(face->LineHeight(), 2000);
    EXPECT_LE(face->Glyph(u'中').rows, 2000);
  }
}

TEST_F(FreeTypeText, ChineseDrawsRealGlyphsInEveryFace) {
  for (const char16_t* name : {u"宋体", u"Arial", u"NoSuchFamilyAtAll"}) {
    for (LONG height : {-12, -16}) {
      const auto face = CurrentTextBackend().OpenFace(Named(name, height));
      const TextGlyph missing = face->Glyph(0x10FFFD);  // unassigned: the missing-glyph shape
      // The bytes are copied so that the comparison does not depend on the face keeping this
      // buffer through later Glyph calls. A null coverage gives an empty vector.
      const std::vector<uint8_t> missingBits(missing.coverage,
                                             missing.coverage ? missing.coverage + missing.rows * missing.pitch : nullptr);
      for (const char16_t* c = kChinese; *c; ++c) {
        const TextGlyph& glyph = face->Glyph(*c);
        ASSERT_NE(glyph.coverage, nullptr) << Utf16ToUtf8(name);
        // A Chinese glyph must advance at least three quarters of the em: 9 pixels at -12, 12 at
        // -16.
        EXPECT_GE(glyph.advance, -height * 3 / 4);
        const std::vector<uint8_t> bits(glyph.coverage, glyph.coverage + glyph.rows * glyph.pitch);
        // Size and bytes must all match before a glyph counts as the missing-glyph box; a shared
        // size alone proves nothing.
        EXPECT_FALSE(glyph.width == missing.width && glyph.rows == missing.rows && bits == missingBits)
            << Utf16ToUtf8(name) << " draws an empty box for U+" << std::hex << static_cast<int>(*c);
      }
    }
  }
}

TEST_F(FreeTypeText, BoldIsAtLeastAsWideAndUnderlineIsDrawn) {
  HDC screen = GetDC(nullptr);
  for (const char16_t* name : {u"宋体", u"Arial"}) {
    const LOGFONTW normalRecord = Named(name, -16);
    const LOGFONTW boldRecord = Named(name, -16, FW_BOLD);
    HFONT normal = CreateFontIndirectW(&normalRecord);
    HFONT bold = CreateFontIndirectW(&boldRecord);
    HGDIOBJ previous = SelectObject(screen, normal);
    const SIZE normalSize = Measure(screen, kSample);
    SelectObject(screen, bold);
    const SIZE boldSize = Measure(screen, kSample);
    EXPECT_GE(boldSize.cx, normalSize.cx) << Utf16ToUtf8(name);
    SelectObject(screen, previous);
    DeleteObject(normal);
    DeleteObject(bold);

    Surface surface(120, 30);
    const LOGFONTW underlined = Named(name, -16, FW_NORMAL, 1);
    HFONT font = CreateFontIndirectW(&underlined);
    previous = SelectObject(surface.dc, font);
    // The space matters: the underline has to run through the gap between the words as well.
    const SIZE size = Measure(surface.dc, u"ab c");
    RECT rect{2, 2, 120, 30};
    GdiDrawText(surface.dc, u"ab c", -1, &rect, DT_NOPREFIX);
    const auto face = CurrentTextBackend().OpenFace(underlined);
    bool fullRow = false;
    // The search starts at the first row below the baseline and accepts any row that is black
    // across the whole measured width, since the underline position depends on the face.
    for (int y = 2 + face->Ascent(); y < 2 + size.cy && !fullRow; ++y) {
      bool all = true;
      for (int x = 2; x < 2 + size.cx && all; ++x) all = surface.Is(x, y, 0);
      fullRow = all;
    }
    EXPECT_TRUE(fullRow) << Utf16ToUtf8(name);
    SelectObject(surface.dc, previous);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, screen);
}

// In a fresh process: fontconfig is started in the background, the process forks at once, and
// both sides then open a face. 0 when both get the face fontconfig resolves for "Arial"; 3 when
// the child did not finish (a fork taken while the start runs must not leave the child waiting
// for a thread it does not have).
int PrepareThenFork() {
  UseFreeTypeTextBackend();
  PrepareTextBackend();
  const pid_t child = fork();
  if (child < 0) return 4;
  // Both processes run this line, each opening the face in its own copy of the backend state.
  const bool liberation = CurrentTextBackend().OpenFace(Named(u"Arial", -16))->FamilyName() == "Liberation Sans";
  // _Exit skips the exit handlers and static destructors inherited from the parent, which belong
  // to the parent's run.
  if (child == 0) std::_Exit(liberation ? 0 : 2);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // After the kill, a blocking wait collects the child so that no zombie stays behind.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return 3;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 2;
  // The codes tell the failures apart: 1 for a wrong face in the parent, 2 for a wrong face or
  // abnormal end in the child, 4 for a failed fork.
  return liberation ? 0 : 1;
}

TEST(FreeTypeStart, BackgroundStartServesTheFirstFaceAndSurvivesAFork) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, whatever ran before here
  EXPECT_EXIT(std::exit(PrepareThenFork()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
