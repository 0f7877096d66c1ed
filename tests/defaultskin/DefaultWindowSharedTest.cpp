// The operations the built-in windows share: font setters writing the one description, the
// getters without a description, picture look-up with scaling, the text drawing helpers, the
// style filter; and the initial configuration of the built-in skin.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/USprite.h"
#include "defaultskin/DefaultSkinXml.h"
#include "defaultskin/SkinXmlDfuInfo.h"
#include "graphics/Fonts.h"
#include "platform/Gdi.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::PixelAt;

// Exercises the shared operations in three settings. Tests on the first fixture call setters
// through one window and read the engine's description directly or through another window. The
// drawing fixture leaves the skin unloaded and probes single pixels of its own canvas. The
// remaining tests attach no library at all and build windows, items or configuration readers on
// their own. Most tests walk a table of cases and stream the case's inputs into the failure
// message, so a failing row can be identified.
class DefaultWindowShared : public AttachedLibrary {
 protected:
  // The base set-up must come first because it fetches the engine that LoadBuiltIn uses.
  // LoadBuiltIn then fills pair and status, which stay null until it has run.
  void SetUp() override {
    AttachedLibrary::SetUp();
    LoadBuiltIn();
  }
  // Returns a reference into the engine's own data, so a check made after a setter call sees what
  // that call stored.
  DefaultCompCandData& Description() { return engine->GetDefaultXmlData()->compCand; }
};

TEST_F(DefaultWindowShared, CompositionFontDerivesTheSmallFont) {
  struct Case {
    int size;
    int stored;
    int small;
  };
  // The small size is half the stored size, rounded down, but at least 9: 20 gives 10, while 17
  // gives 8 and is raised to 9. It follows the stored size, not the requested one: 80 is stored as
  // 64 and gives 32, not 40. A size of 0 is stored as 12.
  const Case cases[] = {{20, 20, 10}, {12, 12, 9}, {17, 17, 9}, {0, 12, 9}, {80, 64, 32}};
  for (const Case& c : cases) {
    pair->SetCompFont(u"宋体", u"Arial", c.size, 12, 0, 1, 0x333333, 0x006f22);
    EXPECT_EQ(Description().compFont.chineseSize, c.stored) << c.size;
    EXPECT_EQ(Description().smallFont.chineseSize, c.small) << c.size;
    EXPECT_EQ(Description().smallFont.latinSize, c.small) << c.size;
    EXPECT_EQ(Description().smallFont.latinBold, 1);
  }
}

TEST_F(DefaultWindowShared, SettersReachTheOneDescriptionOfAllWindows) {
  pair->SetCandFont(u"黑体", 20, 1, 0x112233, 0x445566);
  int size = 0;
  int bold = 0;
  COLORREF c1 = 0, c2 = 0;
  OwnedText face;
  ASSERT_EQ(status->GetCandFont(&face, &size, &bold, &c1, &c2), 1);  // read through another window
  EXPECT_TRUE(WcsEqual(face.get(), u"黑体"));
  EXPECT_EQ(size, 20);
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(c2, 0x445566u);
  // The candidate font setter also reaches the engine's USprite: its wanted size is half of 20,
  // and its hot colour is the second colour passed.
  EXPECT_EQ(engine->GetUSprite()->GetWantedFont().size, 10);
  EXPECT_EQ(engine->GetUSprite()->GetWantedFont().hotColor, 0x445566u);

  ColorList border;
  border.push_back(std::make_unique<ColorItem>(0x0000ff, 200));
  border.push_back(std::make_unique<ColorItem>(0x00ff00));
  pair->SetBorderColors(border, ColorItem(0x123456, 128));
  // One call must fill both border lists in the order given. The size check is an ASSERT because
  // the lines after it index into the list.
  for (const ColorList* list : {&Description().compBorderColors, &Description().candBorderColors}) {
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->color, 0x0000ffu);
    EXPECT_EQ((*list)[0]->alpha, 200);
  }
  EXPECT_EQ(Description().compGroundColor.color, 0x123456u);
  EXPECT_EQ(Description().candGroundColor.alpha, 128);
}

TEST(DefaultWindowUnattached, GettersWithoutDescriptionAnswerZero) {
  CDefaultDialog window;
  // The value 7 is a marker: a getter that answers 0 must leave the caller's variables as they
  // were. The null arguments show that outputs the caller does not want may be omitted here.
  int size = 7;
  OwnedText face;
  EXPECT_EQ(window.GetCompFont(&face, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(window.GetCandFont(&face, &size, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(face, nullptr);
  CDefaultCompCand pair;
  EXPECT_EQ(pair.GetCompFont(&face, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pair.GetCompCanvas(), nullptr);
  EXPECT_EQ(pair.ResetSavedSize(1), 0);  // the candidate window's own answer
}

TEST(DefaultWindowUnattached, StyleFilterOfCandidateKinds) {
  CandItem item;
  struct Case {
    int style;
    int kind;
    BOOL shown;
  };
  // Style 0 shows kinds 0, 3, 4 and 5 but hides 1 and 2, which style 1 shows. Style 2 hides even
  // kinds 0 and 3.
  const Case cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1},
                        {1, 1, 1}, {1, 2, 1}, {2, 0, 0}, {2, 3, 0}};
  for (const Case& c : cases) {
    item.kind = c.kind;
    EXPECT_EQ(IsItemShownInStyle(c.style, &item), c.shown) << c.style << " " << c.kind;
  }
  EXPECT_EQ(IsItemShownInStyle(1, nullptr), 0);
  EXPECT_TRUE(IsEmptyText(nullptr));
  EXPECT_TRUE(IsEmptyText(u""));
  EXPECT_TRUE(IsUSpriteEmpty(nullptr));
}


TEST_F(DefaultWindowShared, PicturesAreScaledDownToTheHeightLimit) {
  struct Case {
    int id;  // a built-in picture written to disk
    int limit;
    int width;
    int height;
  };
  // Width follows height in proportion and is rounded down: 248 * 16 / 27 is 146.96, giving 146,
  // and 68 * 16 / 17 is exactly 64. A picture already below the limit is not enlarged.
  const Case cases[] = {
      {8600, 16, 146, 16},  // 248 x 27
      {8602, 16, 64, 16},   // 68 x 17
      {8800, 16, 28, 11},   // 28 x 11 stays
      {8600, 0, 248, 27},   // no limit: natural size
  };
  for (const Case& c : cases) {
    const std::string path = defaultwindowtest::WriteResource(c.id, "skneng_scaled_" + std::to_string(c.id) + ".png");
    SIZE size{-1, -1};
    const std::u16string name = Utf8ToUtf16(path);
    // The checks from here on are EXPECTs, so a failed one still lets the loop reach the removal
    // of the temporary file.
    EXPECT_NE(CDefaultDialog::GetSkinImageScaled(name.c_str(), &size, pair, c.limit), nullptr) << c.id;
    EXPECT_EQ(size.cx, c.width) << c.id;
    EXPECT_EQ(size.cy, c.height) << c.id;
    std::remove(path.c_str());
  }
  // Starting from -1 shows that a failed look-up itself writes 0 to both sizes.
  SIZE size{-1, -1};
  EXPECT_EQ(CDefaultDialog::GetSkinImageScaled(u"/nonexistent/picture.png", &size, pair, 16), nullptr);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
}

class DefaultTextDrawing : public AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    ASSERT_TRUE(canvas.CreateCanvas(80, 30));
    // The canvas starts in the same grey that the tests pass as ground, so a pixel no text has
    // touched compares equal to ground.
    CMemDIBSprite::ClearCanvas(&canvas, 0xFFF3F3F3);
  }
  CMemDIBSprite canvas;
  ZV_DLG_FONT_T record;  // 宋体 12: 8 pixels per Latin character, 16 high, 12 above the baseline
};

TEST_F(DefaultTextDrawing, CompositionTextLiftsAndUnderlinesItsRange) {
  const COLORREF colour1 = 0x333333, colour2 = 0x974e19, ground = 0xf3f3f3;
  // The range 2 to 3 includes its end, so the text splits into "AB", "CD" and "E". At 8 pixels per
  // character they start at columns 4, 20 and 36.
  CDefaultDialog::DrawCompositionText(u"ABCDE", 3, &canvas, POINT{4, 6}, 2, 0, &record, colour1, colour2, ground,
                                      engine->GetGlobalDC());
  EXPECT_EQ(PixelAt(&canvas, 4 + 1, 6).Colour(), colour1);         // "AB" at the given row
  EXPECT_EQ(PixelAt(&canvas, 4 + 1, 5).Colour(), ground);
  EXPECT_EQ(PixelAt(&canvas, 4 + 17, 5).Colour(), colour2);        // "CD" one pixel higher
  // Column 27 is the blank eighth column of "D", where no glyph box reaches, so only the underline
  // can colour it. Its row is the lifted top, 5, plus the 12 rows above the baseline.
  EXPECT_EQ(PixelAt(&canvas, 4 + 16 + 7, 5 + 12).Colour(), colour2);  // its underline spans the advance
  EXPECT_EQ(PixelAt(&canvas, 4 + 33, 6).Colour(), colour1);        // "E"
  EXPECT_EQ(PixelAt(&canvas, 4 + 33, 5).Colour(), ground);
}

TEST_F(DefaultTextDrawing, CompositionTextUnderlinesTheClampedRangeOnce) {
  const COLORREF colour1 = 0x333333, colour2 = 0x974e19, ground = 0xf3f3f3;
  struct Case {
    int start;
    int end;
    const char* pieces;  // per character of "ABCDE": p plain, u underlined and one pixel higher
  };
  // Both ends are inclusive and are cut to the text: -3 to 1 underlines "AB", and 1 to 9
  // underlines "BCDE". With INT_MIN and INT_MAX, a length computed as end - start + 1 would
  // overflow, so clamping has to precede such arithmetic.
  const Case cases[] = {
      {2, 3, "ppuup"},
      {0, 0, "upppp"},
      {3, 1, "ppppp"},  // start after end: nothing underlined, nothing drawn twice
      {4, 0, "ppppp"},
      {-3, 1, "uuppp"},
      {1, 9, "puuuu"},
      {INT_MIN, INT_MAX, "uuuuu"},
      {0, INT_MAX, "uuuuu"},
      {INT_MAX, INT_MAX, "ppppp"},
      {INT_MAX, INT_MIN, "ppppp"},
  };
  const int x0 = 4, y0 = 6;
  for (const Case& c : cases) {
    // Without this, a lifted character from the previous case would leave ink in row 5 and fail
    // the ground check there.
    CMemDIBSprite::ClearCanvas(&canvas, 0xFFF3F3F3);
    CDefaultDialog::DrawCompositionText(u"ABCDE", c.end, &canvas, POINT{x0, y0}, c.start, 0, &record, colour1,
                                        colour2, ground, engine->GetGlobalDC());
    for (int i = 0; i < 5; ++i) {
      const bool under = c.pieces[i] == 'u';
      const int x = x0 + 8 * i;  // each character a box of 7 columns in an 8-pixel advance
      // Row 10 lies inside the box of both a plain and a lifted character, so it tells the colour
      // alone. Row 5, checked next, belongs only to a lifted box.
      EXPECT_EQ(PixelAt(&canvas, x + 1, y0 + 4).Colour(), under ? colour2 : colour1) << c.start << " " << c.end << " " << i;
      EXPECT_EQ(PixelAt(&canvas, x + 1, y0 - 1).Colour(), under ? colour2 : ground) << c.start << " " << c.end << " " << i;
      // Row 12 of the lifted line is its underline; the plain line's box still covers it.
      EXPECT_EQ(PixelAt(&canvas, x + 3, y0 - 1 + 12).Colour(), under ? colour2 : colour1) << c.start << " " << c.end << " " << i;
    }
    // Column 45 would be the first inked column of a sixth character, so this catches a piece
    // drawn past the end of the text.
    EXPECT_EQ(PixelAt(&canvas, x0 + 40 + 1, y0 + 4).Colour(), ground) << c.start << " " << c.end;
  }
}

TEST_F(DefaultTextDrawing, SplitTextFadesItsFirstCharacters) {
  HFONT font = record.GetChineseFont();
  const COLORREF ink = 0x333333, ground = 0xf3f3f3;
  CMemDIBSprite::SetOpaque(&canvas);
  CDefaultDialog::DrawTextSplit(u"ABCD", 4, &canvas, 2, 2, 40, 16, 0, font, ink, ground);
  const int faded = PixelAt(&canvas, 3, 3).r;
  EXPECT_GT(faded, 0x33);
  EXPECT_LT(faded, 0xf3);
  EXPECT_EQ(PixelAt(&canvas, 3 + 24, 3).r, faded);  // n equal to the length fades the whole text
  // The reference text goes onto a second canvas, while the draw with n 0 goes over the faded text
  // on the first. The two pixels match only if that draw replaces the faded colour completely.
  CMemDIBSprite plain;
  ASSERT_TRUE(plain.CreateCanvas(80, 30));
  CMemDIBSprite::ClearCanvas(&plain, 0xFFF3F3F3);
  CMemDIBSprite::DrawText2(&plain, 2, 2, 40, 16, u"ABCD", font, ink, ground);
  CDefaultDialog::DrawTextSplit(u"ABCD", 0, &canvas, 2, 2, 40, 16, 0, font, ink, ground);
  EXPECT_EQ(PixelAt(&canvas, 3, 3).Colour(), PixelAt(&plain, 3, 3).Colour());  // n 0: one plain draw
}

TEST(DefaultInitialCfg, BuiltInSkinConfiguration) {
  CDefaultSkinXml reader;
  reader.SetModuleHandle(GetBuiltinResourceTable());
  SkinInitialCfg cfg;
  CSkinXmlDfuInfo info;
  // The built-in source needs no control XML manager, hence the null argument before the reader.
  ASSERT_EQ(info.GetLoadedSkinInitialCfg(&cfg, GetBuiltinResourceTable(), 0, u"guid-1", nullptr, &reader), 1);
  ASSERT_EQ(cfg.cursorColors.size(), 1u);
  EXPECT_EQ(cfg.cursorColors[0]->color, 0xb66d32u);
  EXPECT_EQ(cfg.cursorColors[0]->alpha, 255);
  // The two fonts differ in Latin face, bold flag and second colour, so mixing up their sources
  // would show here.
  EXPECT_TRUE(WcsEqual(cfg.compFont.chineseFace.get(), u"宋体"));
  EXPECT_TRUE(WcsEqual(cfg.compFont.latinFace.get(), u"Arial"));
  EXPECT_EQ(cfg.compFont.latinBold, 1);
  EXPECT_EQ(cfg.compFont.color2, 0x006f22u);
  EXPECT_TRUE(WcsEqual(cfg.candFont.latinFace.get(), u"宋体"));
  EXPECT_EQ(cfg.candFont.latinBold, 0);
  EXPECT_EQ(cfg.candFont.color2, 0x974e19u);
  ASSERT_EQ(cfg.borderColors.size(), 5u);
  EXPECT_EQ(cfg.borderColors[0]->alpha, 242);
  EXPECT_EQ(cfg.borderColors[3]->color, 0xd0a881u);
  EXPECT_EQ(cfg.groundColor, 0xf3f3f3u);
  // The shown buttons are a subset of the default ones, in the same order: 3, 13, 14 and 15 are
  // defaults that are not shown.
  EXPECT_EQ(cfg.defaultButtons, (std::vector<int>{0, 3, 5, 7, 9, 10, 12, 13, 14, 15}));
  EXPECT_EQ(cfg.shownButtons, (std::vector<int>{0, 5, 7, 9, 10, 12}));
  EXPECT_TRUE(WcsEqual(cfg.skinGuid.get(), u"guid-1"));
}

TEST(DefaultInitialCfg, FailuresLeaveTheRecordReset) {
  CDefaultSkinXml reader;
  reader.SetModuleHandle(GetBuiltinResourceTable());
  CSkinXmlDfuInfo info;
  struct Case {
    const WCHAR* guid;
    BOOL fromSkinFile;
    CDefaultSkinXml* reader;
    bool partsRun;  // the parts still fill what they can after a failed source
  };
  const Case cases[] = {
      {u"", 0, &reader, false},      // an empty GUID
      {nullptr, 0, &reader, false},  // no GUID
      {u"guid", 0, nullptr, true},   // no description reader
      {u"guid", 1, &reader, false},  // a skin file without a control XML manager to read its united window from
  };
  for (const Case& c : cases) {
    SkinInitialCfg cfg;
    cfg.groundColor = 1;
    // A result of 0 does not mean an untouched record: without a reader the call fails, yet the
    // shown buttons are still filled in. The GUID and both colour lists stay empty in each case.
    EXPECT_EQ(info.GetLoadedSkinInitialCfg(&cfg, GetBuiltinResourceTable(), c.fromSkinFile, c.guid, nullptr,
                                           c.reader),
              0);
    EXPECT_EQ(cfg.skinGuid, nullptr);
    EXPECT_TRUE(cfg.cursorColors.empty());
    EXPECT_TRUE(cfg.borderColors.empty());
    EXPECT_EQ(cfg.shownButtons.empty(), !c.partsRun);
  }
}

}  // namespace
