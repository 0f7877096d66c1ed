// Decoding: pictures of every format and bit depth made in the test, damaged and lying files,
// format detection, and the public test suites.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Module.h"
#include "platform/WinString.h"
#include "platform/xImage.h"
#include <zlib.h>
#include "tests/support/ImageFixtures.h"

using namespace testsupport;

namespace {

// Many tests decode into one image several times, so each decode also has to replace or clear what
// the one before left.
bool DecodeBytes(CxImage& image, const Bytes& bytes, DWORD format = kImageFormatUnknown) {
  return image.Decode(bytes.data(), bytes.size(), format);
}

// Top-down 0x00RRGGBB of a picture (alpha ignored).
uint32_t Rgb(const Bgra& p, uint32_t x, uint32_t y) {
  // Bytes lie in the order B, G, R, A, so 08 80 F8 becomes 0xF88008.
  const uint8_t* c = p.At(x, y);
  return (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
}

// The 5 x 3 index pattern of the palette fixtures and its palette.
const std::vector<std::vector<uint8_t>> kIndexRows = {{0, 1, 2, 3, 0}, {1, 1, 0, 2, 3}, {3, 2, 1, 0, 1}};
// The first two entries also serve as the palette of the 1-bit pictures.
const std::vector<uint32_t> kPalette4 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// The expected colour at a top-down position. One-bit pictures keep only the low bit of the index,
// as the fixture does when it packs the rows: index 3 at (3, 0) becomes 1 and thus red.
uint32_t IndexColour(uint32_t x, uint32_t y, int bpp) {
  uint8_t i = kIndexRows[y][x];
  if (bpp == 1) i &= 1;
  return kPalette4[i];
}

}  // namespace

// ---- BMP ----

TEST(ImageKitBmp, PaletteDepthsAndLayouts) {
  struct Case {
    const char* name;
    int bpp;
    bool topDown;
    uint32_t headerSize;
  };
  const Case cases[] = {{"1 bit", 1, false, 40}, {"4 bits", 4, false, 40}, {"8 bits", 8, false, 40},
                        {"8 bits top-down", 8, true, 40}, {"8 bits OS/2", 8, false, 12}, {"4 bits v5", 4, false, 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> rows = kIndexRows;
    // The indices must fit the depth before they are packed, and IndexColour masks them the same
    // way.
    if (c.bpp == 1) {
      for (auto& r : rows) {
        for (auto& v : r) v &= 1;
      }
    }
    BmpSpec s;
    s.width = 5;
    // In a BMP a negative height marks rows stored from the top down.
    s.height = c.topDown ? -3 : 3;
    s.bpp = static_cast<uint16_t>(c.bpp);
    s.headerSize = c.headerSize;
    s.palette = c.bpp == 1 ? std::vector<uint32_t>{kPalette4[0], kPalette4[1]} : kPalette4;
    if (c.headerSize == 12) s.palette.resize(256, 0);  // an OS/2 palette has 2^bpp entries
    // The 12-byte header has no field for the number of colours, so the reader has to take the
    // full 256 entries from the depth. That is why the palette was filled up above.
    s.colorsUsed = c.headerSize == 12 ? 0 : static_cast<uint32_t>(s.palette.size());
    s.pixels = PackIndexRows(rows, c.bpp);
    if (c.topDown) {  // stored top row first
      // PackIndexRows gives the bottom row first, with padding: five 8-bit indices take 8 bytes a
      // row. Whole padded rows are moved, so the padding stays at each row's end.
      const size_t stride = s.pixels.size() / 3;
      Bytes flipped;
      for (int r = 2; r >= 0; --r) flipped.insert(flipped.end(), s.pixels.begin() + r * stride, s.pixels.begin() + (r + 1) * stride);
      s.pixels = flipped;
    }
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, MakeBmp(s)));
    EXPECT_EQ(image.GetType(), kImageFormatBmp);
    EXPECT_EQ(image.GetBpp(), static_cast<DWORD>(c.bpp));
    EXPECT_FALSE(image.HasAlpha());
    // ToBgra gives rows from the top whatever the file's order, so one expected pattern serves
    // every layout.
    const Bgra p = ToBgra(image);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(Rgb(p, x, y), IndexColour(x, y, c.bpp)) << x << "," << y;
    }
  }
}

TEST(ImageKitBmp, TrueColourDepthsAndMasks) {
  // Two pixels: (R 0xF8, G 0x80, B 0x08) and white, in one row.
  struct Case {
    const char* name;
    uint16_t bpp;
    uint32_t compression;
    uint32_t headerSize;
    std::vector<uint32_t> masks;
    Bytes row;
    uint32_t first;
    int alpha;  // expected alpha of the first pixel, -1 for none
  };
  // 16-bit pixels are little-endian: the bytes 01 7E are 0x7E01, bits 11111 10000 00001, so 31, 16
  // and 1. Scaled to 255, 16 of 31 gives 132 and 1 of 31 gives 8. With six bits of green, 0xFC01
  // holds 32 of 63, which gives 130.
  const Case cases[] = {
      {"24", 24, 0, 40, {}, {0x08, 0x80, 0xF8, 0xFF, 0xFF, 0xFF, 0, 0}, 0xF88008, -1},
      {"32 plain ignores the fourth byte", 32, 0, 40, {}, {0x08, 0x80, 0xF8, 0x12, 0xFF, 0xFF, 0xFF, 0x34}, 0xF88008, -1},
      // 5-5-5: R 31, G 16, B 1 -> 255, 132, 8
      {"16 default 5-5-5", 16, 0, 40, {}, {0x01, 0x7E, 0xFF, 0x7F, 0, 0, 0, 0}, 0xFF8408, -1},
      // 5-6-5: R 31, G 32, B 1 -> 255, 130, 8
      {"16 masks 5-6-5", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {0x01, 0xFC, 0xFF, 0xFF, 0, 0, 0, 0}, 0xFF8208, -1},
      {"32 masks with alpha", 32, 3, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       {0x08, 0x80, 0xF8, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}, 0xF88008, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bpp = c.bpp;
    s.compression = c.compression;
    s.headerSize = c.headerSize;
    s.masks = c.masks;
    s.pixels = c.row;
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, MakeBmp(s)));
    // Every true-colour depth is held as 24-bit pixels; alpha does not count towards the depth and
    // is asked for through HasAlpha.
    EXPECT_EQ(image.GetBpp(), 24u);
    const Bgra p = ToBgra(image);
    EXPECT_EQ(Rgb(p, 0, 0), c.first);
    EXPECT_EQ(Rgb(p, 1, 0), 0xFFFFFFu);
    // The plain 32-bit case has 0x12 and 0x34 in its fourth bytes and must still report no alpha.
    // Only the file with an alpha mask does.
    EXPECT_EQ(image.HasAlpha(), c.alpha >= 0);
    if (c.alpha >= 0) {
      EXPECT_EQ(p.At(0, 0)[3], c.alpha);
    }
  }
}

TEST(ImageKitBmp, RunLengthEncodings) {
  // 8 bits, 4 x 3: a run, a delta, absolute runs and line ends. Rows are stored bottom first.
  BmpSpec s8;
  s8.width = 4;
  s8.height = 3;
  s8.bpp = 8;
  s8.compression = 1;
  s8.palette = kPalette4;
  s8.colorsUsed = 4;
  // A nonzero first byte is a run length followed by its index. A zero first byte is an escape: 0
  // ends the line, 1 ends the bitmap, 2 moves the position, and 3 or more gives that many literal
  // indices.
  s8.pixels = {4, 1, 0, 0,              // bottom row: four of index 1
               0, 2, 1, 0, 3, 2, 0, 0,  // delta (1, 0), then three of index 2
               0, 4, 3, 0, 1, 2,        // absolute 3, 0, 1, 2
               0, 1};
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, MakeBmp(s8)));
  Bgra p = ToBgra(image);
  // Listed from the top, so in reverse of the stream. The pixel that the delta skipped, first in
  // the middle row, reads as index 0.
  const uint32_t expected8[3][4] = {{kPalette4[3], kPalette4[0], kPalette4[1], kPalette4[2]},
                                    {kPalette4[0], kPalette4[2], kPalette4[2], kPalette4[2]},
                                    {kPalette4[1], kPalette4[1], kPalette4[1], kPalette4[1]}};
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Rgb(p, x, y), expected8[y][x]) << x << "," << y;
  }

  // 4 bits, 5 x 1: a run alternating indices 1 and 2, then an absolute run 3, 0, 1.
  BmpSpec s4 = s8;
  s4.width = 5;
  s4.height = 1;
  s4.bpp = 4;
  s4.compression = 2;
  // In a 4-bit run the two halves of the byte alternate, so 2, 0x12 gives 1, 2. The literal run
  // 0x30, 0x10 gives 3, 0, 1, and its last half byte is filler.
  s4.pixels = {2, 0x12, 0, 3, 0x30, 0x10, 0, 1};
  ASSERT_TRUE(DecodeBytes(image, MakeBmp(s4)));
  EXPECT_EQ(image.GetBpp(), 4u);
  p = ToBgra(image);
  const uint32_t expected4[5] = {kPalette4[1], kPalette4[2], kPalette4[3], kPalette4[0], kPalette4[1]};
  for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(Rgb(p, x, 0), expected4[x]) << x;
}

TEST(ImageKitBmp, DamagedAndLyingFilesFailCleanly) {
  BmpSpec good;
  good.width = 4;
  good.height = 2;
  good.bpp = 8;
  good.palette = kPalette4;
  good.colorsUsed = 4;
  good.pixels = Bytes(8, 1);
  CxImage image;
  // The unchanged file has to decode first; each case below then differs from it in a known way.
  // It also leaves pixels in the image, which the first refusal must clear.
  ASSERT_TRUE(DecodeBytes(image, MakeBmp(good)));

  struct Case {
    const char* name;
    BmpSpec spec;
  };
  std::vector<Case> cases;
  // At 8 bits a pixel this size would need 3.6 billion bytes.
  BmpSpec huge = good;  // a header claiming 60000 x 60000 over eight bytes of pixels
  huge.width = 60000;
  huge.height = 60000;
  cases.push_back({"60000 x 60000", huge});
  // The two bytes are a complete stream that ends the bitmap at once, and run-length data may skip
  // pixels. Comparing the data length with the picture size therefore cannot rule this file out,
  // as it can the plain one.
  BmpSpec hugeRle = huge;  // the same with run-length data that could describe it
  hugeRle.compression = 1;
  hugeRle.pixels = {0, 1};
  cases.push_back({"60000 x 60000 RLE8", hugeRle});
  // One bad index in the second stored row is enough to refuse the whole picture.
  BmpSpec badIndex = good;  // index 9 with a palette of four
  badIndex.pixels[5] = 9;
  cases.push_back({"palette index past the palette", badIndex});
  BmpSpec runPastRow = good;
  runPastRow.compression = 1;
  runPastRow.pixels = {5, 1, 0, 1};  // five pixels into a row of four
  cases.push_back({"RLE run past the row", runPastRow});
  // Six literal indices for a row of four. The count is even, so no pad byte follows and the end
  // code stands where it should.
  BmpSpec absolutePastRow = runPastRow;
  absolutePastRow.pixels = {0, 6, 1, 1, 1, 1, 1, 1, 0, 1};
  cases.push_back({"RLE absolute run past the row", absolutePastRow});
  // The delta moves 0 right and 5 up in a picture of two rows, and a run follows at that position.
  BmpSpec deltaPastImage = runPastRow;
  deltaPastImage.pixels = {0, 2, 0, 5, 1, 1, 0, 1};
  cases.push_back({"RLE delta past the image", deltaPastImage});
  // All eight pixels are given, yet the file is refused because the closing 0, 1 is not there.
  BmpSpec noEnd = runPastRow;
  noEnd.pixels = {4, 1, 0, 0, 4, 1};
  cases.push_back({"RLE without end of bitmap", noEnd});
  BmpSpec rleIndex = runPastRow;
  rleIndex.pixels = {4, 7, 0, 1};
  cases.push_back({"RLE index past the palette", rleIndex});
  BmpSpec badDepth = good;
  badDepth.bpp = 2;
  cases.push_back({"2 bits", badDepth});
  // Eight bits can address 256 entries at most.
  BmpSpec bigPalette = good;
  bigPalette.colorsUsed = 300;
  cases.push_back({"palette larger than the depth allows", bigPalette});
  // The red and green masks share the bit 0x0800. The pixel data has the right size, 2 rows of 4
  // two-byte pixels, so it gives no other reason to refuse.
  BmpSpec overlap = good;
  overlap.bpp = 16;
  overlap.compression = 3;
  overlap.palette.clear();
  overlap.colorsUsed = 0;
  overlap.masks = {0xF800, 0x0FE0, 0x001F};
  overlap.pixels = Bytes(16, 0);
  cases.push_back({"overlapping colour masks", overlap});
  BmpSpec zeroWidth = good;
  zeroWidth.width = 0;
  cases.push_back({"zero width", zeroWidth});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeBytes(image, MakeBmp(c.spec)));
    EXPECT_FALSE(image.HasPixels());
  }

  // Every truncation of a good file is refused.
  const Bytes file = MakeBmp(good);
  // The format is named because a short prefix might not be recognised as a BMP, and the decoder
  // would then not be reached. Length 0 is included.
  for (size_t n = 0; n < file.size(); ++n) {
    EXPECT_FALSE(image.Decode(file.data(), n, kImageFormatBmp)) << n;
  }
}

// ---- PNG ----

TEST(ImageKitPng, EveryColourTypeAndDepth) {
  struct Case {
    const char* name;
    int colorType, bitDepth;
    DWORD bpp;
    bool alpha;
  };
  // Depths of 1, 4 and 8 bits are kept for grey and palette pictures, and 2 bits widen to 8.
  // 16-bit grey and every type with several channels become 24 bits, with alpha held apart.
  const Case cases[] = {{"grey 1", 0, 1, 1, false},    {"grey 2", 0, 2, 8, false},   {"grey 4", 0, 4, 4, false},
                        {"grey 8", 0, 8, 8, false},    {"grey 16", 0, 16, 24, false}, {"rgb 8", 2, 8, 24, false},
                        {"rgb 16", 2, 16, 24, false},  {"palette 1", 3, 1, 1, false}, {"palette 2", 3, 2, 8, false},
                        {"palette 4", 3, 4, 4, false}, {"palette 8", 3, 8, 8, false}, {"grey alpha 8", 4, 8, 24, true},
                        {"grey alpha 16", 4, 16, 24, true}, {"rgba 8", 6, 8, 24, true}, {"rgba 16", 6, 16, 24, true}};
  for (const Case& c : cases) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interlaced ? " interlaced" : ""));
      PngSpec s;
      s.width = 9;  // odd sizes exercise every interlace pass
      s.height = 7;
      s.colorType = c.colorType;
      s.bitDepth = c.bitDepth;
      s.interlaced = interlaced;
      // Samples per pixel: one for grey and palette, two for grey with alpha, three for RGB and
      // four for RGBA.
      const int channels = c.colorType == 0 || c.colorType == 3 ? 1 : c.colorType == 4 ? 2 : c.colorType == 2 ? 3 : 4;
      const uint32_t max = (1u << c.bitDepth) - 1;
      if (c.colorType == 3) {
        // There is one entry for each index that the depth can express. The product is taken
        // before the mask, which drops what passes 24 bits: i = 15 gives 0x1020300 and is stored
        // as 0x020300.
        for (uint32_t i = 0; i <= max; ++i) s.palette.push_back(0x102030u * (i + 1) & 0xFFFFFF);
      }
      // The remainder keeps each sample within the depth, so palette indices stay valid. As 37 is
      // odd, the steps do not settle on a few values: 8-bit samples begin 11, 48, 85.
      for (uint32_t i = 0; i < s.width * s.height * channels; ++i) s.samples.push_back((i * 37u + 11u) % (max + 1));
      const Bytes file = MakePng(s);
      CxImage image;
      ASSERT_TRUE(DecodeBytes(image, file));
      EXPECT_EQ(image.GetType(), kImageFormatPng);
      EXPECT_EQ(image.GetBpp(), c.bpp);
      EXPECT_EQ(image.HasAlpha(), c.alpha);
      Bgra reference;
      // The reference gets the same samples without interlacing, so a row or column put in the
      // wrong place by an interlace pass shows up as a difference.
      PngSpec plain = s;
      plain.interlaced = false;
      ASSERT_TRUE(ReferenceDecodePng(MakePng(plain), &reference));
      // 16-bit samples may round up where the reference truncates.
      EXPECT_LE(MaxDifference(ToBgra(image), reference), c.bitDepth == 16 ? 1 : 0);
    }
  }
}

TEST(ImageKitPng, TransparencyChunksBecomeAlpha) {
  PngSpec palette;
  palette.width = 3;
  palette.height = 1;
  palette.colorType = 3;
  palette.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // Fewer alpha values than colours is allowed in PNG; the entries left out are opaque, so blue is
  // expected at 255.
  palette.paletteAlpha = {0, 128};
  palette.samples = {0, 1, 2};
  PngSpec grey;
  grey.width = 3;
  grey.height = 1;
  grey.colorType = 0;
  grey.samples = {7, 8, 7};
  // The one grey value 7 becomes fully transparent and 8 stays opaque. For RGB below, all three
  // samples of a pixel have to match.
  grey.transparentGrey = 7;
  PngSpec rgb;
  rgb.width = 3;
  rgb.height = 1;
  rgb.colorType = 2;
  rgb.samples = {1, 2, 3, 4, 5, 6, 1, 2, 3};
  rgb.transparentRgb[0] = 1, rgb.transparentRgb[1] = 2, rgb.transparentRgb[2] = 3;
  struct Case {
    const char* name;
    PngSpec spec;
    int alpha[3];
  };
  const Case cases[] = {{"palette", palette, {0, 128, 255}}, {"grey", grey, {0, 255, 0}}, {"rgb", rgb, {0, 255, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, MakePng(c.spec)));
    ASSERT_TRUE(image.HasAlpha());
    // The palette and grey pictures lose their indexed form here: with transparency they are held
    // as 24-bit pixels with alpha.
    EXPECT_EQ(image.GetBpp(), 24u);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetAlphaAt(x, 0), c.alpha[x]) << x;
  }
}

TEST(ImageKitPng, DamagedAndLyingFilesFailCleanly) {
  PngSpec s;
  s.width = 8;
  s.height = 8;
  s.colorType = 6;
  for (int i = 0; i < 8 * 8 * 4; ++i) s.samples.push_back(static_cast<uint32_t>(i * 7 % 256));
  const Bytes file = MakePng(s);
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, file));
  // Cut anywhere before the end of the image data: refused.
  const size_t iend = file.size() - 12;
  for (size_t n = 0; n < iend; ++n) EXPECT_FALSE(image.Decode(file.data(), n, kImageFormatPng)) << n;

  // A header claiming 60000 x 60000 RGBA (CRC fixed up) over the same small data.
  Bytes lying = file;
  const uint32_t big = 60000;
  // Width and height are big-endian at offsets 16 and 20, after the 8-byte signature and the
  // chunk's length and type. 60000 is written as 00 00 EA 60.
  for (int k = 0; k < 4; ++k) {
    lying[16 + k] = static_cast<uint8_t>(big >> (24 - 8 * k));
    lying[20 + k] = static_cast<uint8_t>(big >> (24 - 8 * k));
  }
  // The CRC covers the chunk's type and its 13 data bytes, 17 from offset 12, and is stored at 29.
  // With it correct, the header cannot be refused as merely damaged, so the size is what gets
  // judged.
  uLong crc = crc32(0, lying.data() + 12, 17);
  for (int k = 0; k < 4; ++k) lying[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
  EXPECT_FALSE(DecodeBytes(image, lying));
  EXPECT_FALSE(image.HasPixels());

  // A flipped byte inside the compressed data: CRC error.
  Bytes flipped = file;
  // The header chunk ends at 33 and the next chunk's length and type take 8 bytes, so its data
  // starts at 41 and byte 45 lies inside.
  flipped[45] ^= 0x55;
  EXPECT_FALSE(DecodeBytes(image, flipped, kImageFormatPng));
}

// ---- JPEG ----

TEST(ImageKitJpeg, GreyAndColourBaselineAndProgressive) {
  const uint32_t w = 16, h = 16;
  std::vector<uint32_t> colour(w * h), grey(w * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // The colour changes at column 8 and the grey at row 8, both on the edge of an 8 x 8 JPEG
      // block. The checks read points well away from that edge.
      colour[y * w + x] = x < 8 ? 0xC04020 : 0x2080E0;  // two flat halves
      grey[y * w + x] = y < 8 ? 40 : 200;
    }
  }
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, MakeJpeg(w, h, colour, false, progressive)));
    EXPECT_EQ(image.GetType(), kImageFormatJpeg);
    EXPECT_EQ(image.GetBpp(), 24u);
    Bgra p = ToBgra(image);
    // JPEG is lossy, so each of the three channels may be off by up to 3. The shift goes through
    // blue, green and red in turn; comparing whole numbers would let a change of one in red count
    // as 65,536.
    auto near = [](uint32_t a, uint32_t b) {
      for (int s = 0; s < 24; s += 8) {
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 3) return false;
      }
      return true;
    };
    EXPECT_TRUE(near(Rgb(p, 2, 2), 0xC04020)) << std::hex << Rgb(p, 2, 2);
    EXPECT_TRUE(near(Rgb(p, 13, 13), 0x2080E0)) << std::hex << Rgb(p, 13, 13);

    ASSERT_TRUE(DecodeBytes(image, MakeJpeg(w, h, grey, true, progressive)));
    EXPECT_EQ(image.GetBpp(), 8u);
    p = ToBgra(image);
    // Blue is read in the upper half and green in the lower, since a grey value has to appear in
    // the colour channels alike.
    EXPECT_NEAR(p.At(3, 2)[0], 40, 2);
    EXPECT_NEAR(p.At(3, 13)[1], 200, 2);
  }
}

TEST(ImageKitJpeg, TruncatedAndLyingFilesFailCleanly) {
  std::vector<uint32_t> pixels(32 * 32);
  // Scattered colours fill the file with coded data, so that cuts land in many different places of
  // it.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const Bytes file = MakeJpeg(32, 32, pixels, false);
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, file));
  // Each cut removes at least three bytes: the two-byte end marker and some data before it. A file
  // that lacks the end marker alone is not tested.
  for (size_t n = 0; n + 2 < file.size(); n += 7) EXPECT_FALSE(image.Decode(file.data(), n, kImageFormatJpeg)) << n;

  // The frame header claims 60000 x 60000.
  Bytes lying = file;
  for (size_t i = 2; i + 9 < lying.size(); ++i) {
    // 0xFF 0xC0 opens the baseline frame header. After it come two length bytes and one of
    // precision, then height and width, big-endian: 0xEA60 is 60000.
    if (lying[i] == 0xFF && lying[i + 1] == 0xC0) {
      lying[i + 5] = 0xEA, lying[i + 6] = 0x60, lying[i + 7] = 0xEA, lying[i + 8] = 0x60;
      break;
    }
  }
  EXPECT_FALSE(DecodeBytes(image, lying));
  EXPECT_FALSE(image.HasPixels());
}

// ---- GIF ----

TEST(ImageKitGif, FramesTransparencyAndInterlace) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifFrame f0;
  // The frame is smaller than the 5 x 10 screen and set off from its corner, which leaves a border
  // to be filled. Nine rows give the first interlace pass two of them, 0 and 8.
  f0.left = 1, f0.top = 1, f0.width = 3, f0.height = 9, f0.interlaced = true, f0.transparent = 3;
  for (int i = 0; i < 27; ++i) f0.indices.push_back(static_cast<uint8_t>(i % 3));
  GifFrame f1;
  f1.width = 2, f1.height = 2;
  f1.indices = {1, 1, 1, 1};
  const Bytes file = MakeGif(5, 10, palette, {f0, f1});
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, file));
  EXPECT_EQ(image.GetType(), kImageFormatGif);
  EXPECT_EQ(image.GetBpp(), 8u);
  EXPECT_EQ(image.GetWidth(), 5u);
  EXPECT_EQ(image.GetHeight(), 10u);
  EXPECT_EQ(image.GetTransparentIndex(), 3);
  // Outside the frame: the transparent index; inside: the frame's rows in order.
  EXPECT_EQ(image.GetPixelIndex(0, 9), 3);
  for (int y = 0; y < 9; ++y) {
    // Frame row y is screen row y + 1 from the top, which is 9 - (y + 1) = 8 - y from the bottom.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetPixelIndex(1 + x, 8 - y), (y * 3 + x) % 3) << x << "," << y;
  }
  ASSERT_EQ(image.GetFrameCount(), 2);
  // With two frames the list holds both, frame 0 showing the same pixels as the picture. Frame 1
  // has its own transparency, here none, and an index past the end gives null.
  EXPECT_EQ(image.GetFrame(0)->GetPixelIndex(1, 8), 0);
  EXPECT_EQ(image.GetFrame(1)->GetPixelIndex(0, 9), 1);
  EXPECT_EQ(image.GetFrame(1)->GetTransparentIndex(), -1);
  EXPECT_EQ(image.GetFrame(2), nullptr);

  // A single frame keeps no frame list.
  ASSERT_TRUE(DecodeBytes(image, MakeGif(5, 10, palette, {f1})));
  EXPECT_EQ(image.GetFrameCount(), 0);
}

TEST(ImageKitGif, DamagedAndLyingFilesFailCleanly) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF};
  GifFrame f;
  f.width = 6, f.height = 6;
  for (int i = 0; i < 36; ++i) f.indices.push_back(static_cast<uint8_t>(i & 1));
  const Bytes file = MakeGif(6, 6, palette, {f});
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, file));
  // Cut before the first frame's data ends: refused (the trailer alone may be missing).
  for (size_t n = 0; n + 2 < file.size(); ++n) EXPECT_FALSE(image.Decode(file.data(), n, kImageFormatGif)) << n;
  // One pixel with a two-entry palette and 3-bit codes: clear, index, end. Index 1 decodes,
  // index 3 lies past the palette.
  auto tiny = [](uint8_t codes) {
    // Codes are read from the low bits up. In 0x4C the first three bits are 4, the clear code, and
    // the next three are 1; the last two, with the low bit of the 0x01 that follows, make 5, the
    // end code. In 0x5C the middle code is 3, past the two palette entries.
    return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, codes, 0x01, 0, 0x3B};
  };
  ASSERT_TRUE(DecodeBytes(image, tiny(0x4C)));
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
  EXPECT_FALSE(DecodeBytes(image, tiny(0x5C)));
  // A screen of 60000 x 60000.
  Bytes lying = file;
  // The screen size is little-endian at offset 6, the reverse of the byte order in PNG and JPEG.
  lying[6] = 0x60, lying[7] = 0xEA, lying[8] = 0x60, lying[9] = 0xEA;
  EXPECT_FALSE(DecodeBytes(image, lying));
  EXPECT_FALSE(image.HasPixels());
}

// ---- ICO ----

TEST(ImageKitIco, BitmapWithMaskAndEmbeddedPng) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::vector<uint8_t> mask = {1, 0, 0, 0, 0, 0, 1, 0};  // 4 x 2, top-down
  struct Case {
    int bpp;
    std::vector<uint32_t> pixels;
  };
  // Up to 8 bits the values are palette indices, at 24 bits they are the colours themselves.
  const Case cases[] = {{1, {0, 1, 1, 0, 1, 0, 0, 1}},
                        {4, {0, 1, 2, 3, 3, 2, 1, 0}},
                        {8, {0, 1, 2, 3, 3, 2, 1, 0}},
                        {24, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    CxImage image;
    std::vector<uint32_t> iconPalette;
    // The 1-bit icon gets the two colours it can address; 4 and 8 bits share all four.
    if (c.bpp <= 8) iconPalette.assign(palette.begin(), palette.begin() + (c.bpp == 1 ? 2 : 4));
    ASSERT_TRUE(DecodeBytes(image, MakeIco(MakeIconDib(4, 2, c.bpp, iconPalette, c.pixels, mask), 4, 2, c.bpp)));
    EXPECT_EQ(image.GetType(), kImageFormatIco);
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    ASSERT_TRUE(image.HasAlpha());
    const Bgra p = ToBgra(image);
    for (uint32_t y = 0; y < 2; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        const uint32_t v = c.pixels[y * 4 + x];
        EXPECT_EQ(Rgb(p, x, y), c.bpp <= 8 ? palette[v] : v) << x << "," << y;
        // A set mask bit means transparent, so it turns into alpha 0 and a clear one into 255.
        EXPECT_EQ(p.At(x, y)[3], mask[y * 4 + x] ? 0 : 255) << x << "," << y;
      }
    }
  }

  // 32 bits: alpha from the fourth bytes, the mask ignored.
  const std::vector<uint32_t> argb = {0x00FF0000, 0x80FF0000, 0xFF00FF00, 0x40000000,
                                      0xFFFFFFFF, 0x01000000, 0x00000000, 0xFF0000FF};
  CxImage image;
  ASSERT_TRUE(DecodeBytes(image, MakeIco(MakeIconDib(4, 2, 32, {}, argb, mask), 4, 2, 32)));
  Bgra p = ToBgra(image);
  // Partial values such as 0x80 and 0x40 must come through as stored, which a mask of single bits
  // could not give.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(p.At(i % 4, i / 4)[3], argb[i] >> 24) << i;

  // PNG inside an icon.
  PngSpec s;
  s.width = 2;
  s.height = 1;
  s.colorType = 6;
  s.samples = {255, 0, 0, 10, 0, 0, 255, 255};
  ASSERT_TRUE(DecodeBytes(image, MakeIco(MakePng(s), 2, 1, 32), kImageFormatIco));
  // The type is that of the container, not of the PNG inside it. Alpha 10 below comes from the
  // PNG's own samples.
  EXPECT_EQ(image.GetType(), kImageFormatIco);
  p = ToBgra(image);
  EXPECT_EQ(Rgb(p, 0, 0), 0xFF0000u);
  EXPECT_EQ(p.At(0, 0)[3], 10);
  EXPECT_EQ(Rgb(p, 1, 0), 0x0000FFu);

  // Directory entries pointing outside the file, and a body without its mask.
  Bytes outside = MakeIco(MakeIconDib(4, 2, 8, palette, cases[2].pixels, mask), 4, 2, 8);
  // The file header takes 6 bytes, and the entry's data offset is a little-endian field 12 bytes
  // into the entry, at 18. Its low byte goes from 22, right after the single entry, to 255, beyond
  // the end of so small a file.
  outside[18] = 0xFF;
  EXPECT_FALSE(DecodeBytes(image, outside));
  Bytes body = MakeIconDib(4, 2, 8, palette, cases[2].pixels, mask);
  // The mask is two rows of four bits, each padded to 4 bytes, so this removes exactly the mask.
  body.resize(body.size() - 8);
  EXPECT_FALSE(DecodeBytes(image, MakeIco(body, 4, 2, 8)));
}

// ---- Detection, files and resources ----

TEST(ImageKitDecode, DetectionAndExplicitFormats) {
  BmpSpec bmp;
  bmp.width = 1;
  bmp.height = 1;
  bmp.pixels = {1, 2, 3, 0};
  PngSpec png;
  png.width = 1;
  png.height = 1;
  png.samples = {1, 2, 3};
  GifFrame f;
  f.width = f.height = 1;
  f.indices = {1};
  struct Case {
    const char* name;
    Bytes bytes;
    DWORD format;
  };
  const Case cases[] = {{"bmp", MakeBmp(bmp), kImageFormatBmp},
                        {"png", MakePng(png), kImageFormatPng},
                        {"jpeg", MakeJpeg(8, 8, std::vector<uint32_t>(64, 0x808080), false), kImageFormatJpeg},
                        {"gif", MakeGif(1, 1, {0, 0xFFFFFF}, {f}), kImageFormatGif},
                        {"ico", MakeIco(MakeIconDib(1, 1, 24, {}, {0x123456}, {0}), 1, 1, 24), kImageFormatIco}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, c.bytes));
    EXPECT_EQ(image.GetType(), c.format);
    EXPECT_TRUE(DecodeBytes(image, c.bytes, c.format));
    // Naming a format to Decode is binding: valid data of another format is refused, with no
    // fallback to detection. LoadFile behaves differently, as the next test shows.
    for (DWORD other = 1; other <= 5; ++other) {
      if (other != c.format) {
        EXPECT_FALSE(DecodeBytes(image, c.bytes, other)) << other;
      }
    }
  }
  CxImage image;
  // 9 is outside the known formats 1 to 5, so even a valid BMP is refused. A null pointer with a
  // length and bytes that match no signature fail as well.
  EXPECT_FALSE(DecodeBytes(image, cases[0].bytes, 9));
  EXPECT_FALSE(image.Decode(nullptr, 10, 0));
  EXPECT_FALSE(DecodeBytes(image, Bytes(64, 0)));
}

TEST(ImageKitDecode, FileLoadFallsBackToDetectionAndResourcesLoad) {
  PngSpec png;
  png.width = 2;
  png.height = 1;
  png.samples = {1, 2, 3, 4, 5, 6};
  const Bytes bytes = MakePng(png);
  const std::string path = (std::filesystem::temp_directory_path() / "imagekit_load_test.jpg").string();
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing the file writes out what is still buffered; the load below opens it by name.
    std::fclose(f);
  }
  std::u16string enginePath = Utf8ToUtf16(path);
  // LoadFile is given the path with backslashes and has to find the file all the same.
  for (auto& ch : enginePath) {
    if (ch == u'/') ch = u'\\';
  }
  CxImage image;
  // The format is only a hint for files: the JPEG attempt fails, detection takes over and the type
  // reports what was really found.
  EXPECT_TRUE(image.LoadFile(enginePath.c_str(), kImageFormatJpeg));  // a PNG named .jpg
  EXPECT_EQ(image.GetType(), kImageFormatPng);
  EXPECT_EQ(image.GetWidth(), 2u);
  // Found as plain files are: a name in another letter case resolves to the file.
  std::u16string otherCase = enginePath;
  // The last eight characters are test.jpg, so this changes the four before the extension to
  // capitals.
  otherCase.replace(otherCase.size() - 8, 4, u"TEST");
  EXPECT_TRUE(image.LoadFile(otherCase.c_str(), kImageFormatPng));
  std::remove(path.c_str());
  // The image still holds the picture from the load before. A failed load must drop it, not leave
  // it looking like a result.
  EXPECT_FALSE(image.LoadFile(enginePath.c_str(), kImageFormatPng));
  EXPECT_FALSE(image.HasPixels());
  EXPECT_FALSE(image.LoadFile(nullptr, 0));

  // The entry points into the byte vector and does not own it, so the vector has to live as long
  // as the table is used.
  const ResourceEntry entries[] = {{"PNG", 7, bytes.data(), bytes.size()}};
  const ResourceTable table{entries, 1};
  EXPECT_TRUE(image.LoadFromResource(&table, FindResource(&table, 7, "PNG"), kImageFormatUnknown));
  EXPECT_EQ(image.GetWidth(), 2u);
  // There is no entry 8, so the lookup yields nothing to load, and the picture loaded from entry 7
  // must go.
  EXPECT_FALSE(image.LoadFromResource(&table, FindResource(&table, 8, "PNG"), kImageFormatUnknown));
  EXPECT_FALSE(image.HasPixels());
}

// ---- The public test suites ----

TEST(ImageKitSuites, PngSuiteDecodesToTheReferencePixels) {
  const std::string dir = TestDataDir() + "/png/";
  const auto names = ListFiles(dir, ".png");
  // Without a minimum count a missing or empty directory would leave the loop with nothing to do
  // and the test would pass.
  ASSERT_GE(names.size(), 60u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CxImage image;
    const Bytes bytes = ReadFileBytes(dir + name);
    ASSERT_TRUE(DecodeBytes(image, bytes));
    EXPECT_EQ(image.GetWidth(), 32u);
    EXPECT_EQ(image.GetHeight(), 32u);
    // Interlaced files are compared with their non-interlaced twins.
    const bool interlaced = name[0] == 'i';
    Bgra reference;
    // An interlaced name is its twin's name with an i in front, so dropping the first letter gives
    // the file to compare with.
    ASSERT_TRUE(ReferenceDecodePng(ReadFileBytes(dir + (interlaced ? name.substr(1) : name)), &reference));
    Bgra decoded = ToBgra(image);
    const bool sixteen = name.find("16") != std::string::npos;
    // Fully transparent pixels may carry any colour.
    for (size_t i = 0; i < decoded.pixels.size(); i += 4) {
      // The colours are evened out only where both sides have alpha 0. If just one is transparent,
      // the difference in alpha still counts.
      if (reference.pixels[i + 3] == 0 && decoded.pixels[i + 3] == 0) {
        for (int k = 0; k < 3; ++k) decoded.pixels[i + k] = reference.pixels[i + k];
      }
    }
    EXPECT_LE(MaxDifference(decoded, reference), sixteen ? 1 : 0);
  }
}

TEST(ImageKitSuites, BmpSuiteGoodFilesDecodeToTheSamePicture) {
  const std::string dir = TestDataDir() + "/bmp/g/";
  auto load = [&](const std::string& name) {
    CxImage image;
    // A check that ends the function cannot be used in a lambda that returns a value, so a failed
    // decode is reported by name and the comparison goes on.
    EXPECT_TRUE(DecodeBytes(image, ReadFileBytes(dir + name))) << name;
    return ToBgra(image);
  };
  // rgb24.bmp read straight from its bytes (bottom-up B, G, R rows of 127 x 64).
  const Bytes raw = ReadFileBytes(dir + "rgb24.bmp");
  Bgra truth;
  truth.width = 127;
  truth.height = 64;
  truth.pixels.resize(4 * 127 * 64);
  // 127 pixels take 381 bytes, rounded up to the next multiple of four: 384.
  const size_t stride = (127 * 3 + 3) & ~3u;
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 127; ++x) {
      // The pixels start after 14 bytes of file header and 40 of info header. The last stored row,
      // 63, is the top of the picture.
      const uint8_t* s = &raw[54 + stride * (63 - y) + 3 * x];
      uint8_t* d = &truth.pixels[4 * (y * 127 + x)];
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    }
  }
  // Same picture in every true-colour layout (16-bit ones within their 5- or 6-bit steps).
  const struct {
    const char* name;
    int tolerance;
  } trueColour[] = {{"rgb24.bmp", 0},       {"rgb24pal.bmp", 0}, {"rgb32.bmp", 0},         {"rgb32bf.bmp", 0},
                    {"rgb32bfdef.bmp", 0},  {"rgb16.bmp", 4},    {"rgb16bfdef.bmp", 4},    {"rgb16-565.bmp", 4},
                    {"rgb16-565pal.bmp", 4}};
  // Neighbouring 5-bit levels lie about 8.2 apart on the scale to 255, so the nearest one is at
  // most about 4 away.
  for (const auto& c : trueColour) EXPECT_LE(MaxDifference(load(c.name), truth), c.tolerance) << c.name;

  // Every palette layout of the 8-bit picture gives the same pixels, and so do the two 4-bit ones.
  const Bgra pal8 = load("pal8.bmp");
  double sum = 0;  // 252 dithered colours stand for the picture
  // The average runs over all bytes, alpha included. The subtraction is done in int, so its sign
  // survives until abs.
  for (size_t i = 0; i < pal8.pixels.size(); ++i) sum += std::abs(pal8.pixels[i] - truth.pixels[i]);
  EXPECT_LT(sum / static_cast<double>(pal8.pixels.size()), 12.0);
  for (const char* name : {"pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp"}) {
    EXPECT_EQ(MaxDifference(load(name), pal8), 0) << name;
  }
  EXPECT_EQ(MaxDifference(load("pal4rle.bmp"), load("pal4.bmp")), 0);
  // The 1-bit picture: pal1wb swaps palette and indices, pal1bg only recolours.
  const Bgra pal1 = load("pal1.bmp");
  EXPECT_EQ(MaxDifference(load("pal1wb.bmp"), pal1), 0);
  const Bgra pal1bg = load("pal1bg.bmp");
  // If only the palette differs, each colour of one picture always meets the same colour of the
  // other, giving exactly two pairs. A single pixel with the wrong index would add a third.
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 127; ++x) pairs.insert({Rgb(pal1, x, y), Rgb(pal1bg, x, y)});
  }
  EXPECT_EQ(pairs.size(), 2u);
  // Grey and odd-width variants decode to their own sizes with grey or picture colours.
  const Bgra grey = load("pal8gs.bmp");
  // The step of four skips alpha; a pixel is grey when its three colour bytes are equal.
  for (size_t i = 0; i < grey.pixels.size(); i += 4) {
    ASSERT_TRUE(grey.pixels[i] == grey.pixels[i + 1] && grey.pixels[i] == grey.pixels[i + 2]) << i;
  }
  const struct {
    const char* name;
    uint32_t w, h;
  } sizes[] = {{"pal8w124.bmp", 124, 61}, {"pal8w125.bmp", 125, 62}, {"pal8w126.bmp", 126, 63}, {"pal8nonsquare.bmp", 127, 32}};
  for (const auto& s : sizes) {
    const Bgra p = load(s.name);
    EXPECT_EQ(p.width, s.w) << s.name;
    EXPECT_EQ(p.height, s.h) << s.name;
  }
  // Everything in g/ decodes.
  for (const std::string& name : ListFiles(dir, ".bmp")) {
    CxImage image;
    EXPECT_TRUE(DecodeBytes(image, ReadFileBytes(dir + name), kImageFormatBmp)) << name;
  }
}

TEST(ImageKitSuites, BadFilesAreRefusedAndQuestionableOnesDoNotCrash) {
  const std::string bad = TestDataDir() + "/bmp/b/";
  const auto badNames = ListFiles(bad, ".bmp");
  // As with the PNG files, the minimum keeps a missing directory from passing unnoticed.
  ASSERT_GE(badNames.size(), 20u);
  for (const std::string& name : badNames) {
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, ReadFileBytes(bad + name))) << name;
    EXPECT_FALSE(image.HasPixels()) << name;
  }
  const std::string questionable = TestDataDir() + "/bmp/q/";
  for (const std::string& name : ListFiles(questionable, ".bmp")) {
    CxImage image;
    // Either outcome is accepted for these files, but it has to be consistent: a picture of the
    // right width, or a refusal that leaves no pixels.
    if (DecodeBytes(image, ReadFileBytes(questionable + name))) {
      EXPECT_EQ(image.GetWidth(), 127u) << name;
    } else {
      EXPECT_FALSE(image.HasPixels()) << name;
    }
  }
  CxImage image;
  EXPECT_FALSE(DecodeBytes(image, ReadFileBytes(TestDataDir() + "/jpeg/monkey12.jpg")));
  EXPECT_FALSE(image.HasPixels());
}

TEST(ImageKitSuites, JpegFilesMatchTheReferencePpm) {
  const std::string dir = TestDataDir() + "/jpeg/";
  Bgra reference;
  ASSERT_TRUE(ReadPpm(ReadFileBytes(dir + "testorig.ppm"), &reference));
  // testorig.jpg is the picture encoded; the arithmetic-coded and the interleaved files are one
  // other encoding of it and decode alike.
  auto decode = [&](const char* name) {
    CxImage image;
    EXPECT_TRUE(DecodeBytes(image, ReadFileBytes(dir + name))) << name;
    return ToBgra(image);
  };
  EXPECT_LE(MaxDifference(decode("testorig.jpg"), reference, false), 3);
  const Bgra arithmetic = decode("testimgari.jpg");
  // The two files differ in how the same coefficients are coded, not in the coefficients, so their
  // pixels have to be identical.
  EXPECT_EQ(MaxDifference(decode("testimgint.jpg"), arithmetic), 0);
  // This encoding may stray further from the reference at single pixels, so the mean over all
  // bytes is limited, to less than one level.
  double sum = 0;
  for (size_t i = 0; i < arithmetic.pixels.size(); ++i) sum += std::abs(arithmetic.pixels[i] - reference.pixels[i]);
  EXPECT_LT(sum / static_cast<double>(arithmetic.pixels.size()), 1.0);
}
