// A colour shift of a whole 24-bit picture gives every pixel exactly the shift of its colour
// alone, in pictures of many colours and of few (colours repeat and share table slots).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/xImageSprite.h"
#include "platform/xImage.h"

namespace {

// The reference value: the colour goes through the same AdjustHSL in a fresh picture of one pixel,
// so no neighbour or earlier colour can influence the result. The EXPECT checks record a failure
// but still let a colour be returned.
ImageColor ShiftedAlone(ImageColor colour, double hue, double saturation, double lightness) {
  CxImage one;
  EXPECT_NE(one.Create(1, 1, 24, kImageFormatBmp), nullptr);
  one.SetPixelColor(0, 0, colour, false);
  EXPECT_EQ(AdjustHSL(&one, hue, saturation, lightness), 1);
  return one.GetPixelColor(0, 0, false);
}

TEST(AdjustHslRowsTest, EveryPixelGetsTheShiftOfItsColourAlone) {
  // A fixed seed, so every run tests the same colours.
  std::mt19937 random(1219);
  struct Shift {
    double hue, saturation, lightness;
  };
  const Shift shifts[] = {{0.3, 0, 0}, {-0.7, 0.4, -0.2}, {0, -1, 0.5}, {1.0, 0.25, -1}, {0.01, -0.6, 1}};
  for (const int colours : {3, 300, 0}) {  // 0: every pixel random
    std::vector<ImageColor> palette;
    for (int i = 0; i < colours; ++i) {
      const unsigned v = random();
      palette.push_back(ImageColor{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), 0});
    }
    for (const Shift& shift : shifts) {
      SCOPED_TRACE(testing::Message() << colours << " colours, shift " << shift.hue << ", " << shift.saturation
                                      << ", " << shift.lightness);
      CxImage image;
      // 37 pixels of 3 bytes make 111, so a bitmap row aligned to 4 bytes ends in one byte of
      // padding. The 851 pixels repeat 3 colours hundreds of times, but 300 colours only about
      // three times each.
      const LONG width = 37, height = 23;
      ASSERT_NE(image.Create(width, height, 24, kImageFormatBmp), nullptr);
      std::vector<ImageColor> before;
      for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
          const unsigned v = random();
          // The remainder is taken only when colours is above 0, so an empty palette never causes
          // a division by zero.
          const ImageColor c = colours > 0 ? palette[v % palette.size()]
                                           : ImageColor{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8),
                                                        static_cast<BYTE>(v >> 16), 0};
          image.SetPixelColor(x, y, c, false);
          // AdjustHSL changes the picture in place, so the inputs are kept here, row by row.
          before.push_back(c);
        }
      }
      ASSERT_EQ(AdjustHSL(&image, shift.hue, shift.saturation, shift.lightness), 1);
      for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
          // Same order as the filling loops: x 5, y 2 is entry 2 * 37 + 5 = 79.
          const ImageColor c = before[static_cast<size_t>(y * width + x)];
          ASSERT_EQ(image.GetPixelColor(x, y, false), ShiftedAlone(c, shift.hue, shift.saturation, shift.lightness))
              << x << ", " << y;
        }
      }
    }
  }
}

}  // namespace
