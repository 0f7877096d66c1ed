// Smoothed sampling by rows gives exactly the colours of the one-pixel-at-a-time form: the
// sampler and its kernels on their own in each form the processor runs (every row and column
// count around the vector widths, channel extremes where the cubic's negative lobes overshoot,
// alphas 0 and 255) and the image drawing that uses them (alpha planes, keys, opaque pictures,
// nine-grids) against the same drawing done pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "graphics/PixelRows.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "tests/graphics/CanvasTestPixels.h"
#include "tests/graphics/RowForms.h"

namespace {

// Channels of 0 and 255 side by side give the largest overshoots of the cubic; the rest random.
std::vector<uint8_t> PictureBits(std::mt19937& random, int width, int height, size_t rowBytes, bool extremes) {
  std::uniform_int_distribution<int> any(0, 255);
  std::vector<uint8_t> bits(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x) {
      const bool hard = extremes || any(random) < 64;
      bits[rowBytes * y + x] = hard ? uint8_t(((x / 3 + y + any(random) % 2) % 2) * 255) : uint8_t(any(random));
    }
  }
  return bits;
}

// Positions of count columns over extent pixels: enlarged or reduced at the centres of the
// destination pixels, at whole pixels, jumping between a whole pixel and the half after it
// (kernels of one pixel next to kernels of four around it), or shifted beyond the edges.
float PositionAt(int kind, int i, int count, int extent) {
  const float step = static_cast<float>(extent) / static_cast<float>(count);
  switch (kind) {
    case 0: return (static_cast<float>(i) + 0.5f) * step - 0.5f;
    case 1: return static_cast<float>(i % extent);
    case 4: return static_cast<float>((i / 2) * 3 % extent) + (i % 2 == 1 ? 0.5f : 0.0f);
    default: return (static_cast<float>(i) + 0.5f) * step - 2.25f + 0.37f * static_cast<float>(kind);
  }
}

class SmoothSamplerInEachForm : public RowFormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, SmoothSamplerInEachForm, testing::ValuesIn(kEveryRowForm), RowFormName);

TEST_P(SmoothSamplerInEachForm, RowsWithAlphasMatchOnePixelAtATime) {
  std::mt19937 random(14);
  std::uniform_int_distribution<int> any(0, 255);
  const int widths[] = {1, 2, 3, 8, 17, 36};
  const int columnCounts[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 64, 100, 404};
  int round = 0;
  for (const int width : widths) {
    for (const int columns : columnCounts) {
      for (const int taps : {2, 4}) {
        ++round;
        const int height = 1 + round % 6;
        const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        const std::vector<uint8_t> bits = PictureBits(random, width, height, rowBytes, round % 3 == 0);
        const pixel_rows::PictureView picture{bits.data(), rowBytes, width, height};
        const int columnKind = round % 5;
        std::vector<pixel_rows::KernelTaps> kernels(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) kernels[i] = pixel_rows::KernelAt(PositionAt(columnKind, i, columns, width), width, taps);
        // Alphas in runs of 0 and 255, some between; or none.
        std::vector<uint8_t> alphas(static_cast<size_t>(columns));
        for (auto& a : alphas) a = any(random) < 100 ? 0 : any(random) < 128 ? 255 : uint8_t(any(random));
        const bool withAlphas = round % 5 != 0;
        pixel_rows::SeparableSampler sampler(picture, kernels, Form());
        const int rows = 3 * height + 3;
        for (int k = 0; k < rows; ++k) {
          const int rowKind = (round + k) % 4;
          const pixel_rows::KernelTaps row = pixel_rows::KernelAt(PositionAt(rowKind, k, rows, height), height, taps);
          std::vector<uint32_t> pixels(static_cast<size_t>(columns) + 1, 0xDEADBEEFu);
          sampler.SampleRowPixels(row, pixels.data(), withAlphas ? alphas.data() : nullptr);
          ASSERT_EQ(pixels[static_cast<size_t>(columns)], 0xDEADBEEFu) << "written past the row";
          for (int i = 0; i < columns; ++i) {
            uint8_t plain[3];
            pixel_rows::SmoothSample(picture, kernels[i], row, plain);
            const uint32_t expected = plain[0] | uint32_t{plain[1]} << 8 | uint32_t{plain[2]} << 16 |
                                      (withAlphas ? uint32_t{alphas[i]} << 24 : 0u);
            ASSERT_EQ(pixels[i], expected) << "width " << width << " columns " << columns << " taps " << taps << " row "
                                           << k << " column " << i;
          }
        }
      }
    }
  }
}

bool SameKernel(const pixel_rows::KernelTaps& a, const pixel_rows::KernelTaps& b) {
  return a.count == b.count && std::memcmp(a.index, b.index, sizeof(a.index)) == 0 &&
         std::memcmp(a.weight, b.weight, sizeof(a.weight)) == 0;
}

TEST_P(SmoothSamplerInEachForm, KernelsByEightsMatchOneAtATime) {
  // Random positions and those where rounding and clamping decide: whole numbers and their
  // neighbouring floats, halves, the clamp limits, far outside, NaN and infinities.
  std::mt19937 random(41);
  std::uniform_real_distribution<float> near(-6.0f, 44.0f);
  std::vector<float> positions;
  for (float whole = -5.0f; whole <= 40.0f; whole += 1.0f) {
    for (const float p : {whole, std::nextafter(whole, -100.0f), std::nextafter(whole, 100.0f), whole + 0.5f,
                          whole + 0.25f, whole + 1.0f / 3.0f, whole + 0.999f}) {
      positions.push_back(p);
    }
  }
  for (const float p : {-0.0f, 1e-30f, -1e-30f, 1e9f, -1e9f, 3e38f, std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    positions.push_back(p);
  }
  for (int i = 0; i < 2000; ++i) positions.push_back(near(random));
  std::shuffle(positions.begin(), positions.end(), random);
  for (const int extent : {1, 2, 4, 36, 8192}) {
    for (const int taps : {2, 4}) {
      // Every count up to two vectors and a tail, then all at once.
      std::vector<size_t> counts(18);
      std::iota(counts.begin(), counts.end(), size_t{0});
      counts.push_back(positions.size());
      for (const size_t count : counts) {
        const std::vector<pixel_rows::KernelTaps> fast =
            pixel_rows::KernelsAt(Form(), positions.data(), count, extent, taps);
        ASSERT_EQ(fast.size(), count);
        for (size_t i = 0; i < count; ++i) {
          ASSERT_TRUE(SameKernel(fast[i], pixel_rows::KernelAt(positions[i], extent, taps)))
              << "position " << positions[i] << " extent " << extent << " taps " << taps;
        }
      }
    }
  }
}

// A 24-bit picture of random colours (extremes favoured), with an alpha plane of 0, 255 and
// values between in patches when asked, and a transparent colour when keyed.
std::unique_ptr<CxImageEx> RandomImage(std::mt19937& random, int width, int height, bool alpha, bool keyed) {
  std::uniform_int_distribution<int> any(0, 255);
  auto image = std::make_unique<CxImageEx>();
  image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageFormatPng);
  const ImageColor key{0, 255, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto channel = [&] { return static_cast<BYTE>(any(random) < 90 ? (any(random) % 2) * 255 : any(random)); };
      ImageColor c{channel(), channel(), channel(), 0};
      if (keyed && any(random) < 40) c = key;
      image->SetPixelColor(x, y, c, false);
    }
  }
  if (alpha) {
    image->CreateAlpha();
    BYTE* plane = image->GetAlpha();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int patch = (x / 3 + y / 2) % 3;
        plane[y * width + x] = patch == 0 ? 0 : patch == 1 ? 255 : static_cast<BYTE>(any(random));
      }
    }
  }
  if (keyed) {
    image->SetTransparentIndex(0);
    image->SetTransparentColor(key);
  }
  return image;
}

void FillRandom(CMemDIBSprite* canvas, std::mt19937& random) {
  std::uniform_int_distribution<int> any(0, 255);
  for (int y = 0; y < canvas->GetHeight(); ++y) {
    for (int x = 0; x < canvas->GetWidth(); ++x) {
      const unsigned a = any(random) < 80 ? 0u : any(random) < 128 ? 255u : unsigned(any(random));
      Put(canvas, x, y, Pixel{unsigned(any(random)), unsigned(any(random)), unsigned(any(random)), a});
    }
  }
}

// Parts wider than the drawing samples by rows (8192 columns) are sampled one pixel at a time;
// on a canvas of half that width the same part is clipped at the same scale and sampled by
// rows (even picture widths keep the scale when halved). Both must leave the same pixels on the
// canvas they share.
TEST(SmoothSampler, DrawingByRowsMatchesDrawingPixelByPixel) {
  struct Case {
    int width, height;   // picture
    int drawnHeight;     // destination rows
    bool alpha, keyed;   // alpha plane, transparent colour
    bool whole;          // DrawEx32 (bilinear) instead of DrawPartEx32 (bicubic)
  };
  const Case cases[] = {
      {36, 26, 58, true, false, false},  // a window background, enlarged both ways
      {36, 26, 26, true, true, false},   // rows at their own height
      {36, 26, 9, true, false, false},   // rows reduced
      {4, 4, 13, false, false, false},   // opaque
      {6, 3, 3, false, true, false},     // keyed, no alpha plane
      {36, 26, 58, true, true, true},    // bilinear whole image
      {3, 7, 20, false, false, true},
  };
  std::mt19937 random(140);
  for (const Case& c : cases) {
    const auto image = RandomImage(random, c.width, c.height, c.alpha, c.keyed);
    CMemDIBSprite narrow, wide;
    ASSERT_TRUE(narrow.CreateCanvas(8192, c.drawnHeight));
    ASSERT_TRUE(wide.CreateCanvas(16384, c.drawnHeight));
    FillRandom(&narrow, random);
    for (int y = 0; y < c.drawnHeight; ++y) {
      for (int x = 0; x < 8192; ++x) Put(&wide, x, y, At(&narrow, x, y));
    }
    for (CMemDIBSprite* canvas : {&narrow, &wide}) {
      if (c.whole) {
        ASSERT_TRUE(image->DrawEx32(canvas->GetCanvasDC(), canvas->GetCanvasBitmap(), 0, 0, 16384, c.drawnHeight, TRUE));
      } else {
        ASSERT_TRUE(image->DrawPartEx32(RECT{0, 0, c.width, c.height}, canvas->GetCanvasDC(), canvas->GetCanvasBitmap(),
                                        RECT{0, 0, 16384, c.drawnHeight}, TRUE, FALSE));
      }
    }
    for (int y = 0; y < c.drawnHeight; ++y) {
      for (int x = 0; x < 8192; ++x) {
        ASSERT_EQ(At(&narrow, x, y), At(&wide, x, y)) << x << "," << y << " picture " << c.width << "x" << c.height
                                                      << " rows " << c.drawnHeight;
      }
    }
  }
}

}  // namespace

namespace {

// Parts drawn together share what parts with the same columns compute; drawn one by one or
// together they must leave the same canvas, whatever the parts' columns, rows and order.
TEST(SmoothSampler, PartsDrawnTogetherMatchPartsDrawnOneByOne) {
  struct Part {
    RECT source, destination;
  };
  const std::vector<std::vector<Part>> cases = {
      // A nine-grid's middle column: the same columns, rows at their own height and stretched.
      {{{8, 0, 28, 8}, {8, 0, 112, 8}}, {{8, 8, 28, 18}, {8, 8, 112, 50}}, {{8, 18, 28, 26}, {8, 50, 112, 58}}},
      // Columns that differ from part to part, overlapping destinations, a part at its own size.
      {{{0, 0, 36, 26}, {3, 2, 90, 40}}, {{0, 0, 36, 26}, {0, 0, 36, 26}}, {{5, 3, 9, 20}, {3, 2, 90, 40}},
       {{5, 3, 9, 20}, {3, 20, 90, 57}}, {{0, 0, 36, 26}, {-20, -5, 60, 70}}},
      // The same source columns into different destination columns, and reduced.
      {{{2, 2, 30, 20}, {0, 0, 100, 30}}, {{2, 2, 30, 20}, {10, 30, 110, 58}}, {{2, 2, 30, 20}, {0, 0, 14, 9}}},
      // Columns differing in one edge only: the destination's left, then the source's left.
      {{{2, 2, 30, 20}, {0, 0, 100, 30}}, {{2, 2, 30, 20}, {10, 30, 100, 58}}, {{4, 2, 30, 20}, {10, 0, 100, 30}}},
  };
  std::mt19937 random(1400);
  for (const bool alpha : {true, false}) {
    for (const BOOL smooth : {TRUE, FALSE}) {
      const auto image = RandomImage(random, 36, 26, alpha, !alpha);
      for (const auto& parts : cases) {
        CMemDIBSprite apart, together;
        ASSERT_TRUE(apart.CreateCanvas(120, 60));
        ASSERT_TRUE(together.CreateCanvas(120, 60));
        FillRandom(&apart, random);
        for (int y = 0; y < 60; ++y) {
          for (int x = 0; x < 120; ++x) Put(&together, x, y, At(&apart, x, y));
        }
        std::vector<RECT> sources, destinations;
        for (const Part& p : parts) {
          image->DrawPartEx32(p.source, apart.GetCanvasDC(), apart.GetCanvasBitmap(), p.destination, smooth, FALSE);
          sources.push_back(p.source);
          destinations.push_back(p.destination);
        }
        ASSERT_TRUE(image->DrawPartsEx32(sources.data(), destinations.data(), static_cast<int>(parts.size()),
                                         together.GetCanvasDC(), together.GetCanvasBitmap(), smooth, FALSE));
        for (int y = 0; y < 60; ++y) {
          for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(At(&apart, x, y), At(&together, x, y)) << x << "," << y << " alpha " << alpha << " smooth " << smooth;
          }
        }
      }
    }
  }
}

}  // namespace
