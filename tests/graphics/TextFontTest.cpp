// Fonts in points: the LOGFONTW records they are built from, and font selection.
#include <gtest/gtest.h>

#include <string>

#include "graphics/Fonts.h"

namespace {

// Reads back what the font was built from. GetObjectW returns the number of bytes it stored, so a
// full record proves the handle is a valid font.
LOGFONTW Record(HFONT font) {
  LOGFONTW record{};
  EXPECT_EQ(GetObjectW(font, sizeof(record), &record), static_cast<int>(sizeof(record)));
  return record;
}

struct PointCase {
  int points;
  LONG height;
};

// The height is -points * resolution / 72 as a whole number: 16 points give -21.33, stored as -21.
// A negative height asks for a character height and a positive one for a cell height, so negative
// points change the meaning as well as the sign.
TEST(TextFont, PointSizesBecomeHeightsAtTheScreenResolution) {
  GdiSetLogPixels(96);
  const PointCase cases[] = {{12, -16}, {9, -12}, {-12, 16}, {16, -21}, {1, -1}, {0, 0}};
  for (const PointCase& c : cases) {
    HFONT font = CreatePointFont(u"宋体", c.points, 400, 0);
    ASSERT_NE(font, nullptr);
    const LOGFONTW record = Record(font);
    EXPECT_EQ(record.lfHeight, c.height) << c.points;
    EXPECT_EQ(record.lfWidth, 0);
    EXPECT_EQ(record.lfEscapement, 0);
    EXPECT_EQ(record.lfItalic, 0);
    EXPECT_EQ(record.lfStrikeOut, 0);
    EXPECT_EQ(record.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(record.lfQuality, 0);
    EXPECT_EQ(std::u16string(record.lfFaceName), u"宋体");
    DeleteObject(font);
  }
  // At 120 the same 12 points give -20. The setting outlives the test, so it is put back to 96
  // below.
  GdiSetLogPixels(120);
  HFONT font = CreatePointFont(nullptr, 12, 400, 0);
  EXPECT_EQ(Record(font).lfHeight, -20);
  DeleteObject(font);
  GdiSetLogPixels(96);
}

// Size 0 turns into height 16 here, whereas CreatePointFont keeps it at 0. Bold only chooses
// between weights 700 and 400.
TEST(TextFont, CreateFontExMapsSizeZeroAndBold) {
  GdiSetLogPixels(96);
  struct Case {
    int points;
    BYTE underline;
    BOOL bold;
    LONG height;
    LONG weight;
  };
  const Case cases[] = {{0, 0, 0, 16, 400}, {12, 1, 1, -16, 700}, {-12, 0, 0, 16, 400}, {9, 0, 1, -12, 700}};
  for (const Case& c : cases) {
    HFONT font = CreateFontEx(c.points, u"Arial", c.underline, c.bold);
    const LOGFONTW record = Record(font);
    EXPECT_EQ(record.lfHeight, c.height) << c.points;
    EXPECT_EQ(record.lfWeight, c.weight);
    EXPECT_EQ(record.lfUnderline, c.underline);
    DeleteObject(font);
  }
}

// The record's name field holds 32 units including the terminating zero, so 31 of the 40 remain.
TEST(TextFont, FaceNamesAreCutTo31UnitsAndNullLeavesThemEmpty) {
  const std::u16string longName(40, u'x');
  HFONT font = CreatePointFont(longName.c_str(), 12, 400, 0);
  const LOGFONTW record = Record(font);
  EXPECT_EQ(std::u16string(record.lfFaceName), std::u16string(31, u'x'));
  DeleteObject(font);
  font = CreatePointFont(nullptr, 12, 400, 0);
  EXPECT_EQ(Record(font).lfFaceName[0], 0);
  DeleteObject(font);
}

// A missing font or context gives null and selects nothing. Otherwise the previous object is
// returned, and the caller must select it back before deleting the font.
TEST(TextFont, SelectFontExNeedsBothFontAndContext) {
  HFONT font = CreateFontEx(12, u"Arial", 0, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectFontEx(nullptr, dc), nullptr);
  EXPECT_EQ(SelectFontEx(font, nullptr), nullptr);
  HGDIOBJ previous = SelectFontEx(font, dc);
  EXPECT_EQ(GetObjectType(previous), OBJ_FONT);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(SelectFontEx(previous, dc), font);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(font));
}

}  // namespace
