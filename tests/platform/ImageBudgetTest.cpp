// Pixel budgets of the image kit, and JPEG files whose data is not all there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ImagePixelBudget.h"
#include "platform/xImage.h"
#include "tests/support/ImageFixtures.h"

using namespace testsupport;

namespace {

// The result of Decode is handed back unchanged. Leaving out the format makes the decoder detect
// it from the bytes.
bool DecodeBytes(CxImage& image, const Bytes& bytes, DWORD format = kImageFormatUnknown) {
  return image.Decode(bytes.data(), bytes.size(), format);
}

// Decodes with a budget set for the decode only.
bool DecodeWithBudget(CxImage& image, const Bytes& bytes, ImagePixelBudget& budget) {
  // The image gets the address of the caller's budget, so it is taken back on success and on
  // failure alike: the budget may be gone before the image is. It also means that a later plain
  // DecodeBytes into the same image runs without a budget.
  image.SetPixelBudget(&budget);
  const bool ok = DecodeBytes(image, bytes);
  image.SetPixelBudget(nullptr);
  return ok;
}

// The file without its scan number `index` (from 0): its header and its data up to the next marker.
Bytes WithoutScan(const Bytes& jpeg, int index) {
  int seen = 0;
  // Starting at 2 steps over the two-byte start marker, and the bound keeps both length bytes
  // after a marker readable.
  for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
    // The count goes up only on a scan marker, as the tests before it short-circuit. With index 1
    // the first marker gives 0 < 1 and is passed over, the second gives 1 < 1 and is taken.
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA || seen++ < index) continue;
    // The length is big-endian and counts its own two bytes but not the marker, hence i + 2. From
    // there the loop walks the coded data, where 0xFF followed by 0 is a stuffed byte and 0xFF
    // followed by 0xD0 to 0xD7 a restart marker; neither ends the scan.
    size_t end = i + 2 + ((static_cast<size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3]);
    while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0)) ++end;
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(i));
    out.insert(out.end(), jpeg.begin() + static_cast<long>(end), jpeg.end());
    return out;
  }
  // With fewer scans than asked for the result is empty, which the caller has to check before
  // decoding.
  return {};
}

}  // namespace

TEST(ImagePixelBudget, OnePictureAndTheTotalAreBounded) {
  struct Case {
    const char* name;
    DWORD width, height;
    bool allowed;
  };
  // At most 100 a side, 2,000 pixels a picture, 5,000 in all.
  const Case cases[] = {
      {"within every limit", 40, 50, true},   {"side at the limit", 100, 20, true},
      {"too wide", 101, 1, false},            {"too tall", 1, 101, false},
      {"picture at the limit", 50, 40, true}, {"picture over the limit", 41, 50, false},
      {"no pixels", 0, 0, true},
  };
  // Each case gets a fresh budget, so only its own size decides. 101 x 1 is a mere 101 pixels and
  // can fail on the side limit alone, while 41 x 50 = 2,050 pixels fails on the picture limit with
  // both sides well under 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePixelBudget budget(5000, 2000, 100);
    EXPECT_EQ(budget.Allows(c.width, c.height), c.allowed);
    EXPECT_EQ(budget.Charge(c.width, c.height), c.allowed);
    // The remainder also shows that Allows takes nothing: after both calls 40 x 50 leaves 3,000,
    // not 1,000. A refused charge leaves the full 5,000.
    EXPECT_EQ(budget.GetRemaining(), c.allowed ? 5000 - uint64_t{c.width} * c.height : 5000);
  }

  ImagePixelBudget budget(5000, 2000, 100);
  EXPECT_TRUE(budget.Charge(50, 40));
  EXPECT_TRUE(budget.Charge(50, 40));
  // Refused for the total, although 2,000 pixels are within the limit for one picture. The refusal
  // must not use up the 1,000 left, or the next charge of 25 x 40 would fail.
  EXPECT_FALSE(budget.Charge(50, 40));  // 1,000 left
  EXPECT_TRUE(budget.Charge(25, 40));
  EXPECT_EQ(budget.GetRemaining(), 0u);
  EXPECT_FALSE(budget.Charge(1, 1));
  budget.Reset();
  EXPECT_EQ(budget.GetRemaining(), 5000u);
  EXPECT_TRUE(budget.Charge(50, 40));
}

TEST(ImageKitBudget, EveryDecoderChargesItsPictureOrRefusesIt) {
  // Each file is a 10 x 6 picture.
  const std::vector<uint32_t> black(60, 0);
  const std::vector<uint8_t> noMask(60, 0);
  GifFrame frame;
  frame.width = 10, frame.height = 6, frame.indices.assign(60, 1);
  BmpSpec bmp;
  // A row of ten 24-bit pixels is 30 bytes, padded to 32.
  bmp.width = 10, bmp.height = 6, bmp.bpp = 24, bmp.pixels.assign(32 * 6, 0);
  const struct {
    const char* name;
    Bytes file;
  } files[] = {
      {"PNG palette", MakeZeroPng(10, 6, 3)},
      {"PNG colour", MakeZeroPng(10, 6, 2)},
      {"PNG 16-bit grey", MakeZeroPng(10, 6, 0, 16)},
      {"PNG interlaced colour and alpha", MakeZeroPng(10, 6, 6, 8, true)},
      {"BMP", MakeBmp(bmp)},
      {"JPEG", MakeJpeg(10, 6, black, false)},
      {"JPEG progressive", MakeJpeg(10, 6, black, false, true)},
      {"GIF", MakeGif(10, 6, {0x000000, 0xFFFFFF}, {frame})},
      {"icon bitmap", MakeIco(MakeIconDib(10, 6, 24, {}, black, noMask), 10, 6, 24)},
      {"icon PNG", MakeIco(MakeZeroPng(10, 6, 6), 10, 6, 32)},
  };
  // Each refusing row has one limit that is too small and two that are generous, so it shows that
  // this limit alone stops the decode. A side of 9 refuses the width of 10; the height of 6 would
  // fit.
  const struct {
    const char* name;
    uint64_t total, picture;
    DWORD side;
    bool decodes;
  } budgets[] = {
      {"exactly enough", 60, 60, 10, true},
      {"one pixel short in all", 59, 1000, 100, false},
      {"one pixel short for a picture", 1000, 59, 100, false},
      {"one pixel short a side", 1000, 1000, 9, false},
  };
  for (const auto& f : files) {
    // An empty fixture would be refused too and would satisfy the refusing rows for the wrong
    // reason.
    ASSERT_FALSE(f.file.empty()) << f.name;
    for (const auto& b : budgets) {
      SCOPED_TRACE(std::string(f.name) + ", " + b.name);
      ImagePixelBudget budget(b.total, b.picture, b.side);
      CxImage image;
      EXPECT_EQ(DecodeWithBudget(image, f.file, budget), b.decodes);
      EXPECT_EQ(image.HasPixels(), b.decodes);
      // A decoded picture costs its 60 pixels exactly once, also when it is a PNG inside an icon.
      // A refused one costs nothing.
      EXPECT_EQ(budget.GetRemaining(), b.decodes ? b.total - 60 : b.total);
    }
  }
}

TEST(ImageKitBudget, FramesOfAnAnimatedPictureStayWithinTheBudget) {
  // 5,000 one-pixel frames on a 512 x 512 screen; each kept frame is a screen-sized picture.
  std::vector<GifFrame> frames(5000);
  // The file stays small, yet every frame that is kept costs 512 x 512 = 262,144 pixels.
  for (GifFrame& f : frames) f.width = 1, f.height = 1, f.indices = {1};
  const Bytes file = MakeGif(512, 512, {0x000000, 0xFFFFFF}, frames);
  constexpr uint64_t kScreen = 512 * 512;

  // Room for 16 screens in all, with the picture and side limits exactly at the size of one.
  ImagePixelBudget budget(16 * kScreen, kScreen, 512);
  CxImage image;
  // Running out of budget partway through the frames does not fail the decode; it ends the list
  // early. One screen goes to the picture and fifteen to the list, which uses up all 16.
  ASSERT_TRUE(DecodeWithBudget(image, file, budget));
  // The picture, the copy of frame 0 that starts the frame list, and the frames after it.
  EXPECT_EQ(image.GetFrameCount(), 15);
  EXPECT_EQ(budget.GetRemaining(), 0u);
  ASSERT_NE(image.GetFrame(14), nullptr);
  // A kept frame must not point to the budget, which can go out of scope before the image does.
  EXPECT_EQ(image.GetFrame(14)->GetPixelBudget(), nullptr);

  // Without a budget only the kit's own limit of the frames' bytes holds.
  ASSERT_TRUE(DecodeBytes(image, file));
  EXPECT_GT(image.GetFrameCount(), 15);
  // The count is widened before the product, which could overflow an int. GIF frames have 8 bits a
  // pixel and 512 needs no row padding, so pixels equal bytes here.
  EXPECT_LE(static_cast<uint64_t>(image.GetFrameCount()) * kScreen, CxImage::kMaxPixelBytes);
}

TEST(ImageKitBudget, ZeroPngFixtureDecodesAtAnySize) {
  struct Case {
    uint32_t width, height;
    int colorType, bitDepth;
    bool interlaced;
  };
  // Sizes whose rows span several of the fixture's repeated blocks of zeros.
  const Case cases[] = {{3000, 700, 2, 8, false}, {1500, 1500, 6, 8, true}, {4096, 4096, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, MakeZeroPng(c.width, c.height, c.colorType, c.bitDepth, c.interlaced)));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    // The last column is reached only if whole rows were unpacked. Zero samples give alpha 0 for
    // colour type 6; the other types carry no alpha and read as 255.
    EXPECT_EQ(image.GetPixelColor(static_cast<LONG>(c.width) - 1, 0, true), (ImageColor{0, 0, 0, c.colorType == 6 ? BYTE{0} : BYTE{255}}));
  }
}

// ---- JPEG files whose data is not all there ----

TEST(ImageKitJpeg, FilesWithMissingDataAreRefused) {
  std::vector<uint32_t> noise(16 * 16);
  // Multiplying by a large odd constant and keeping the low bits scatters the colours but gives
  // the same picture on every run. Flat blocks would leave the AC bands next to empty.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const Bytes baseline = MakeJpeg(16, 16, noise, false);
  const Bytes progressive = MakeJpeg(16, 16, noise, false, true);
  // The progressive file cut at its second scan and closed there.
  Bytes firstScanOnly;
  for (size_t i = 2, scans = 0; i + 1 < progressive.size(); ++i) {
    // The first scan marker raises the count to 1 and is passed over; the second makes it 2 and is
    // where the file is cut.
    if (progressive[i] != 0xFF || progressive[i + 1] != 0xDA || ++scans < 2) continue;
    firstScanOnly.assign(progressive.begin(), progressive.begin() + static_cast<long>(i));
    // With a proper end marker the file is not simply truncated; what it lacks is whole scans.
    firstScanOnly.insert(firstScanOnly.end(), {0xFF, 0xD9});
    break;
  }
  ASSERT_FALSE(firstScanOnly.empty());
  // The numbers are the coefficient band, then the previous and the current low bit of successive
  // approximation. A progressive AC scan may name only one component, so each needs its own.
  auto ac = [](int component, int al = 0) { return JpegScan{{component}, 1, 63, 0, al}; };
  const JpegScan dc{{0, 1, 2}, 0, 0, 0, 0};
  // Low bit 1 sends the DC values without their last bit, which a later scan would refine.
  const JpegScan dcHalf{{0, 1, 2}, 0, 0, 0, 1};
  // The luma's AC sent in two steps; without the first, the second refines what never came.
  const Bytes refined = MakeJpegWithScans(16, 16, noise, false, {dc, ac(0, 1), JpegScan{{0}, 1, 63, 1, 0}, ac(1), ac(2)});

  // Every band of every component needs its first scan, but a missing last refinement costs only
  // precision and is accepted. The 2048 x 2048 headers claim 16,384 times the area that the data
  // covers. Cutting 20 bytes takes the end marker and the tail of the last scan.
  const struct {
    const char* name;
    Bytes file;
    bool decodes;
  } cases[] = {
      {"complete baseline", baseline, true},
      {"complete progressive", progressive, true},
      {"every band sent, the last DC refinement not", MakeJpegWithScans(16, 16, noise, false, {dcHalf, ac(0), ac(1), ac(2)}), true},
      {"baseline declaring 2048 x 2048", WithJpegSize(baseline, 2048, 2048), false},
      {"progressive declaring 2048 x 2048", WithJpegSize(progressive, 2048, 2048), false},
      {"progressive ending in its last scan", Bytes(progressive.begin(), progressive.end() - 20), false},
      {"progressive closed after its first scan", firstScanOnly, false},
      {"AC sent in two steps", refined, true},
      {"AC refined without its first step", WithoutScan(refined, 1), false},
      {"DC scans only", MakeJpegWithScans(16, 16, noise, false, {dc}), false},
      {"no AC of the colour components", MakeJpegWithScans(16, 16, noise, false, {dc, ac(0)}), false},
      {"grey, DC scan only", MakeJpegWithScans(16, 16, noise, true, {JpegScan{{0}, 0, 0, 0, 0}}), false},
      {"grey, complete", MakeJpegWithScans(16, 16, noise, true, {JpegScan{{0}, 0, 0, 0, 0}, ac(0)}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    CxImage image;
    // The format is named so that the JPEG decoder itself gives the verdict, not detection.
    EXPECT_EQ(DecodeBytes(image, c.file, kImageFormatJpeg), c.decodes);
    EXPECT_EQ(image.HasPixels(), c.decodes);
  }
}
