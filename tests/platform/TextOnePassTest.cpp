// Text measured once and drawn with its alpha repair in one walk, against the plain forms: the
// measure of a face that has never seen the text, and drawing followed by the repair of every
// pixel that differs from a copy taken before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/TextBackend.h"
#include "platform/TextRepair.h"
#include "platform/WinString.h"
#include "tests/platform/GdiTestSurface.h"

namespace {

// Pieces random texts are made of: Latin, CJK, spaces, line breaks, a surrogate pair, unpaired
// surrogates, characters no installed face has, and pairs of Latin letters that reach into each
// other in proportional faces.
const std::u16string kPieces[] = {u"a",  u"W",    u"中",         u"文",     u" ",      u"\u3000", u"\r",
                                  u"\n", u"\r\n", u"\U00020000", u"\xD800", u"\xDC00", u"\uE000", u"\U0010FFFD",
                                  u"fj", u"Ty",   u"/",          u"AV",     u"j,"};

std::u16string RandomText(std::mt19937& random, size_t maxPieces) {
  std::u16string text;
  const size_t pieces = random() % (maxPieces + 1);
  for (size_t i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
  return text;
}

struct SelectedFont {
  SelectedFont(HDC dc, const LOGFONTW& record) : dc(dc), font(CreateFontIndirectW(&record)) {
    previous = SelectObject(dc, font);
  }
  ~SelectedFont() {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  HDC dc;
  HFONT font;
  HGDIOBJ previous = nullptr;
};

RECT Measure(HDC dc, const std::u16string& text, UINT format) {
  RECT rect{0, 0, 0, 0};
  GdiDrawText(dc, text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
  return rect;
}

// Texts measured again, in any order and past the number a face keeps, measure as they did the
// first time; a fresh font (a face that has seen nothing) is the reference.
TEST(TextMeasureOnce, RepeatedTextsMeasureAsTheFirstTime) {
  UseTestTextBackend();
  std::mt19937 random(4130);
  std::vector<std::u16string> texts{u"", u"a", u"a\nbc", u"a\r\nbcd\rq"};
  // Some longer than the texts a face keeps.
  for (int i = 0; i < 60; ++i) texts.push_back(RandomText(random, i % 10 == 0 ? 60 : 12));
  HDC screen = GetDC(nullptr);
  const LOGFONTW record = FontRecord(-16);
  auto kept = std::make_unique<SelectedFont>(screen, record);
  for (int round = 0; round < 600; ++round) {
    const std::u16string& text = texts[random() % texts.size()];
    const UINT format = DT_NOPREFIX | (random() % 2 ? DT_SINGLELINE : 0u);
    const RECT got = Measure(screen, text, format);
    HDC fresh = CreateCompatibleDC(nullptr);
    {
      SelectedFont once(fresh, record);
      const RECT expected = Measure(fresh, text, format);
      ASSERT_TRUE(got.right == expected.right && got.bottom == expected.bottom)
          << Utf16ToUtf8(text) << (format & DT_SINGLELINE ? " single line" : "") << ": " << got.right << "x"
          << got.bottom << ", first time " << expected.right << "x" << expected.bottom;
    }
    DeleteDC(fresh);
  }
  kept.reset();
  ReleaseDC(nullptr, screen);
}

// The plain form: draw, then repair every pixel inside area that differs from the copy.
void DrawThenRepair(Surface& surface, const std::u16string& text, const RECT& rect, UINT format, const RECT& area,
                    bool lift) {
  const std::vector<uint8_t> copy(surface.bits, surface.bits + surface.original.size());
  RECT r = rect;
  GdiDrawText(surface.dc, text.data(), static_cast<int>(text.size()), &r, format);
  const COLORREF colour = GetTextColor(surface.dc);
  const uint8_t rgb[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, surface.height); ++y) {
    for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, surface.width); ++x) {
      uint8_t* p = const_cast<uint8_t*>(surface.Pixel(x, y));
      const uint8_t* before = copy.data() + (p - surface.bits);
      if (std::memcmp(p, before, 4) != 0) RepairTextPixel(p, before, rgb, lift);
    }
  }
}

void Scribble(Surface& surface, std::mt19937& random) {
  for (size_t i = 0; i < surface.original.size(); i += 4) {
    // Mostly greys of a few levels (as under text), with alpha 0, 255 or any.
    const uint32_t pick = random() % 8;
    for (int c = 0; c < 3; ++c) surface.bits[i + c] = pick < 5 ? static_cast<uint8_t>(40 * pick) : random();
    surface.bits[i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
  }
  surface.original.assign(surface.bits, surface.bits + surface.original.size());
}

struct Backend {
  const char* name;
  TextBackendKind kind;
  const char16_t* face;
};

void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

class TextDrawOnce : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { SelectTextBackend(GetParam().kind); }
  void TearDown() override { UseTestTextBackend(); }
};

// Whenever the one walk is taken its pixels are those of drawing and then repairing; when it is
// not taken (glyphs that meet, underlines, long texts) nothing has been drawn. Random texts,
// colours, positions across every edge of the surface, clipped and not, repair areas of every
// size.
TEST_P(TextDrawOnce, GivesThePixelsOfDrawingThenRepairing) {
  std::mt19937 random(4131);
  const int w = 61;
  const int h = 37;
  int once = 0;
  int refused = 0;
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(round);
    const std::u16string text = RandomText(random, round % 50 == 0 ? 70 : 8);
    LOGFONTW record = FontRecord(-static_cast<LONG>(9 + random() % 16), random() % 4 == 0 ? FW_BOLD : FW_NORMAL,
                                 random() % 8 == 0 ? 1 : 0);
    for (int i = 0; GetParam().face[i] != 0; ++i) record.lfFaceName[i] = GetParam().face[i];
    Surface once_(w, h);
    Surface plain(w, h);
    Scribble(once_, random);
    std::memcpy(plain.bits, once_.bits, once_.original.size());
    plain.original = once_.original;
    // Extremes, any colour, or the colour of many pixels under the text.
    const uint32_t pickColour = random() % 3;
    const BYTE grey = static_cast<BYTE>(40 * (random() % 5));
    const COLORREF colour = pickColour == 0   ? RGB(random() % 2 * 255, 0, 255)
                            : pickColour == 1 ? RGB(grey, grey, grey)
                                              : (random() & 0xFFFFFF);
    const RECT rect{static_cast<LONG>(random() % (w + 20)) - 10, static_cast<LONG>(random() % (h + 20)) - 14,
                    static_cast<LONG>(random() % (w + 20)), static_cast<LONG>(random() % (h + 20))};
    const LONG ax = static_cast<LONG>(random() % (w + 10)) - 5;
    const LONG ay = static_cast<LONG>(random() % (h + 10)) - 5;
    const RECT area = random() % 4 == 0   ? RECT{0, 0, 0, 0}
                      : random() % 3 == 0 ? RECT{0, 0, w, h}
                                          : RECT{std::max<LONG>(ax, 0), std::max<LONG>(ay, 0),
                                                 std::min<LONG>(ax + static_cast<LONG>(random() % w), w),
                                                 std::min<LONG>(ay + static_cast<LONG>(random() % h), h)};
    const UINT format = DT_NOPREFIX | (random() % 2 ? DT_NOCLIP : 0u) | (random() % 4 == 0 ? DT_SINGLELINE : 0u);
    const bool lift = random() % 4 != 0;
    bool drawn = false;
    for (Surface* s : {&once_, &plain}) {
      SelectedFont font(s->dc, record);
      SetTextColor(s->dc, colour);
      if (s == &once_) {
        drawn = GdiDrawTextRepaired(s->dc, text.data(), static_cast<int>(text.size()), rect, format, area, lift);
      } else if (drawn) {
        DrawThenRepair(*s, text, rect, format, area, lift);
      }
    }
    if (!drawn) {
      ++refused;
      ASSERT_EQ(std::memcmp(once_.bits, once_.original.data(), once_.original.size()), 0) << Utf16ToUtf8(text);
      continue;
    }
    ++once;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(std::memcmp(once_.Pixel(x, y), plain.Pixel(x, y), 4), 0)
            << Utf16ToUtf8(text) << " at " << x << "," << y << ", area " << area.left << "," << area.top << ","
            << area.right << "," << area.bottom;
      }
    }
  }
  // Both ways were exercised.
  EXPECT_GT(once, 600);
  EXPECT_GT(refused, 100);
}

INSTANTIATE_TEST_SUITE_P(Backends, TextDrawOnce,
                         ::testing::Values(Backend{"cells", TextBackendKind::kTest, u""},
                                           Backend{"Song", TextBackendKind::kFreeType, u"宋体"},
                                           Backend{"Arial", TextBackendKind::kFreeType, u"Arial"}),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// Glyphs whose boxes meet are never drawn in one walk: a pixel written twice would be repaired
// against the first drawing instead of the copy.
TEST(TextDrawOnceFreeType, GlyphsThatMeetAreLeftToTheTwoSteps) {
  UseFreeTypeTextBackend();
  Surface surface(80, 30);
  LOGFONTW record = FontRecord(-20);
  std::memcpy(record.lfFaceName, u"Arial", sizeof(u"Arial"));
  SelectedFont font(surface.dc, record);
  int refused = 0;
  for (const char16_t* text : {u"fj", u"AV", u"Ty", u"j,", u"ff", u"//"}) {
    refused +=
        GdiDrawTextRepaired(surface.dc, text, -1, RECT{2, 2, 80, 30}, DT_NOPREFIX, RECT{0, 0, 80, 30}, true) ? 0 : 1;
  }
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(GdiDrawTextRepaired(surface.dc, u"a b", -1, RECT{2, 2, 80, 30}, DT_NOPREFIX, RECT{0, 0, 80, 30}, true));
  UseTestTextBackend();
}

}  // namespace
