// The row loops of the blits and the flatten give exactly the pixels of the per-pixel rules, in
// each form the processor runs: every alpha pair, channel extremes, every channel pair over an
// opaque destination, eights with one odd pixel, random rows of odd lengths at unaligned starts,
// rows at steps and overlapping; and whole canvases blitted one to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "graphics/PixelRows.h"
#include "tests/graphics/CanvasTestPixels.h"
#include "tests/graphics/RowForms.h"

namespace {

using Row = std::vector<uint8_t>;

// The alpha-over rule, straight from its definition.
void OverByTheRule(uint8_t* d, const uint8_t* s) {
  const unsigned sa = s[3], da = d[3];
  if (sa == 0) return;
  const unsigned ao = da + sa - da * sa / 255;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(((s[c] * sa + d[c] * da) * 256 - d[c] * da * sa) / (ao * 256));
  d[3] = static_cast<uint8_t>(ao);
}

// The flatten rule, straight from its definition.
void FlattenByTheRule(uint8_t* p, uint32_t colour) {
  const unsigned a = p[3];
  const uint8_t c[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
  if (a == 255) return;
  if (a == 0) {
    for (int i = 0; i < 4; ++i) p[i] = c[i];
    return;
  }
  for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((c[i] * (255 - a) + p[i] * a) >> 8);
  p[3] = std::max<uint8_t>(c[3], static_cast<uint8_t>(a));
}

constexpr uint8_t kExtremes[] = {0, 1, 127, 128, 254, 255};

// Random pixels whose alphas favour 0 and 255 in runs, as pictures have them, and whose
// channels favour the extremes.
Row RandomRow(std::mt19937& random, int count) {
  Row row(static_cast<size_t>(count) * 4u);
  std::uniform_int_distribution<int> any(0, 255), pick(0, 9);
  int runAlpha = 0, runLeft = 0;
  for (int i = 0; i < count; ++i) {
    if (runLeft-- <= 0) {
      const int kind = pick(random);
      runAlpha = kind < 3 ? 0 : kind < 6 ? 255 : -1;
      runLeft = any(random) % 12;
    }
    for (int c = 0; c < 3; ++c) row[i * 4 + c] = pick(random) < 3 ? kExtremes[any(random) % 6] : uint8_t(any(random));
    row[i * 4 + 3] = runAlpha >= 0 ? uint8_t(runAlpha) : uint8_t(any(random));
  }
  return row;
}

class PixelRowsInEachForm : public RowFormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, PixelRowsInEachForm, testing::ValuesIn(kEveryRowForm), RowFormName);

}  // namespace

TEST_P(PixelRowsInEachForm, AlphaOverMatchesTheRuleForEveryAlphaPair) {
  // One row per source alpha: every destination alpha, each with extreme channel pairs.
  for (unsigned sa = 0; sa < 256; ++sa) {
    Row source, destination;
    for (unsigned da = 0; da < 256; ++da) {
      for (uint8_t sc : kExtremes) {
        for (uint8_t dc : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
          source.insert(source.end(), {sc, uint8_t(255 - sc), dc, uint8_t(sa)});
          destination.insert(destination.end(), {dc, sc, uint8_t(255 - dc), uint8_t(da)});
        }
      }
    }
    const int count = static_cast<int>(source.size() / 4);
    Row expected = destination, fast = destination;
    for (int i = 0; i < count; ++i) OverByTheRule(&expected[i * 4], &source[i * 4]);
    pixel_rows::AlphaOverRow(Form(), fast.data(), source.data(), count);
    ASSERT_EQ(fast, expected) << "source alpha " << sa;
  }
}

TEST_P(PixelRowsInEachForm, AlphaOverAnOpaqueDestinationMatchesTheRuleForEveryChannelPair) {
  // Every source alpha with every pair of source and destination channel values over alpha 255:
  // blue takes the destination values 0 .. 85, green 86 .. 171 and red 172 .. 255.
  Row source, destination;
  for (unsigned sc = 0; sc < 256; ++sc) {
    for (unsigned dc = 0; dc < 86; ++dc) {
      source.insert(source.end(), {uint8_t(sc), uint8_t(sc), uint8_t(sc), 0});
      destination.insert(destination.end(), {uint8_t(dc), uint8_t(dc + 86), uint8_t(std::min(dc + 172, 255u)), 255});
    }
  }
  const int count = static_cast<int>(source.size() / 4);
  Row expected, fast;
  for (unsigned sa = 0; sa < 256; ++sa) {
    for (int i = 0; i < count; ++i) source[i * 4 + 3] = uint8_t(sa);
    expected = destination, fast = destination;
    for (int i = 0; i < count; ++i) OverByTheRule(&expected[i * 4], &source[i * 4]);
    pixel_rows::AlphaOverRow(Form(), fast.data(), source.data(), count);
    ASSERT_EQ(fast, expected) << "source alpha " << sa;
  }
}

TEST_P(PixelRowsInEachForm, AlphaOverWithOneOddPixelAmongEight) {
  // Eight pixels alike but one, at each place of the row's first eight and of its last ones: the
  // odd pixel keeps the eight from being skipped, copied or worked out as one kind.
  struct Case {
    uint8_t sourceAlpha, destinationAlpha, oddSourceAlpha, oddDestinationAlpha;
  };
  const Case cases[] = {
      {0, 255, 1, 255},     // transparent source, one pixel nearly so
      {255, 255, 254, 255}, // opaque source, one pixel nearly so
      {128, 255, 128, 254}, // opaque destination, one pixel nearly so
      {128, 0, 128, 1},     // transparent destination, one pixel nearly so
      {255, 0, 0, 0},       // a transparent pixel among opaque ones over transparency
      {77, 255, 0, 255},    // a transparent pixel among partly transparent ones
  };
  for (const Case& c : cases) {
    for (int count = 8; count <= 15; ++count) {
      for (int odd = 0; odd < count; ++odd) {
        Row source, destination;
        for (int i = 0; i < count; ++i) {
          const uint8_t sa = i == odd ? c.oddSourceAlpha : c.sourceAlpha;
          const uint8_t da = i == odd ? c.oddDestinationAlpha : c.destinationAlpha;
          source.insert(source.end(), {uint8_t(40 + i), 200, uint8_t(255 - i), sa});
          destination.insert(destination.end(), {uint8_t(i * 9), 17, 230, da});
        }
        Row expected = destination, fast = destination;
        for (int i = 0; i < count; ++i) OverByTheRule(&expected[i * 4], &source[i * 4]);
        pixel_rows::AlphaOverRow(Form(), fast.data(), source.data(), count);
        ASSERT_EQ(fast, expected) << int(c.sourceAlpha) << "/" << int(c.destinationAlpha) << ", odd pixel " << odd
                                  << " of " << count;
      }
    }
  }
}

TEST_P(PixelRowsInEachForm, FlattenMatchesTheRuleForEveryAlphaAndColour) {
  Row pixels;
  for (unsigned a = 0; a < 256; ++a) {
    for (uint8_t c : kExtremes) pixels.insert(pixels.end(), {c, uint8_t(255 - c), uint8_t(c ^ 0x55), uint8_t(a)});
  }
  const int count = static_cast<int>(pixels.size() / 4);
  for (uint32_t colour : {0x00000000u, 0xFFFFFFFFu, 0xFF112233u, 0x80FF00FFu, 0x01FEFF00u, 0x7F7F8081u}) {
    Row expected = pixels, fast = pixels;
    for (int i = 0; i < count; ++i) FlattenByTheRule(&expected[i * 4], colour);
    pixel_rows::FlattenRow(Form(), fast.data(), count, colour);
    ASSERT_EQ(fast, expected) << std::hex << colour;
  }
}

TEST_P(PixelRowsInEachForm, RandomRowsOfOddLengthsAtUnalignedStarts) {
  std::mt19937 random(20261219);
  for (int round = 0; round < 400; ++round) {
    const int count = 1 + round % 71;
    const int start = round % 5;  // pixels into the buffer
    // Source and destination bytes at any alignment, also off pixel boundaries.
    const int sourceAt = start * 4 + round % 7, destinationAt = start * 4 + round % 3;
    const Row source = RandomRow(random, count + start + 2);
    const Row destination = RandomRow(random, count + start + 1);
    const uint32_t colour = static_cast<uint32_t>(random());
    Row expected = destination, fast = destination;
    for (int i = 0; i < count; ++i) OverByTheRule(&expected[destinationAt + i * 4], &source[sourceAt + i * 4]);
    pixel_rows::AlphaOverRow(Form(), fast.data() + destinationAt, source.data() + sourceAt, count);
    ASSERT_EQ(fast, expected) << "over, " << count << " from " << sourceAt << " to " << destinationAt;
    expected = destination, fast = destination;
    for (int i = start; i < start + count; ++i) FlattenByTheRule(&expected[i * 4], colour);
    pixel_rows::FlattenRow(Form(), fast.data() + start * 4, count, colour);
    ASSERT_EQ(fast, expected) << "flatten, " << count << " from " << start;
  }
}

TEST_P(PixelRowsInEachForm, RowsAtStepsFollowTheRuleInDrawingOrder) {
  // Rows of one block laid over rows of the same block, row after row, each from the left: the
  // pixels a row reads may have been drawn by an earlier row or earlier in the same row.
  const int w = 21, h = 6;
  struct Case {
    const char* what;
    int destinationRow, destinationColumn, sourceRow, sourceColumn;
    int destinationStep, sourceStep;  // in rows
    int count, rows;
  };
  const Case cases[] = {
      {"apart, top-down", 0, 0, 3, 0, 1, 1, w, 3},
      {"apart, bottom-up", 5, 2, 2, 9, -1, -1, 5, 3},
      {"steps of opposite signs", 0, 0, 5, 0, 1, -1, 13, 2},
      {"onto the next row", 1, 0, 0, 0, 1, 1, w, 5},
      {"onto the row before", 0, 0, 1, 0, 1, 1, w, 5},
      {"one pixel along in the same row", 0, 1, 0, 0, 1, 1, w - 1, h},
      {"one pixel back in the same row", 0, 0, 0, 1, 1, 1, w - 1, h},
      {"over itself", 0, 0, 0, 0, 1, 1, w, h},
      {"the same rows again", 2, 3, 4, 0, 0, 0, 17, 3},
  };
  const ptrdiff_t stride = 4 * w;
  std::mt19937 random(2112);
  for (const Case& c : cases) {
    const Row block = RandomRow(random, w * h);
    Row expected = block, fast = block;
    const auto offset = [&](int row, int column, int step, int r) { return (row + step * r) * stride + 4 * column; };
    for (int r = 0; r < c.rows; ++r) {
      for (int i = 0; i < c.count; ++i) {
        OverByTheRule(&expected[offset(c.destinationRow, c.destinationColumn, c.destinationStep, r) + 4 * i],
                      &expected[offset(c.sourceRow, c.sourceColumn, c.sourceStep, r) + 4 * i]);
      }
    }
    pixel_rows::AlphaOverRows(Form(), &fast[offset(c.destinationRow, c.destinationColumn, 0, 0)],
                              c.destinationStep * stride, &fast[offset(c.sourceRow, c.sourceColumn, 0, 0)],
                              c.sourceStep * stride, c.count, c.rows);
    for (int p = 0; p < w * h; ++p) {
      ASSERT_TRUE(std::equal(&fast[4 * p], &fast[4 * p + 4], &expected[4 * p])) << c.what << ", pixel " << p % w << ","
                                                                                 << p / w;
    }
  }
}

TEST(PixelRows, CanvasBlitsAndFlattenFollowTheRules) {
  // Mode 1 one to one, part of a canvas onto part of another, and a flatten of the result.
  std::mt19937 random(7);
  const int w = 37, h = 5;
  CMemDIBSprite source, destination;
  ASSERT_TRUE(source.CreateCanvas(w, h));
  ASSERT_TRUE(destination.CreateCanvas(w, h));
  for (int y = 0; y < h; ++y) {
    const Row s = RandomRow(random, w), d = RandomRow(random, w);
    for (int x = 0; x < w; ++x) {
      Put(&source, x, y, Pixel{s[x * 4], s[x * 4 + 1], s[x * 4 + 2], s[x * 4 + 3]});
      Put(&destination, x, y, Pixel{d[x * 4], d[x * 4 + 1], d[x * 4 + 2], d[x * 4 + 3]});
    }
  }
  std::vector<Pixel> expected;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Pixel p = At(&destination, x, y);
      if (x >= 3 && x < 34 && y >= 1) {
        const Pixel s = At(&source, x - 2, y - 1);
        uint8_t d8[4] = {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
        const uint8_t s8[4] = {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])};
        OverByTheRule(d8, s8);
        p = Pixel{d8[0], d8[1], d8[2], d8[3]};
      }
      expected.push_back(p);
    }
  }
  CMemDIBSprite::AlphaBlendStretch(&destination, &source, 1, RECT{3, 1, 34, 5}, RECT{1, 0, 32, 4});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(At(&destination, x, y), expected[y * w + x]) << x << "," << y;
  }
  CMemDIBSprite::AlphaBlendWithColor(&destination, 0xC0336699u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Pixel e = expected[y * w + x];
      uint8_t p8[4] = {uint8_t(e[0]), uint8_t(e[1]), uint8_t(e[2]), uint8_t(e[3])};
      FlattenByTheRule(p8, 0xC0336699u);
      ASSERT_EQ(At(&destination, x, y), (Pixel{p8[0], p8[1], p8[2], p8[3]})) << x << "," << y;
    }
  }
}

TEST(PixelRows, SampledRunsMatchPerPixelSampling) {
  // Picture rows with and without alpha planes, scaled alpha maxima and a key that occurs in the
  // row, sampled at the columns of enlargements, reductions, one-to-one walks and at random.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> any(0, 255);
  const int width = 23;
  for (int round = 0; round < 300; ++round) {
    Row bgr(width * 3);
    for (auto& b : bgr) b = uint8_t(any(random) < 60 ? 7 : any(random));
    const Row alphaRow = [&] {
      const Row r = RandomRow(random, width);
      Row a(width);
      for (int x = 0; x < width; ++x) a[x] = r[x * 4 + 3];
      return a;
    }();
    pixel_rows::TrueColourRow row;
    row.bgr = bgr.data();
    row.alpha = round % 3 == 0 ? nullptr : alphaRow.data();
    row.alphaScale = round % 4 == 1 ? 128u : round % 4 == 2 ? 1u : 256u;
    row.keyed = round % 2 == 1;
    std::copy(bgr.begin() + 3 * (round % width), bgr.begin() + 3 * (round % width) + 3, row.key);
    const int count = 1 + round % 61;
    std::vector<int> columns(count);
    const float step = round % 5 == 4 ? 0.0f : static_cast<float>(width) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
      columns[i] = step > 0 ? std::min(static_cast<int>(static_cast<float>(i) * step), width - 1) : any(random) % width;
    }
    std::vector<pixel_rows::ColumnRun> runs(count);
    runs.resize(static_cast<size_t>(pixel_rows::ColumnRuns(columns.data(), count, runs.data())));
    int covered = 0;
    for (const auto& run : runs) covered += run.length;
    ASSERT_EQ(covered, count);
    const Row destination = RandomRow(random, count);
    Row plain = destination, fast = destination;
    pixel_rows::TrueColourRowPlain(plain.data(), row, columns.data(), count);
    pixel_rows::TrueColourRowRuns(fast.data(), row, runs.data(), static_cast<int>(runs.size()));
    ASSERT_EQ(fast, plain) << "round " << round;
  }
}

TEST_P(PixelRowsInEachForm, SmoothedRowsMatchPerPixelSampling) {
  // Random pictures sampled by rows (kernels at positions of enlargements and reductions,
  // beyond the edges and at whole pixels) against one pixel at a time, both kernels.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> any(0, 255);
  for (int round = 0; round < 120; ++round) {
    const int width = 1 + round % 9, height = 1 + round % 7;
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(rowBytes * height);
    for (auto& b : bits) b = uint8_t(any(random) < 80 ? kExtremes[any(random) % 6] : any(random));
    const pixel_rows::PictureView picture{bits.data(), rowBytes, width, height};
    const int taps = round % 2 == 0 ? 4 : 2;
    const int columns = 1 + any(random) % 120;
    const float step = static_cast<float>(width) / static_cast<float>(columns);
    std::vector<pixel_rows::KernelTaps> kernels(columns);
    for (int i = 0; i < columns; ++i) {
      const float x = round % 5 == 0 ? static_cast<float>(i % width) : (static_cast<float>(i) + 0.5f) * step - 0.5f;
      kernels[i] = pixel_rows::KernelAt(x, width, taps);
    }
    pixel_rows::SeparableSampler sampler(picture, kernels, Form());
    for (int k = 0; k < 3 * height + 2; ++k) {
      const float y = static_cast<float>(k) / 3.0f - 1.3f;
      const pixel_rows::KernelTaps row = pixel_rows::KernelAt(y, height, taps);
      std::vector<uint8_t> fast(static_cast<size_t>(columns) * 3);
      sampler.SampleRow(row, fast.data());
      std::vector<uint32_t> pixels(static_cast<size_t>(columns));
      sampler.SampleRowPixels(row, pixels.data());
      for (int i = 0; i < columns; ++i) {
        uint8_t plain[3];
        pixel_rows::SmoothSample(picture, kernels[i], row, plain);
        const std::vector<uint8_t> byRows{fast[i], fast[columns + i], fast[2 * columns + i]};
        ASSERT_EQ(std::vector<uint8_t>(plain, plain + 3), byRows) << "round " << round << " row " << k << " column " << i;
        const uint32_t p = pixels[i];
        const std::vector<uint8_t> asPixel{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
        ASSERT_EQ(std::vector<uint8_t>({plain[0], plain[1], plain[2], 0}), asPixel)
            << "round " << round << " row " << k << " column " << i;
      }
    }
  }
}

TEST(PixelRows, KernelsSumToOneAndCopyWholePixels) {
  for (const int taps : {2, 4}) {
    for (const float position : {-5.0f, -0.5f, 0.0f, 0.1f, 0.13f, 1.37f, 2.0f, 2.9f, 3.75f, 9.0f, 1e9f, -1e9f, NAN}) {
      const pixel_rows::KernelTaps kernel = pixel_rows::KernelAt(position, 4, taps);
      int total = 0;
      for (int k = 0; k < kernel.count; ++k) {
        total += kernel.weight[k];
        EXPECT_GE(kernel.index[k], 0);
        EXPECT_LT(kernel.index[k], 4);
      }
      EXPECT_EQ(total, 1 << pixel_rows::kWeightBits) << position;
    }
    // At a whole position inside the picture the pixel itself has all the weight.
    const pixel_rows::KernelTaps whole = pixel_rows::KernelAt(2.0f, 4, taps);
    ASSERT_EQ(whole.count, 1);
    EXPECT_EQ(whole.index[0], 2);
    EXPECT_EQ(whole.weight[0], 1 << pixel_rows::kWeightBits);
  }
}

TEST(PixelRows, CanvasBlittedOntoItselfFollowsTheRuleInDrawingOrder) {
  // Mode 1 one to one from a canvas onto itself, the rectangles overlapping: pixels are laid over
  // in drawing order (rows from the bottom, each from the left), so pixels drawn earlier are
  // read again where the source covers them.
  const int w = 40, h = 6;
  struct Shift {
    int dx, dy;
  };
  for (const Shift shift : {Shift{1, 0}, Shift{-1, 0}, Shift{0, 1}, Shift{0, -1}, Shift{9, 2}, Shift{-5, -1}}) {
    std::mt19937 random(static_cast<unsigned>(100 + shift.dx * 10 + shift.dy));
    CMemDIBSprite canvas;
    ASSERT_TRUE(canvas.CreateCanvas(w, h));
    std::vector<std::array<uint8_t, 4>> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const Row row = RandomRow(random, w);
      for (int x = 0; x < w; ++x) {
        std::array<uint8_t, 4>& p = pixels[static_cast<size_t>(y) * w + x];
        std::copy_n(&row[x * 4], 4, p.begin());
        Put(&canvas, x, y, Pixel{p[0], p[1], p[2], p[3]});
      }
    }
    // The source rectangle and the destination rectangle dx, dy from it, both inside.
    const RECT s{std::max(0, -shift.dx), std::max(0, -shift.dy), w - std::max(0, shift.dx), h - std::max(0, shift.dy)};
    const RECT d{s.left + shift.dx, s.top + shift.dy, s.right + shift.dx, s.bottom + shift.dy};
    for (int k = 0; k < d.bottom - d.top; ++k) {
      for (int i = 0; i < d.right - d.left; ++i) {
        const std::array<uint8_t, 4> source = pixels[static_cast<size_t>(s.bottom - 1 - k) * w + s.left + i];
        OverByTheRule(pixels[static_cast<size_t>(d.bottom - 1 - k) * w + d.left + i].data(), source.data());
      }
    }
    CMemDIBSprite::AlphaBlendStretch(&canvas, &canvas, 1, d, s);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::array<uint8_t, 4>& p = pixels[static_cast<size_t>(y) * w + x];
        ASSERT_EQ(At(&canvas, x, y), (Pixel{p[0], p[1], p[2], p[3]})) << shift.dx << "," << shift.dy << " at " << x << ","
                                                                      << y;
      }
    }
  }
}
