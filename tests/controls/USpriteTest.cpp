#include <gtest/gtest.h>

#include <string>

#include "controls/USprite.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"

namespace {

// With the test text backend a 9-point font is 12 pixels: the stroke labels measure 12 x 12,
// "?" and "*" 6 x 12.
class USpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SelectedTextBackend();
    UseTestTextBackend();
    keypad.Reset();
    keypad.SetFontSize(9);
  }
  void TearDown() override { SelectTextBackend(previous_); }

  CUSprite keypad;

 private:
  TextBackendKind previous_ = TextBackendKind::kFreeType;
};

struct Pixel {
  int b, g, r, a;
  bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.b << "," << p.g << "," << p.r << "," << p.a << ")";
}

Pixel At(CMemDIBSprite* canvas, int x, int y) {
  unsigned char bgra[4] = {};
  EXPECT_TRUE(CMemDIBSprite::GetPixel(canvas, x, y, bgra)) << x << "," << y;
  return {bgra[0], bgra[1], bgra[2], bgra[3]};
}

TEST_F(USpriteTest, LayoutFollowsTheWidestAndTallestLabel) {
  struct Case {
    int points;
    int width, height;
    int keyPitch;
  };
  // 9 points: 12 px labels; 12 points and 0 (made as -12, a 16 px cell): 16 px labels.
  const Case cases[] = {{9, 148, 20, 21}, {12, 176, 24, 25}, {0, 176, 24, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    keypad.SetFontSize(c.points);
    EXPECT_EQ(keypad.GetWidth(), c.width);
    EXPECT_EQ(keypad.GetHeight(), c.height);
    for (int i = 0; i < CUSprite::kKeyCount; ++i) {
      RECT key{};
      EXPECT_EQ(keypad.GetKeyRect(i, &key), 1);
      EXPECT_EQ(key.left, 1 + i * c.keyPitch) << i;
      EXPECT_EQ(key.top, 1);
      EXPECT_EQ(key.right, (i + 1) * c.keyPitch) << i;
      EXPECT_EQ(key.bottom, c.height - 1);
    }
  }
  RECT untouched{5, 6, 7, 8};
  EXPECT_EQ(keypad.GetKeyRect(7, &untouched), 1);
  EXPECT_EQ(keypad.GetKeyRect(-1, &untouched), 1);
  EXPECT_EQ(untouched.left, 5);
  EXPECT_EQ(untouched.bottom, 8);
}

TEST_F(USpriteTest, HitTestCountsTheRightEdgeAndNotTheBottom) {
  const struct {
    int x, y, key;
  } cases[] = {{21, 5, 0}, {22, 5, 1}, {10, 19, 7}, {10, 18, 0}, {0, 5, 7}, {5, 0, 7},
               {147, 5, 6}, {148, 5, 7}, {126, 5, 5}, {127, 5, 6}, {-1, 5, 7}};
  for (const auto& c : cases) EXPECT_EQ(keypad.HitTestKey(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F(USpriteTest, SameSizeRebuildsOnlyWithoutPicture) {
  CMemDIBSprite background;
  ASSERT_TRUE(background.CreateCanvas(200, 40));
  ASSERT_NE(keypad.Render(0, &background, 0), nullptr);
  keypad.SetFontSize(9);
  EXPECT_NE(keypad.GetCanvas(), nullptr);  // unchanged record, picture kept
  keypad.SetFontSize(12);
  EXPECT_EQ(keypad.GetCanvas(), nullptr);  // rebuilt
  EXPECT_EQ(keypad.GetWidth(), 176);

  // After a reset the records match but there is no picture: the same size builds the layout.
  keypad.Reset();
  EXPECT_EQ(keypad.GetWidth(), 0);
  EXPECT_EQ(keypad.Render(0, &background, 0), nullptr);  // empty keypad: no picture
  keypad.SetFontSize(9);
  EXPECT_EQ(keypad.GetWidth(), 148);
  // A colour change alone makes the records differ.
  ASSERT_NE(keypad.Render(0, &background, 0), nullptr);
  keypad.GetWantedFont().normalColor = 0x123456;
  keypad.UpdateLayout();
  EXPECT_EQ(keypad.GetCanvas(), nullptr);
  EXPECT_EQ(keypad.GetCurrentFont().normalColor, 0x123456u);
}

TEST_F(USpriteTest, RenderLeavesOnlyLabelsAndBorders) {
  CMemDIBSprite background;
  ASSERT_TRUE(background.CreateCanvas(200, 40));
  CMemDIBSprite::ClearCanvas(&background, 0xFFF3F3F3u);
  keypad.GetWantedFont().hotKey = 2;  // drawn in the hot colour, red
  CMemDIBSprite* picture = keypad.Render(5, &background, 10);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->GetWidth(), 148);
  ASSERT_EQ(picture->GetHeight(), 20);

  const Pixel border{0, 0, 0, 0x5A};  // normal colour 0 with alpha 0x5A
  const Pixel clear{243, 243, 243, 0};  // unchanged background, made transparent
  const Pixel label{1, 1, 1, 255};      // black is drawn one step off
  const Pixel hot{0, 0, 255, 255};
  struct Case {
    int x, y;
    Pixel expected;
  };
  const Case cases[] = {
      {2, 0, border},    {145, 0, border}, {2, 19, border},  {0, 2, border},    {147, 17, border},
      {1, 1, border},    {1, 18, border},  {146, 1, border}, {146, 18, border},  // rounded corners
      {0, 0, clear},     {0, 1, clear},    {147, 19, clear}, {146, 0, clear},
      {21, 0, border},   {21, 10, border}, {42, 19, border}, {126, 9, border},   // separators
      {3, 3, clear},     {18, 10, clear},                                          // inside key 0
      {5, 4, label},     {15, 12, label},  {16, 8, clear},   {10, 13, clear},      // key 0 ink: x 5-15, y 4-12
      {68, 5, label},    {68, 4, clear},   {68, 13, label},                        // key 3 one row lower
      {89, 7, label},    {89, 6, clear},   {89, 15, label},                        // key 4 three rows lower
      {113, 4, label},   {117, 4, label},  {118, 4, clear},  {112, 4, clear},      // "?" 6 wide, centred
      {47, 4, hot},      {57, 12, hot},                                            // key 2 is hot
  };
  for (const Case& c : cases) EXPECT_EQ(At(picture, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(USpriteTest, RenderToleratesMissingOrSmallBackground) {
  CMemDIBSprite small;
  ASSERT_TRUE(small.CreateCanvas(30, 8));
  CMemDIBSprite* picture = keypad.Render(4, &small, 20);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(At(picture, 2, 0), (Pixel{0, 0, 0, 0x5A}));
  picture = keypad.Render(0, nullptr, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(At(picture, 5, 4).a, 255);
}

}  // namespace

namespace {

// With the installed fonts the sizes are the fonts', but the geometry rules still hold and
// every label leaves ink.
TEST(USpriteFreeTypeTest, InstalledFontsKeepTheGeometryRules) {
  const TextBackendKind previous = SelectedTextBackend();
  UseFreeTypeTextBackend();
  CUSprite keypad;
  keypad.Reset();
  keypad.SetFontSize(12);
  const int width = keypad.GetWidth();
  const int height = keypad.GetHeight();
  ASSERT_GT(width, 64);
  EXPECT_EQ((width - 64) % 7, 0);
  EXPECT_GT(height, 8);
  CMemDIBSprite background;
  ASSERT_TRUE(background.CreateCanvas(width + 10, height + 10));
  CMemDIBSprite::ClearCanvas(&background, 0xFFFFFFFFu);
  CMemDIBSprite* picture = keypad.Render(2, &background, 3);
  ASSERT_NE(picture, nullptr);
  for (int key = 0; key < CUSprite::kKeyCount; ++key) {
    RECT r{};
    keypad.GetKeyRect(key, &r);
    int inked = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        unsigned char bgra[4] = {};
        CMemDIBSprite::GetPixel(picture, x, y, bgra);
        if (bgra[3] != 0) ++inked;
      }
    }
    EXPECT_GT(inked, 0) << key;
  }
  SelectTextBackend(previous);
}

}  // namespace
