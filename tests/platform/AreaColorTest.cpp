// The area average of pictures gives, on random pictures of every depth and on random and edge
// areas, exactly the bytes of the plain formula: every pixel of the area weighs the product of
// the lengths of its column and its row inside the area, pixels past the edges repeat the edge
// pixels, and the weighted sums are taken row by row, left to right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/xImage.h"

namespace {

BYTE PlainByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<BYTE>(v + 0.5f);
}

float PlainLimit(float v, DWORD extent) {
  if (!(v == v)) return 0.0f;
  return std::clamp(v, -3.0f, static_cast<float>(extent) + 2.0f);
}

LONG PlainClamp(LONG v, DWORD extent) { return std::clamp<LONG>(v, 0, static_cast<LONG>(extent) - 1); }

ImageColor PlainAreaColor(const CxImage& image, float x, float y, float w, float h, int method) {
  if (!image.HasPixels()) return ImageColor{0, 0, 0, 0};
  if (!(w > 1.0f) && !(h > 1.0f)) return image.GetInterpolatedColor(x, y, method);
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const double cx = PlainLimit(x, width);
  const double cy = PlainLimit(y, height);
  const double halfW = std::min<double>(std::max(w, 0.0f), 2.0 * width + 2) / 2.0;
  const double halfH = std::min<double>(std::max(h, 0.0f), 2.0 * height + 2) / 2.0;
  const double x0 = cx + 0.5 - halfW, x1 = cx + 0.5 + halfW;
  const double y0 = cy + 0.5 - halfH, y1 = cy + 0.5 + halfH;
  if (!(x1 > x0) || !(y1 > y0)) return image.GetInterpolatedColor(x, y, method);
  double sum[4] = {0, 0, 0, 0};
  double total = 0;
  for (LONG py = static_cast<LONG>(std::floor(y0)); py < y1; ++py) {
    const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
    if (wy <= 0) continue;
    for (LONG px = static_cast<LONG>(std::floor(x0)); px < x1; ++px) {
      const double wx = std::min<double>(px + 1, x1) - std::max<double>(px, x0);
      if (wx <= 0) continue;
      const ImageColor c = image.GetPixelColor(PlainClamp(px, width), PlainClamp(py, height), false);
      const double wgt = wx * wy;
      sum[0] += wgt * c.blue;
      sum[1] += wgt * c.green;
      sum[2] += wgt * c.red;
      sum[3] += wgt * c.extra;
      total += wgt;
    }
  }
  if (total <= 0) return image.GetInterpolatedColor(x, y, method);
  return ImageColor{PlainByte(static_cast<float>(sum[0] / total)), PlainByte(static_cast<float>(sum[1] / total)),
                    PlainByte(static_cast<float>(sum[2] / total)), PlainByte(static_cast<float>(sum[3] / total))};
}

// A picture of random pixels (and a random palette with random fourth bytes).
void RandomPicture(CxImage* image, DWORD width, DWORD height, DWORD bpp, std::mt19937* random) {
  ASSERT_NE(image->Create(width, height, bpp, kImageFormatBmp), nullptr);
  for (DWORD i = 0; i < image->GetPaletteSize(); ++i) {
    const unsigned v = (*random)();
    image->SetPaletteColor(i, ImageColor{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                                         static_cast<BYTE>(v >> 24)});
  }
  for (DWORD y = 0; y < height; ++y) {
    BYTE* row = image->GetRow(y);
    for (DWORD i = 0; i < image->GetRowBytes(); ++i) row[i] = static_cast<BYTE>((*random)());
  }
}

TEST(AreaColorTest, EqualsThePlainFormulaOnRandomAndEdgeAreas) {
  std::mt19937 random(20261219);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Size {
    DWORD width, height;
  };
  for (const DWORD bpp : {24u, 8u, 4u, 1u}) {
    for (const Size size : {Size{1, 1}, Size{1, 7}, Size{9, 1}, Size{13, 11}, Size{40, 3}}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << size.width << " x " << size.height);
      CxImage image;
      RandomPicture(&image, size.width, size.height, bpp, &random);
      const float fw = static_cast<float>(size.width);
      const float fh = static_cast<float>(size.height);
      // Edges: whole and half pixels, areas past every edge, larger than the picture, empty,
      // negative, infinite and NaN.
      const float xs[] = {-5.0f, -3.0f, -0.5f, 0.0f, 0.25f, 0.5f, fw / 2, fw - 1, fw - 0.5f, fw, fw + 1.5f, fw + 9, nan};
      const float ws[] = {-1.0f, 0.0f, 0.5f, 1.0f, 1.0001f, 1.5f, 2.0f, 2.75f, fw, 2 * fw + 3, 1e9f, inf, nan};
      for (const float x : xs) {
        for (const float w : ws) {
          const float y = xs[random() % std::size(xs)];
          const float h = ws[random() % std::size(ws)];
          for (const int method : {kInterpolationBilinear, kInterpolationBicubic}) {
            ASSERT_EQ(image.GetAreaColor(x, y, w, h, method), PlainAreaColor(image, x, y, w, h, method))
                << x << ", " << y << ", " << w << " x " << h;
          }
        }
      }
      // Random fractional areas around and beyond the picture.
      std::uniform_real_distribution<float> position(-4.0f, std::max(fw, fh) + 4.0f);
      std::uniform_real_distribution<float> extent(0.0f, 3.0f * std::max(fw, fh) + 4.0f);
      for (int k = 0; k < 3000; ++k) {
        const float x = position(random), y = position(random), w = extent(random), h = extent(random);
        ASSERT_EQ(image.GetAreaColor(x, y, w, h, kInterpolationBilinear),
                  PlainAreaColor(image, x, y, w, h, kInterpolationBilinear))
            << x << ", " << y << ", " << w << " x " << h;
      }
    }
  }
}

}  // namespace
