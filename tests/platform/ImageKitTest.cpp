// The kit's picture: creation and its limit, pixel and palette access, raising to 24 bits,
// copies, interpolated and area sampling, and the byte-scaled colour space.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/xImage.h"

namespace {

// A 24-bit picture of one row with the given blue values (green and red 0).
void MakeRow(CxImage& image, std::initializer_list<int> blues) {
  // ASSERT_NE returns only from this helper, so after a failed Create the calling test runs on
  // with whatever the picture holds. Tests call this repeatedly on one picture, and each Create
  // replaces the row before it.
  ASSERT_NE(image.Create(static_cast<DWORD>(blues.size()), 1, 24, 0), nullptr);
  int x = 0;
  // ImageColor lists blue, green, red and then the fourth byte, so the first value is the blue
  // one.
  for (int b : blues) image.SetPixelColor(x++, 0, ImageColor{static_cast<BYTE>(b), 0, 0, 0}, false);
}

}  // namespace

TEST(ImageKit, NewPictureIsEmptyWithDefaults) {
  CxImage image;
  EXPECT_FALSE(image.HasPixels());
  EXPECT_FALSE(image.HasAlpha());
  // Index 0 is a usable palette entry, so "no transparent index" has to be -1.
  EXPECT_EQ(image.GetTransparentIndex(), -1);
  EXPECT_EQ(image.GetAlphaMax(), 255);
  EXPECT_TRUE(image.IsEnabled());
  EXPECT_EQ(image.GetPaletteSize(), 0u);
  // With no pixels every position counts as outside, so alpha reads 0 even when it is asked for.
  EXPECT_EQ(image.GetPixelColor(0, 0, true), (ImageColor{0, 0, 0, 0}));
  EXPECT_FALSE(image.CreateAlpha());
  EXPECT_FALSE(image.RaiseBpp(24));
}

TEST(ImageKit, CreateNormalisesDepthAndRefusesZeroAndOversizedPictures) {
  // Depths round up to 1, 4, 8 or 24, and anything above 8 loses its palette. Rows are padded to a
  // multiple of 4 bytes: 5 pixels at 4 bits take 20 bits, so 3 bytes, stored as 4; at 24 bits they
  // take 15 bytes, stored as 16.
  const struct {
    DWORD asked, bpp, palette, rowBytes;
  } cases[] = {{0, 1, 2, 4}, {1, 1, 2, 4}, {2, 4, 16, 4}, {4, 4, 16, 4}, {5, 8, 256, 8}, {8, 8, 256, 8}, {16, 24, 0, 16}, {32, 24, 0, 16}};
  for (const auto& c : cases) {
    CxImage image;
    BYTE* bits = image.Create(5, 3, c.asked, kImageFormatPng);
    ASSERT_NE(bits, nullptr) << c.asked;
    EXPECT_EQ(image.GetBpp(), c.bpp) << c.asked;
    EXPECT_EQ(image.GetPaletteSize(), c.palette) << c.asked;
    EXPECT_EQ(image.GetRowBytes(), c.rowBytes) << c.asked;
    EXPECT_EQ(image.GetType(), kImageFormatPng);
    for (uint64_t i = 0; i < image.GetPixelBytes(); ++i) ASSERT_EQ(bits[i], 0);
  }
  CxImage image;
  EXPECT_EQ(image.Create(0, 5, 24, 0), nullptr);
  EXPECT_EQ(image.Create(5, 0, 24, 0), nullptr);
  // 16384 x 16384 x 8 bits is exactly the limit; one more row is refused, as is any size whose
  // byte count only wraps into range in 32 bits.
  ASSERT_NE(image.Create(16384, 16384, 8, 0), nullptr);
  // A row of 16384 one-byte pixels needs no padding, so the total is 16384 x 16384 = 268435456
  // bytes.
  EXPECT_EQ(image.GetPixelBytes(), CxImage::kMaxPixelBytes);
  EXPECT_EQ(image.Create(16384, 16385, 8, 0), nullptr);
  // A refused Create also drops the picture that was there before, so callers can't fall back on
  // the old pixels.
  EXPECT_FALSE(image.HasPixels());
  // 65536 x 3 bytes x 65536 rows is 3 x 2^32, which would be 0 in 32 bits and pass as a tiny
  // picture.
  EXPECT_EQ(image.Create(65536, 65536, 24, 0), nullptr);
  // Here rounding the row up can wrap too: in 32 bits 0xFFFFFFFF + 31 is 30, less than one 32-bit
  // word, giving rows of 0 bytes.
  EXPECT_EQ(image.Create(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0), nullptr);
}

TEST(ImageKit, PixelIndicesColoursAndOutsidePixels) {
  for (DWORD bpp : {1u, 4u, 8u}) {
    SCOPED_TRACE(bpp);
    CxImage image;
    // Eleven pixels don't fill their last byte at 1 or 4 bits, so the end of a row exercises a
    // partly used byte.
    ASSERT_NE(image.Create(11, 3, bpp, 0), nullptr);
    const BYTE mask = static_cast<BYTE>((1u << bpp) - 1);
    for (LONG y = 0; y < 3; ++y) {
      for (LONG x = 0; x < 11; ++x) image.SetPixelIndex(x, y, static_cast<BYTE>((x * 3 + y) & mask));
    }
    // Reading starts only after all the writing is done, so a write that disturbs its neighbours
    // in a shared byte shows up here.
    for (LONG y = 0; y < 3; ++y) {
      for (LONG x = 0; x < 11; ++x) EXPECT_EQ(image.GetPixelIndex(x, y), (x * 3 + y) & mask) << x << "," << y;
    }
    image.SetPaletteColor(1, ImageColor{10, 20, 30, 40});
    image.SetPixelIndex(4, 1, 1);
    // Without alpha the palette entry comes back whole, its fourth byte included. With alpha asked
    // for and no alpha plane, that byte is replaced by 255, opaque.
    EXPECT_EQ(image.GetPixelColor(4, 1, false), (ImageColor{10, 20, 30, 40}));
    EXPECT_EQ(image.GetPixelColor(4, 1, true), (ImageColor{10, 20, 30, 255}));
    // Writing a colour picks the nearest palette entry.
    image.SetPixelColor(0, 0, ImageColor{11, 19, 31, 0}, false);
    // This pixel held index 0 from the loop above, so reading 1 shows that the colour write
    // changed it.
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
    // Outside positions read as index 0, which a caller can't tell from a real index 0 inside.
    EXPECT_EQ(image.GetPixelIndex(11, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(-1, 0), 0);
  }
  CxImage image;
  ASSERT_NE(image.Create(2, 2, 24, 0), nullptr);
  image.SetPixelColor(1, 0, ImageColor{1, 2, 3, 99}, true);  // no plane: the fourth byte is dropped
  EXPECT_EQ(image.GetPixelColor(1, 0, false), (ImageColor{1, 2, 3, 0}));
  ASSERT_TRUE(image.CreateAlpha());
  // A new alpha plane starts fully opaque, so adding one doesn't change how the picture looks.
  EXPECT_EQ(image.GetAlphaAt(1, 1), 255);
  image.SetPixelColor(1, 0, ImageColor{1, 2, 3, 99}, true);
  EXPECT_EQ(image.GetPixelColor(1, 0, true), (ImageColor{1, 2, 3, 99}));
  // Outside pixels: transparent black, alpha 0.
  for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) {
    EXPECT_EQ(image.GetPixelColor(x, y, true), (ImageColor{0, 0, 0, 0})) << x << "," << y;
    EXPECT_EQ(image.GetAlphaAt(x, y), 0);
  }
}

TEST(ImageKit, RaiseToTwentyFourBitsKeepsColoursAlphaAndKey) {
  CxImage image;
  ASSERT_NE(image.Create(3, 2, 4, kImageFormatGif), nullptr);
  // The 7 in the fourth byte must not survive raising: the pixel and the transparent colour both
  // read 0 there afterwards.
  image.SetPaletteColor(2, ImageColor{255, 0, 255, 7});
  image.SetPaletteColor(5, ImageColor{1, 2, 3, 0});
  image.SetPixelIndex(0, 0, 2);
  image.SetPixelIndex(2, 1, 5);
  image.SetTransparentIndex(2);
  ASSERT_TRUE(image.CreateAlpha());
  // The plane holds one byte per pixel, row 0 first, so entry 1 is pixel (1, 0).
  image.GetAlpha()[1] = 17;
  ASSERT_TRUE(image.RaiseBpp(24));
  EXPECT_EQ(image.GetBpp(), 24u);
  EXPECT_EQ(image.GetPaletteSize(), 0u);
  EXPECT_EQ(image.GetPixelColor(0, 0, false), (ImageColor{255, 0, 255, 0}));
  EXPECT_EQ(image.GetPixelColor(2, 1, false), (ImageColor{1, 2, 3, 0}));
  EXPECT_EQ(image.GetAlphaAt(1, 0), 17);
  // The index stays set after the palette is gone, and the key is then known by its colour. That
  // colour has to be taken from entry 2 before the palette is dropped.
  EXPECT_EQ(image.GetTransparentIndex(), 2);
  EXPECT_EQ(image.GetTransparentColor(), (ImageColor{255, 0, 255, 0}));
  // Raising never lowers the depth: 8 is refused for a 24-bit picture, while asking for the depth
  // it already has succeeds.
  EXPECT_FALSE(image.RaiseBpp(8));
  EXPECT_TRUE(image.RaiseBpp(24));
}

TEST(ImageKit, CopyIsDeep) {
  CxImage source(kImageFormatBmp);
  ASSERT_NE(source.Create(2, 2, 8, kImageFormatBmp), nullptr);
  source.SetPixelIndex(1, 1, 9);
  source.SetPaletteColor(9, ImageColor{9, 8, 7, 0});
  ASSERT_TRUE(source.CreateAlpha());
  source.GetAlpha()[3] = 44;
  source.SetTransparentIndex(9);
  source.SetAlphaMax(100);
  source.SetAlphaPalette(true);
  CxImage copy;
  ASSERT_TRUE(copy.Copy(source));
  // Pixels, alpha and palette of the source are all changed after the copy, so any storage still
  // shared would show in the checks below.
  source.SetPixelIndex(1, 1, 0);
  source.GetAlpha()[3] = 0;
  source.SetPaletteColor(9, ImageColor{0, 0, 0, 0});
  EXPECT_EQ(copy.GetPixelIndex(1, 1), 9);
  EXPECT_EQ(copy.GetPixelColor(1, 1, true), (ImageColor{9, 8, 7, 44}));
  EXPECT_EQ(copy.GetTransparentIndex(), 9);
  EXPECT_EQ(copy.GetAlphaMax(), 100);
  EXPECT_TRUE(copy.IsAlphaPalette());
  EXPECT_EQ(copy.GetType(), kImageFormatBmp);
}

TEST(ImageKit, CopyFromOwnFrameKeepsTheFrameAlive) {
  CxImage picture(kImageFormatGif);
  ASSERT_NE(picture.Create(2, 1, 24, kImageFormatGif), nullptr);
  auto frame = std::make_unique<CxImage>(kImageFormatGif);
  ASSERT_NE(frame->Create(3, 2, 24, kImageFormatGif), nullptr);
  frame->SetPixelColor(2, 1, ImageColor{1, 2, 3, 0}, false);
  picture.AddFrame(std::move(frame));
  // The source belongs to the picture being overwritten. Copy must finish reading it before the
  // old frames are released, or it would read freed memory.
  ASSERT_TRUE(picture.Copy(*picture.GetFrame(0)));
  EXPECT_EQ(picture.GetWidth(), 3u);
  EXPECT_EQ(picture.GetHeight(), 2u);
  EXPECT_EQ(picture.GetPixelColor(2, 1, false), (ImageColor{1, 2, 3, 0}));
  EXPECT_EQ(picture.GetFrameCount(), 0);
}

TEST(ImageKit, BilinearSamplingMatchesHandComputedValues) {
  CxImage image;
  ASSERT_NE(image.Create(2, 2, 24, 0), nullptr);
  // Blue channel: (0,0)=0, (1,0)=100, (0,1)=200, (1,1)=40.
  image.SetPixelColor(0, 0, ImageColor{0, 0, 0, 0}, false);
  image.SetPixelColor(1, 0, ImageColor{100, 0, 0, 0}, false);
  image.SetPixelColor(0, 1, ImageColor{200, 0, 0, 0}, false);
  image.SetPixelColor(1, 1, ImageColor{40, 0, 0, 0}, false);
  // Whole coordinates are pixel centres, so (1, 1) gives the stored 40. Coordinates outside are
  // clamped first: (0.5, -1) reads row 0 and gives (0 + 100) / 2 = 50.
  const struct {
    float x, y;
    int blue;
  } cases[] = {
      {0.0f, 0.0f, 0},      {1.0f, 1.0f, 40},     {0.25f, 0.0f, 25},   // (0 x 0.75 + 100 x 0.25)
      {0.5f, 0.5f, 85},     // (0 + 100 + 200 + 40) / 4
      {0.0f, 0.75f, 150},   // 200 x 0.75
      {-3.0f, 0.0f, 0},     {5.0f, 0.0f, 100},    {5.0f, 9.0f, 40},    // edges clamped
      {0.5f, -1.0f, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image.GetInterpolatedColor(c.x, c.y, kInterpolationBilinear).blue, c.blue) << c.x << "," << c.y;
  }
}

TEST(ImageKit, BicubicSamplingMatchesHandComputedValues) {
  // Kernel weights at t = 0.25: -0.0703125, 0.8671875, 0.2265625, -0.0234375.
  CxImage image;
  MakeRow(image, {0, 100, 200, 100});
  // The four pixels around the position are weighted: 0 + 86.71875 + 45.3125 - 2.34375. The
  // picture has one row, so the vertical direction adds nothing.
  EXPECT_EQ(image.GetInterpolatedColor(1.25f, 0.0f, kInterpolationBicubic).blue, 130);  // 129.6875
  EXPECT_EQ(image.GetInterpolatedColor(2.0f, 0.0f, kInterpolationBicubic).blue, 200);
  MakeRow(image, {10, 50, 90, 130});
  // Left of pixel 0 the edge pixel repeats: 10, 10, 10, 50 weighted at t = 0.25 from x = -1.
  EXPECT_EQ(image.GetInterpolatedColor(0.25f, 0.0f, kInterpolationBicubic).blue, 17);  // 17.1875
  MakeRow(image, {255, 255, 0, 0});
  EXPECT_EQ(image.GetInterpolatedColor(1.25f, 0.0f, kInterpolationBicubic).blue, 203);  // 203.2
  // Overshoot is clamped to the byte range.
  MakeRow(image, {0, 0, 255, 255, 0, 0});
  // The outer weights are negative, so the inner two add up to 1.09375. With both inner pixels at
  // 255 the sum passes 255 and would wrap if it were cast to a byte unclamped.
  EXPECT_EQ(image.GetInterpolatedColor(2.25f, 0.0f, kInterpolationBicubic).blue, 255);  // 278.9
}

TEST(ImageKit, AreaSamplingAveragesFractionalAreas) {
  CxImage image;
  MakeRow(image, {0, 40, 80, 120});
  // The area is centred on the position and pixel i covers i - 0.5 to i + 0.5, so a width of 2 at
  // 1.5 spans 0.5 to 2.5: (40 + 80) / 2. The height of 2 reaches past the single row, which
  // repeats and leaves the average alone.
  EXPECT_EQ(image.GetAreaColor(1.5f, 0.0f, 2.0f, 2.0f, kInterpolationBilinear).blue, 60);   // pixels 1 and 2
  EXPECT_EQ(image.GetAreaColor(1.0f, 0.0f, 2.0f, 2.0f, kInterpolationBilinear).blue, 40);   // halves of 0 and 2
  EXPECT_EQ(image.GetAreaColor(-1.0f, 0.0f, 2.0f, 2.0f, kInterpolationBilinear).blue, 0);   // edge clamped
  // The divisor is the full width of 4, not just the part inside: (80 + 3 x 120) / 4 = 110, where
  // the inside pixels alone would give 100.
  EXPECT_EQ(image.GetAreaColor(3.5f, 0.0f, 4.0f, 2.0f, kInterpolationBilinear).blue, 110);  // 80, 120 and 2 x 120 past the edge
  // At most one pixel wide and tall: the point rule.
  EXPECT_EQ(image.GetAreaColor(0.25f, 0.0f, 1.0f, 1.0f, kInterpolationBilinear).blue, 10);
  EXPECT_EQ(image.GetAreaColor(1.25f, 0.0f, 0.5f, 1.0f, kInterpolationBicubic),
            image.GetInterpolatedColor(1.25f, 0.0f, kInterpolationBicubic));
}

TEST(ImageKit, ByteScaledHslConversion) {
  // Hue, saturation and lightness travel in the red, green and blue fields, each scaled to 0..255.
  // Green is a third of the circle, 85. Yellow's 42.5 becomes 42 but a lightness of 127.5 becomes
  // 128, so the rounding of each matters. Blue and the greys share hue 170; only saturation 0
  // marks a grey.
  const struct {
    ImageColor rgb;
    int h, s, l;
  } cases[] = {
      {{0, 0, 255, 0}, 0, 255, 128},     // red
      {{0, 255, 0, 0}, 85, 255, 128},    // green
      {{255, 0, 0, 0}, 170, 255, 128},   // blue
      {{0, 255, 255, 0}, 42, 255, 128},  // yellow: one sixth
      {{128, 128, 128, 0}, 170, 0, 128}, // grey: hue 170
      {{0, 0, 0, 0}, 170, 0, 0},
      {{255, 255, 255, 0}, 170, 0, 255},
  };
  for (const auto& c : cases) {
    const ImageColor hsl = CxImage::RgbToHsl(c.rgb);
    EXPECT_EQ(hsl.red, c.h);
    EXPECT_EQ(hsl.green, c.s);
    EXPECT_EQ(hsl.blue, c.l);
  }
  // Back again within rounding of the byte scale, the fourth byte kept.
  for (ImageColor rgb : {ImageColor{10, 200, 30, 5}, ImageColor{255, 0, 0, 0}, ImageColor{90, 90, 91, 0},
                         ImageColor{0, 255, 255, 0}, ImageColor{17, 130, 250, 0}}) {
    const ImageColor back = CxImage::HslToRgb(CxImage::RgbToHsl(rgb));
    // The margin of 3 comes from the hue: yellow is stored as 42 instead of 42.5, and half a step
    // of hue moves a full-range channel by about 6 x 0.5 = 3.
    EXPECT_NEAR(back.blue, rgb.blue, 3);
    EXPECT_NEAR(back.green, rgb.green, 3);
    EXPECT_NEAR(back.red, rgb.red, 3);
    EXPECT_EQ(back.extra, rgb.extra);
  }
}
