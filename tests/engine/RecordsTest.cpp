/*
 * Exercises the engine's small records for text, fonts, colours and button pictures by filling a
 * record, reading its fields back, then filling or clearing it again. Many cases start from old
 * contents on purpose, so that a stale text, flag or handle shows up as a failure. GDI objects are
 * made on the first request and kept by their record, and the tests read the real object back with
 * GetObjectW. Ownership is checked through pointer comparisons: copies must have new addresses,
 * while pictures handed over must keep theirs.
 */
#include "engine/SharedRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/Fonts.h"
#include "graphics/xImageEx.h"
#include "platform/Gdi.h"
#include "platform/WinString.h"

namespace {

// A null text becomes "<null>", so it cannot be mistaken for an empty one, and UTF-8 keeps failure
// messages readable.
std::string Text(const OwnedText& text) { return text ? Utf16ToUtf8(text.get()) : std::string("<null>"); }

// Null stays null, but an empty string gives an allocated buffer holding just the terminator, so
// callers can tell the two apart.
TEST(RecordsTest, OwnedTextCopies) {
  EXPECT_EQ(CopyOwnedText(nullptr), nullptr);
  OwnedText empty = CopyOwnedText(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  const WCHAR source[] = u"拼音";
  OwnedText copy = CopyOwnedText(source);
  ASSERT_NE(copy.get(), source);
  EXPECT_TRUE(WcsEqual(copy.get(), source));
  EXPECT_EQ(copy[2], 0);
  FreeAndNull(&copy);
  EXPECT_EQ(copy, nullptr);
  // Freeing must be repeatable: the pointer is already null here, and the next call has no pointer
  // variable at all.
  FreeAndNull(&copy);
  FreeAndNull(nullptr);
}

// Every case overwrites a segment that already holds "old" and kind 1. Empty and null input must
// both drop that text and clear hasText, yet the kind is still stored: {"", 2} ends as no text,
// hasText 0, kind 2.
TEST(RecordsTest, CompSegmentSet) {
  struct Case {
    const WCHAR* text;
    int kind;
    const char* wantText;
    int wantHasText;
  };
  const Case cases[] = {
      {u"ke'lun", 0, "ke'lun", 1},
      {u"柯仑", 1, "柯仑", 1},
      {u"", 2, "<null>", 0},
      {nullptr, 0, "<null>", 0},
  };
  for (const Case& c : cases) {
    CompSegment segment;
    segment.Set(u"old", 1);
    segment.rect = RECT{1, 2, 3, 4};
    segment.Set(c.text, c.kind);
    EXPECT_EQ(Text(segment.text), c.wantText);
    EXPECT_EQ(segment.hasText, c.wantHasText) << c.wantText;
    EXPECT_EQ(segment.kind, c.kind) << c.wantText;
    EXPECT_EQ(segment.rect.right, 3);  // the layout rect is the windows'
  }
}

// Style 1 numbers with letters, so 1 gives "a." and 26 gives "z."; the other styles tried, 0, 2
// and -1, give decimal numbers. The nine-digit index comes out without its period, while shorter
// ones such as 12 and -4 keep it.
TEST(RecordsTest, CandItemLabels) {
  struct Case {
    int index;
    int style;
    const char* label;
  };
  const Case cases[] = {
      {1, 0, "1."},  {3, 0, "3."},  {12, 0, "12."}, {-4, 0, "-4."}, {123456789, 0, "123456789"},
      {1, 1, "a."},  {3, 1, "c."},  {26, 1, "z."},  {5, 2, "5."},   {5, -1, "5."},
  };
  for (const Case& c : cases) {
    CandItem item;
    // Set to 1 beforehand, because new contents make the old layout invalid and Set has to clear
    // the mark.
    item.laidOut = 1;
    item.Set(u"品", c.index, c.style, 4, 7, 8, 9);
    EXPECT_EQ(Text(item.label), c.label) << c.index << "/" << c.style;
    EXPECT_EQ(Text(item.text), "品");
    EXPECT_EQ(item.kind, 4);
    EXPECT_EQ(item.valueA, 7);
    EXPECT_EQ(item.valueB, 8);
    EXPECT_EQ(item.iconId, 9);
    EXPECT_EQ(item.laidOut, 0);
  }
}

TEST(RecordsTest, CandItemTextAndInlineKinds) {
  CandItem item;
  item.Set(u"拼", 2, 0, 3, 1, 2, 5);
  // SetText changes the text and resets kind, both values and the icon to 0, so nothing of the
  // earlier Set except the label survives.
  item.SetText(u"频");
  EXPECT_EQ(Text(item.text), "频");
  EXPECT_EQ(item.kind, 0);
  EXPECT_EQ(item.valueA, 0);
  EXPECT_EQ(item.valueB, 0);
  EXPECT_EQ(item.iconId, 0);
  EXPECT_EQ(Text(item.label), "2.");  // the label stays
  item.SetText(nullptr);
  EXPECT_EQ(item.text, nullptr);
  item.Set(nullptr, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(item.text, nullptr);

  // Kinds 1 and 2 count as inline; 0, 3, 4, 5 and the negative kind below do not.
  const int inlineKinds[] = {0, 1, 1, 0, 0, 0, 0};
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(IsInlineCandKind(kind), inlineKinds[kind]) << kind;
  EXPECT_EQ(IsInlineCandKind(-1), 0);
}

}  // namespace

namespace {

// GetObjectW returns 0 on failure, and the zeroed structure then gives the caller defined values.
// EXPECT is used because the ASSERT macros work only in functions that return void.
LOGFONTW FontDesc(HFONT font) {
  LOGFONTW desc{};
  EXPECT_GT(GetObjectW(font, sizeof(desc), &desc), 0);
  return desc;
}

// Sizes above 64 are cut to 64 and a size of 0 becomes 12, while 1, 64 and the negative -5 pass
// unchanged. A null or empty face falls back to 宋体 for the Chinese font and Arial for the Latin
// one.
TEST(RecordsTest, DlgFontSetClampsSizesAndDefaultsFaces) {
  struct Case {
    const WCHAR* chinese;
    const WCHAR* latin;
    int chineseSize;
    int latinSize;
    const char* wantChinese;
    const char* wantLatin;
    int wantChineseSize;
    int wantLatinSize;
  };
  const Case cases[] = {
      {u"黑体", u"Tahoma", 80, 0, "黑体", "Tahoma", 64, 12},
      {u"", nullptr, 64, 1, "宋体", "Arial", 64, 1},
      {nullptr, u"", -5, 65, "宋体", "Arial", -5, 64},
  };
  for (const Case& c : cases) {
    ZV_DLG_FONT_T font;
    font.Set(c.chinese, c.latin, c.chineseSize, c.latinSize, 1, 0, 0x112233, 0x445566);
    EXPECT_EQ(Text(font.chineseFace), c.wantChinese);
    EXPECT_EQ(Text(font.latinFace), c.wantLatin);
    EXPECT_EQ(font.chineseSize, c.wantChineseSize);
    EXPECT_EQ(font.latinSize, c.wantLatinSize);
    EXPECT_EQ(font.chineseBold, 1);
    EXPECT_EQ(font.latinBold, 0);
    EXPECT_EQ(font.color1, 0x112233u);
    EXPECT_EQ(font.color2, 0x445566u);
  }
}

TEST(RecordsTest, DlgFontDefaultsGetAndReset) {
  ZV_DLG_FONT_T font;
  EXPECT_EQ(Text(font.chineseFace), "宋体");
  EXPECT_EQ(Text(font.latinFace), "Arial");
  EXPECT_EQ(font.chineseSize, 12);
  EXPECT_EQ(font.color1, 0x741818u);
  EXPECT_EQ(font.color2, 0xFB007Au);
  EXPECT_EQ(font.chineseFont, nullptr);

  // Set from its own faces.
  font.Set(font.latinFace.get(), font.chineseFace.get(), 20, 30, 1, 1, 1, 2);
  OwnedText chinese, latin;
  int chineseSize = 0, latinSize = 0, chineseBold = 0, latinBold = 0;
  COLORREF color1 = 0, color2 = 0;
  font.Get(&chinese, &latin, &chineseSize, &latinSize, &chineseBold, &latinBold, &color1, &color2);
  // Set was given the record's own two faces in swapped order. It must copy both before releasing
  // either, or one name would be read from freed memory.
  EXPECT_EQ(Text(chinese), "Arial");
  EXPECT_EQ(Text(latin), "宋体");
  // Get hands out copies, so the caller's texts stay valid after a later Set or Reset.
  EXPECT_NE(chinese.get(), font.chineseFace.get());
  EXPECT_EQ(chineseSize, 20);
  EXPECT_EQ(latinSize, 30);
  EXPECT_EQ(chineseBold + latinBold, 2);
  EXPECT_EQ(color1, 1u);
  EXPECT_EQ(color2, 2u);
  // Each output is optional, so a caller can ask for just the values it needs.
  font.Get(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  // Creates a font first, so that Reset has a handle to drop.
  font.GetChineseFont();
  font.Reset();
  EXPECT_EQ(font.chineseFont, nullptr);
  EXPECT_EQ(Text(font.chineseFace), "宋体");
  EXPECT_EQ(font.latinSize, 12);
  EXPECT_EQ(font.chineseBold, 0);
  EXPECT_EQ(font.color2, 0xFB007Au);
}

// A font is created on the first request and the same handle is returned until Set is called.
// Weight 700 is bold and 400 is normal.
TEST(RecordsTest, DlgFontCreatesEachFontOnceUntilSet) {
  ZV_DLG_FONT_T font;
  font.Set(u"宋体", u"Arial", 12, 9, 1, 0, 0, 0);
  HFONT chinese = font.GetChineseFont();
  ASSERT_NE(chinese, nullptr);
  EXPECT_EQ(font.GetChineseFont(), chinese);
  HFONT latin = font.GetEnglishFont();
  ASSERT_NE(latin, nullptr);
  EXPECT_NE(latin, chinese);
  LOGFONTW chineseDesc = FontDesc(chinese);
  LOGFONTW latinDesc = FontDesc(latin);
  EXPECT_EQ(chineseDesc.lfWeight, 700);
  EXPECT_EQ(latinDesc.lfWeight, 400);
  EXPECT_EQ(chineseDesc.lfUnderline, 0);
  // Heights are negative when they give the character height, so the larger font has the smaller
  // number: at 96 dpi, 12 points is -16 and 9 points is -12.
  EXPECT_LT(chineseDesc.lfHeight, latinDesc.lfHeight);  // 12 points is taller than 9
  EXPECT_TRUE(WcsEqual(latinDesc.lfFaceName, u"Arial"));

  // Both cached fonts must go, even the Latin one, whose face, size and weight are the same as
  // before. The old handles must not be used from here on; the comparison below relies on the
  // description copied earlier.
  font.Set(u"宋体", u"Arial", 30, 9, 0, 0, 0, 0);
  EXPECT_EQ(font.chineseFont, nullptr);
  EXPECT_EQ(font.latinFont, nullptr);
  LOGFONTW bigger = FontDesc(font.GetChineseFont());
  EXPECT_LT(bigger.lfHeight, chineseDesc.lfHeight);
  EXPECT_EQ(bigger.lfWeight, 400);
}

TEST(RecordsTest, CtrlTextFontDefaults) {
  CtrlTextFont font;
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.style + font.styleEx, 0);
  EXPECT_EQ(font.font, nullptr);
  EXPECT_EQ(Text(font.face), "宋体");
  font.font = CreateFontEx(10, u"Arial", 0, 0);  // deleted with the record
}

// Pen and brush are created on demand and then reused. Both take the plain colour; the alpha of
// 128 has no place in a GDI pen or brush.
TEST(RecordsTest, ColorItemPenAndBrushOnFirstUse) {
  ColorItem item(0x00336699, 128);
  HPEN pen = item.GetPen();
  HBRUSH brush = item.GetBrush();
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(item.GetPen(), pen);
  EXPECT_EQ(item.GetBrush(), brush);
  LOGPEN penDesc{};
  ASSERT_GT(GetObjectW(pen, sizeof(penDesc), &penDesc), 0);
  EXPECT_EQ(penDesc.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(penDesc.lopnWidth.x, 1);
  EXPECT_EQ(penDesc.lopnColor, 0x00336699u);
  LOGBRUSH brushDesc{};
  ASSERT_GT(GetObjectW(brush, sizeof(brushDesc), &brushDesc), 0);
  EXPECT_EQ(brushDesc.lbColor, 0x00336699u);
  item.FreeGdiObjects();
  EXPECT_EQ(item.pen, nullptr);
  EXPECT_EQ(item.brush, nullptr);
  // A second release finds both handles null and must do nothing.
  item.FreeGdiObjects();
  EXPECT_NE(item.GetPen(), nullptr);  // made again, deleted with the item
}

// The source item already has a pen and the destination item a brush, so the test shows that
// copying carries over neither. Colour and alpha are copied into new items.
TEST(RecordsTest, CopyColorList) {
  ColorList source;
  source.push_back(std::make_unique<ColorItem>(0x0000FF, 255));
  source.push_back(std::make_unique<ColorItem>(0x00FF00, 40));
  source[0]->GetPen();
  ColorList destination;
  destination.push_back(std::make_unique<ColorItem>(0xABCDEF));
  destination[0]->GetBrush();
  CopyColorList(&destination, source);
  ASSERT_EQ(destination.size(), 2u);
  EXPECT_EQ(destination[0]->color, 0x0000FFu);
  EXPECT_EQ(destination[1]->alpha, 40);
  // Each item deletes its own handles, so a copied pen handle would be deleted twice.
  EXPECT_EQ(destination[0]->pen, nullptr);
  EXPECT_NE(destination[0].get(), source[0].get());
  // Clearing the destination before reading the source would lose the whole list here.
  CopyColorList(&destination, destination);  // onto itself: unchanged
  EXPECT_EQ(destination.size(), 2u);
  CopyColorList(&destination, ColorList{});
  EXPECT_TRUE(destination.empty());
}

std::unique_ptr<CxImageEx> Image(DWORD width, DWORD height, DWORD bpp) {
  auto image = std::make_unique<CxImageEx>();
  EXPECT_NE(image->Create(width, height, bpp, kImageFormatPng), nullptr);
  return image;
}

// Slots 0 to 7 are accepted and anything outside is refused with 0. The set's size is that of slot
// 0, so it is unknown until that slot is filled, and the -1 values show that a failed query leaves
// the output alone.
TEST(RecordsTest, StateImageSetSlotsAndKeying) {
  StateImageSet set;
  SIZE size{-1, -1};
  EXPECT_EQ(set.GetImageSize(&size), 0);
  EXPECT_EQ(set.SetImage(1, Image(5, 6, 24)), 1);
  EXPECT_EQ(set.GetImageSize(&size), 0);  // only slot 1 is filled
  EXPECT_EQ(size.cx, -1);

  struct Case {
    int index;
    DWORD bpp;
    int result;
    long wantIndex;
  };
  // Each stored picture is keyed on magenta. The transparent index is 0 for 24-bit pictures and 1
  // for palette pictures of 8 or 1 bits.
  const Case cases[] = {
      {0, 24, 1, 0}, {7, 8, 1, 1}, {2, 1, 1, 1}, {8, 24, 0, -1}, {-1, 24, 0, -1}, {-100, 24, 0, -1},
  };
  for (const Case& c : cases) {
    auto image = Image(4, 3, c.bpp);
    // The move below empties the owner, so the address is kept to prove that the slot holds this
    // very picture and not a copy.
    CxImageEx* raw = image.get();
    EXPECT_EQ(set.SetImage(c.index, std::move(image)), c.result) << c.index;
    // A refused index such as 8 or -1 must not be used on the array, and the picture may already
    // be gone.
    if (c.result == 0) continue;
    EXPECT_EQ(set.images[c.index].get(), raw);
    EXPECT_EQ(raw->GetTransparentIndex(), c.wantIndex) << c.index;
    EXPECT_EQ(raw->GetTransparentColor(), (ImageColor{255, 0, 255, 0})) << c.index;
  }
  ASSERT_EQ(set.GetImageSize(&size), 1);
  EXPECT_EQ(size.cx, 4);
  EXPECT_EQ(size.cy, 3);
  // Null is a valid value: it empties the slot and counts as success.
  EXPECT_EQ(set.SetImage(0, nullptr), 1);
  EXPECT_EQ(set.images[0], nullptr);
  set.FreeImages();
  for (const auto& image : set.images) EXPECT_EQ(image, nullptr);
}

// The frame width is a quarter of the strip, rounded down: 248 gives 62, and 81 gives 20 with the
// last column left out.
TEST(RecordsTest, SplitFourStateImageCutsEqualFrames) {
  struct Case {
    DWORD width;
    DWORD height;
    LONG frame;
  };
  const Case cases[] = {{248, 27, 62}, {81, 5, 20}, {4, 1, 1}};
  for (const Case& c : cases) {
    auto strip = Image(c.width, c.height, 24);
    ASSERT_TRUE(strip->CreateAlpha());
    for (LONG y = 0; y < static_cast<LONG>(c.height); ++y) {
      for (LONG x = 0; x < static_cast<LONG>(c.width); ++x) {
        // Each pixel records where it came from: blue is its column, green its row and alpha its
        // column plus 1. The widest strip ends at column 247, so alpha reaches 248 and still fits
        // a byte.
        strip->SetPixelColor(x, y, ImageColor{static_cast<BYTE>(x), static_cast<BYTE>(y), 7, static_cast<BYTE>(x + 1)},
                             true);
      }
    }
    StateImageSet set;
    auto spare = Image(2, 2, 24);
    // Slot 5 is filled beforehand to show that the split replaces slots 0 to 3 and leaves the rest
    // alone.
    CxImageEx* slot5 = spare.get();
    set.SetImage(5, std::move(spare));
    EXPECT_EQ(SplitFourStateImage(&set, strip.get()), 1);
    for (int k = 0; k < 4; ++k) {
      CxImageEx* frame = set.images[k].get();
      ASSERT_NE(frame, nullptr) << c.width << " frame " << k;
      EXPECT_EQ(frame->GetWidth(), static_cast<DWORD>(c.frame)) << c.width;
      EXPECT_EQ(frame->GetHeight(), c.height) << c.width;
      EXPECT_EQ(frame->GetTransparentColor(), (ImageColor{255, 0, 255, 0}));
      for (LONG x : {LONG{0}, c.frame - 1}) {
        for (LONG y : {LONG{0}, static_cast<LONG>(c.height) - 1}) {
          ImageColor pixel = frame->GetPixelColor(x, y, true);
          // The blue value reveals the source column: in the 81-pixel strip, frame 1 at x 19 must
          // hold 1 * 20 + 19 = 39.
          EXPECT_EQ(pixel.blue, static_cast<BYTE>(k * c.frame + x)) << c.width << " frame " << k << " x " << x;
          EXPECT_EQ(pixel.green, static_cast<BYTE>(y)) << c.width << " frame " << k;
          EXPECT_EQ(pixel.extra, static_cast<BYTE>(k * c.frame + x + 1)) << c.width << " alpha, frame " << k;
        }
      }
    }
    EXPECT_EQ(set.images[4], nullptr);
    EXPECT_EQ(set.images[5].get(), slot5);
  }
  StateImageSet set;
  // A missing strip, or a missing set as well, is not an error: there is nothing to split and the
  // result is still 1.
  EXPECT_EQ(SplitFourStateImage(&set, nullptr), 1);
  EXPECT_EQ(SplitFourStateImage(nullptr, nullptr), 1);
}

}  // namespace
