// The image sprite: decoding from memory, file and resource, the normalisation to 24 bits with
// an alpha plane, the transparency query, the content box and the colour adjustment.
#include <gtest/gtest.h>

#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "tests/graphics/SpriteTestImages.h"

using sprite_test::Rgba;

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Does not check the result of the load: callers look at the sprite, which stays empty on failure.
// Format 4 asks for the PNG decoder, 0 for detection from the bytes.
std::unique_ptr<CxImageSprite> FromBytes(const std::vector<uint8_t>& bytes, DWORD format = 4) {
  auto sprite = std::make_unique<CxImageSprite>();
  sprite->Load(u"x.png", bytes.data(), static_cast<DWORD>(bytes.size()), format, ColorAdjust{});
  return sprite;
}

// The limit is inclusive and ignores the sign: 0.00001 and -0.00001 count as an adjustment,
// 0.000009 does not. One value at or over it is enough, whichever of the three it is.
TEST(ColorAdjust, IsNonZeroAtTheSinglePrecisionLimit) {
  struct Case {
    double h, s, l;
    BOOL expected;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0.000009, 0, 0}, {0, 0, 0.00001, 1}, {-0.00001, 0, 0, 1}, {0, -0.5, 0, 1},
  };
  for (const auto& c : cases) {
    ColorAdjust adjust{c.h, c.s, c.l};
    EXPECT_EQ(adjust.IsNonZero(), c.expected) << c.h << " " << c.s << " " << c.l;
    adjust.Clear();
    EXPECT_EQ(adjust.IsNonZero(), 0);
  }
}

TEST(CxImageSprite, WithoutImage) {
  CxImageSprite sprite;
  EXPECT_EQ(sprite.GetWidth(), -1);
  EXPECT_EQ(sprite.GetHeight(), -1);
  EXPECT_EQ(sprite.IsEmpty(), 1);
  EXPECT_EQ(sprite.IsTransparentAt(POINT{0, 0}), 0);
  // Filled with non-zero values so that the reset is visible: the call fails, yet it still writes
  // zeros. The four sides or-ed together are 0 only if each one is.
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(sprite.GetContentRect(&rect), 0);
  EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
  EXPECT_EQ(sprite.GetName(), nullptr);
}

TEST(CxImageSprite, PngFromMemoryIsNormalisedAndNamed) {
  // Only column 1 of the bottom row has alpha 0. In this picture of 3 rows y = 50 is limited to
  // row 2 and hits that pixel, while y = -50 is limited to row 0, where column 0 is opaque.
  auto sprite = FromBytes(sprite_test::SolidPng(5, 3, Rgba{10, 20, 30, 255}, 1, 2, Rgba{1, 2, 3, 0}));
  ASSERT_EQ(sprite->IsEmpty(), 0);
  EXPECT_EQ(sprite->GetWidth(), 5);
  EXPECT_EQ(sprite->GetHeight(), 3);
  EXPECT_EQ(std::u16string(sprite->GetName()), u"x.png");
  CxImageEx* image = sprite->GetImage();
  EXPECT_EQ(image->GetBpp(), 24u);
  ASSERT_TRUE(image->HasAlpha());
  // (1, 2) from the top is stored row 0.
  EXPECT_EQ(sprite->IsTransparentAt(POINT{1, 2}), 1);
  EXPECT_EQ(sprite->IsTransparentAt(POINT{0, 2}), 0);
  // Rows outside are limited to the picture; columns outside answer transparent.
  EXPECT_EQ(sprite->IsTransparentAt(POINT{1, 50}), 1);
  EXPECT_EQ(sprite->IsTransparentAt(POINT{0, -50}), 0);
  EXPECT_EQ(sprite->IsTransparentAt(POINT{5, 0}), 1);
}

TEST(CxImageSprite, PaletteGifBecomes24BitsWithOpaqueAlpha) {
  const std::vector<Rgba> palette = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};
  auto gif = sprite_test::EncodeGif(2, 2, palette, {{0, 1, 2, 3}});
  ASSERT_FALSE(gif.empty());
  // Named like a PNG: the PNG decoder fails first, detection then finds the GIF.
  auto sprite = std::make_unique<CxImageSprite>();
  ASSERT_EQ(sprite->Load(u"a.png", gif.data(), static_cast<DWORD>(gif.size()), 4, ColorAdjust{}), 0);
  // The failed try leaves the sprite usable, so the second load can go into the same object.
  ASSERT_EQ(sprite->Load(u"a.png", gif.data(), static_cast<DWORD>(gif.size()), 0, ColorAdjust{}), 1);
  CxImageEx* image = sprite->GetImage();
  EXPECT_EQ(image->GetBpp(), 24u);
  EXPECT_EQ(image->GetPaletteSize(), 0u);
  ASSERT_TRUE(image->HasAlpha());
  // The palette colours are all opaque, so the plane added on loading has to be 255 throughout, or
  // IsTransparentAt could call solid pixels transparent.
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 2; ++x) EXPECT_EQ(image->GetAlphaAt(x, y), 255);
  }
  // Top-left is palette entry 0 (red), stored in the top row (row 1).
  const ImageColor topLeft = image->GetPixelColor(0, 1, false);
  EXPECT_EQ(topLeft.red, 255);
  EXPECT_EQ(topLeft.green, 0);
  EXPECT_EQ(topLeft.blue, 0);
}

TEST(CxImageSprite, AnimatedGifKeepsItsFirstFrame) {
  const std::vector<Rgba> palette = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};
  // The first frame is all entry 1 (green), the second all entry 2 (blue), so a green of 255 can
  // only come from the first.
  auto gif = sprite_test::EncodeGif(2, 1, palette, {{1, 1}, {2, 2}});
  ASSERT_FALSE(gif.empty());
  auto sprite = FromBytes(gif, 0);
  ASSERT_EQ(sprite->IsEmpty(), 0);
  CxImageEx* image = sprite->GetImage();
  EXPECT_EQ(image->GetBpp(), 24u);
  EXPECT_TRUE(image->HasAlpha());
  EXPECT_EQ(image->GetPixelColor(0, 0, false).green, 255);
}

TEST(CxImageSprite, DecodingFailuresLeaveAnEmptySprite) {
  std::vector<uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
  auto png = sprite_test::SolidPng(4, 4, kWhite);
  // Unlike the garbage, this half starts as a valid PNG, so decoding can get under way before the
  // data runs out.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  for (const auto* bytes : {&garbage, &truncated}) {
    CxImageSprite sprite;
    EXPECT_EQ(sprite.Load(u"bad.png", bytes->data(), static_cast<DWORD>(bytes->size()), 0, ColorAdjust{}), 0);
    EXPECT_EQ(sprite.IsEmpty(), 1);
    EXPECT_EQ(sprite.IsTransparentAt(POINT{0, 0}), 0);
  }
  CxImageSprite none;
  EXPECT_EQ(none.Load(u"none.png", nullptr, 0, 4, ColorAdjust{}), 0);
  EXPECT_EQ(none.IsEmpty(), 1);
  EXPECT_EQ(none.LoadDefault(u"\\no\\such\\file.png", 4), 0);
  EXPECT_EQ(none.IsEmpty(), 1);
}

TEST(CxImageSprite, ReloadReplacesImageAndName) {
  auto sprite = FromBytes(sprite_test::SolidPng(2, 2, kWhite));
  auto other = sprite_test::SolidPng(7, 1, kBlack);
  // Loaded into a sprite that already holds a 2 x 2 picture named x.png; both the image and the
  // name must go.
  ASSERT_EQ(sprite->Load(u"other.png", other.data(), static_cast<DWORD>(other.size()), 4, ColorAdjust{}), 1);
  EXPECT_EQ(sprite->GetWidth(), 7);
  EXPECT_EQ(std::u16string(sprite->GetName()), u"other.png");
}

TEST(CxImageSprite, LoadsFilesAndResources) {
  sprite_test::TempFolder folder;
  const std::string path = folder.Write("pic.jpg", sprite_test::SolidPng(3, 2, kBlack));
  CxImageSprite fromFile;
  // A PNG with a JPEG extension still decodes.
  ASSERT_EQ(fromFile.LoadDefault(sprite_test::TempFolder::ToEngine(path).c_str(), 4), 1);
  EXPECT_EQ(fromFile.GetWidth(), 3);

  sprite_test::TestModule module;
  module.Add(77, sprite_test::SolidPng(4, 5, kBlack));
  HMODULE handle = module.Handle();
  CxImageSprite fromResource;
  ASSERT_EQ(fromResource.LoadResourceDefault(FindResource(handle, 77, "PNG"), handle), 1);
  EXPECT_EQ(fromResource.GetHeight(), 5);
  EXPECT_EQ(fromResource.GetName(), nullptr);
  EXPECT_EQ(fromResource.LoadResourceDefault(FindResource(handle, 78, "PNG"), handle), 0);
  // The failed load has also dropped the picture loaded from resource 77.
  EXPECT_EQ(fromResource.IsEmpty(), 1);
}

// The right and bottom sides are exclusive: one dark pixel at (3, 4) gives 3, 4, 4, 5. With
// several, each side comes from the pixel farthest out: (2, 7), (5, 1) and (4, 4) give left 2, top
// 1, right 5 + 1 and bottom 7 + 1. An all-white picture still succeeds and gives the last pixel,
// 9, 9, 10, 10, not an empty box.
TEST(CxImageSprite, ContentRectIsTheBoxOfNonWhitePixels) {
  struct Case {
    std::vector<POINT> dark;
    RECT expected;
  } cases[] = {
      {{{3, 4}}, {3, 4, 4, 5}},
      {{{0, 9}, {9, 0}}, {0, 0, 10, 10}},
      {{}, {9, 9, 10, 10}},
      {{{2, 7}, {5, 1}, {4, 4}}, {2, 1, 6, 8}},
  };
  for (const auto& c : cases) {
    std::vector<Rgba> pixels(100, kWhite);
    // A transparent white pixel stays white: alpha is not read.
    pixels[0] = Rgba{255, 255, 255, 0};
    for (POINT p : c.dark) pixels[static_cast<size_t>(p.y) * 10 + p.x] = kBlack;
    auto sprite = FromBytes(sprite_test::EncodePng(10, 10, pixels));
    RECT rect{};
    ASSERT_EQ(sprite->GetContentRect(&rect), 1);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

TEST(AdjustHSL, ShiftsColoursOnceAtLoad) {
  // Full lightness makes every colour white; -1 makes it black; zero changes nothing.
  struct Case {
    ColorAdjust adjust;
    uint8_t expectedRed;
  } cases[] = {
      {{0, 0, 1}, 255},
      {{0, 0, -1}, 0},
      {{0, 0, 0}, 200},
  };
  // A red of 200 lies between the two extremes, so the three cases give three different results.
  auto png = sprite_test::SolidPng(2, 2, Rgba{200, 40, 40, 255});
  for (const auto& c : cases) {
    CxImageSprite sprite;
    ASSERT_EQ(sprite.Load(u"c.png", png.data(), static_cast<DWORD>(png.size()), 4, c.adjust), 1);
    EXPECT_EQ(sprite.GetImage()->GetPixelColor(1, 1, false).red, c.expectedRed);
  }
  // A hue step of 85 (a third of the circle) turns pure red into green.
  auto red = sprite_test::SolidPng(1, 1, Rgba{255, 0, 0, 255});
  CxImageSprite shifted;
  // Hue is given as a fraction of half the circle: 170 / 255 is two thirds of a half, which is the
  // third of a circle from red to green. The bounds below leave up to 4 for rounding in the
  // conversion.
  ASSERT_EQ(shifted.Load(u"r.png", red.data(), static_cast<DWORD>(red.size()), 4, ColorAdjust{170.0 / 255, 0, 0}), 1);
  const ImageColor green = shifted.GetImage()->GetPixelColor(0, 0, false);
  EXPECT_LT(green.red, 5);
  EXPECT_GT(green.green, 250);
  EXPECT_LT(green.blue, 5);
  CxImage empty;
  EXPECT_EQ(AdjustHSL(&empty, 0.5, 0, 0), 0);
  EXPECT_EQ(AdjustHSL(nullptr, 0.5, 0, 0), 0);
}

TEST(AdjustHSL, PaletteEntriesAreShifted) {
  CxImage image;
  // At 8 bits the pixels are only indices, so the shift has to change the palette instead.
  ASSERT_NE(image.Create(2, 2, 8, 0), nullptr);
  image.SetPaletteColor(3, ImageColor{10, 20, 200, 77});
  ASSERT_EQ(AdjustHSL(&image, 0, 0, 1), 1);
  const ImageColor c = image.GetPaletteColor(3);
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(c.green, 255);
  EXPECT_EQ(c.blue, 255);
  // This byte was set to 77 above: an adjusted entry is written with it cleared, not carried over.
  EXPECT_EQ(c.extra, 0);
}

}  // namespace
