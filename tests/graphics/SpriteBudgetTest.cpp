// Limits of the decoded pictures: the largest picture a sprite takes, the pixel budget the
// pictures of a skin share, the memory crafted skin pictures take, and real pictures unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/FaceSpriteMgr.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "platform/ImagePixelBudget.h"
#include "storage/SkinFileMgr.h"
#include "tests/graphics/SpriteTestImages.h"
#include "tests/support/ImageFixtures.h"

using sprite_test::TempFolder;
using testsupport::Bytes;
using testsupport::MakeZeroPng;

namespace {

constexpr int64_t kMiB = 1 << 20;

// 1-bit grey pictures: cheap to decode at any size (a sprite still holds 4 bytes a pixel).
Bytes GreyPng(uint32_t width, uint32_t height) { return MakeZeroPng(width, height, 0, 1); }

// A skin folder of the given files opened in a file manager, with a skin cache reading from it.
struct SkinPictures {
  explicit SkinPictures(const std::vector<std::pair<std::string, Bytes>>& files) {
    for (const auto& [name, bytes] : files) folder.Write("skin/" + name, bytes);
    opened = fileMgr.Open(2, (folder.EnginePath() + u"\\skin").c_str(), nullptr);
    cache.SetFileMgr(&fileMgr);
  }
  // The picture of a name written with '/' separators.
  CxImageSprite* Get(const std::string& name) { return cache.GetSprite(TempFolder::ToEngine(name).c_str()); }
  uint64_t Remaining() const { return cache.GetPixelBudget()->GetRemaining(); }

  TempFolder folder;
  CSkinFileMgr fileMgr;
  CZvXSpriteMgr cache;
  bool opened = false;
};

}  // namespace

TEST(SpriteLimits, PicturesLargerThanAWindowCouldShowAreRefused) {
  static_assert(CxImageSprite::kMaxSide == 8192 && CxImageSprite::kMaxPixels == 4096 * 2048);
  const struct {
    uint32_t width, height;
    bool loads;
  } cases[] = {
      {8192, 1, true},     {8193, 1, false},    {1, 8193, false},    {4096, 2048, true},
      {4097, 2048, false}, {2048, 4096, true},  {2048, 4097, false}, {2896, 2896, true},
      {2897, 2897, false}, {1000000, 1, false}, {8000, 8000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Bytes png = GreyPng(c.width, c.height);
    CxImageSprite sprite;
    EXPECT_EQ(sprite.Load(u"p.png", png.data(), static_cast<DWORD>(png.size()), 4, ColorAdjust{}), c.loads ? 1 : 0);
    EXPECT_EQ(sprite.IsEmpty(), c.loads ? 0 : 1);
    if (c.loads) {
      EXPECT_EQ(sprite.GetWidth(), static_cast<int>(c.width));
    }
  }
}

TEST(SkinPictureBudget, PicturesShareTheBudgetUntilTheCacheIsEmptied) {
  // The budget holds two pictures of the largest size.
  static_assert(CZvXSpriteMgr::kSkinPixelBudget == 2 * CxImageSprite::kMaxPixels);
  constexpr uint64_t kFull = CZvXSpriteMgr::kSkinPixelBudget;
  constexpr uint64_t kLargest = CxImageSprite::kMaxPixels;
  const Bytes largest = GreyPng(4096, 2048);
  // The largest picture, cut in its data: it is made, then fails.
  const Bytes broken(largest.begin(), largest.begin() + static_cast<long>(largest.size() / 2));
  SkinPictures skin({{"small.png", GreyPng(3, 2)},
                     {"tiny.png", GreyPng(2, 3)},
                     {"large.png", largest},
                     {"broken.png", broken}});
  ASSERT_TRUE(skin.opened);
  EXPECT_EQ(skin.Remaining(), kFull);

  CxImageSprite* small = skin.Get("small.png");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(skin.Remaining(), kFull - 6);
  // A picture that fails after it was made is charged all the same; the second try (format
  // detection) no longer fits.
  EXPECT_EQ(skin.Get("broken.png"), nullptr);
  EXPECT_EQ(skin.Remaining(), kFull - 6 - kLargest);
  EXPECT_EQ(skin.Get("broken.png"), nullptr);
  EXPECT_EQ(skin.Remaining(), kFull - 6 - kLargest);
  // Over what is left: dropped as a picture that does not decode. What fits still loads, and
  // what is cached stays.
  EXPECT_EQ(skin.Get("large.png"), nullptr);
  EXPECT_NE(skin.Get("tiny.png"), nullptr);
  EXPECT_EQ(skin.Get("small.png"), small);
  EXPECT_EQ(skin.Remaining(), kFull - 12 - kLargest);

  // Emptying the cache gives the whole budget back, as a skin load does.
  skin.cache.Clear();
  EXPECT_EQ(skin.Remaining(), kFull);
  ASSERT_NE(skin.Get("large.png"), nullptr);
  EXPECT_EQ(skin.Remaining(), kFull - kLargest);
  skin.cache.SetFileMgr(&skin.fileMgr);
  EXPECT_EQ(skin.Remaining(), kFull);
  EXPECT_EQ(skin.cache.GetCount(), 0u);
}

TEST(SkinPictureBudget, HostPicturesAreNoSkinsAndShareNoBudget) {
  // More of the largest pictures than a skin's budget holds, named by the host by full path: a
  // host's image candidates keep loading for as long as it runs.
  TempFolder folder;
  const Bytes largest = GreyPng(4096, 2048);
  CFaceSpriteMgr face;
  face.SetFileMgr(face.GetOwnFileMgr());
  EXPECT_EQ(face.GetPixelBudget(), nullptr);
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder.Write("cand" + std::to_string(i) + ".png", largest);
    CxImageSprite* sprite = face.GetSprite(TempFolder::ToEngine(path).c_str());
    ASSERT_NE(sprite, nullptr) << i;
    EXPECT_EQ(sprite->GetWidth(), 4096);
  }
  // Each is still held to the limits of one sprite.
  const std::string tooLarge = folder.Write("large.png", GreyPng(4097, 2048));
  EXPECT_EQ(face.GetSprite(TempFolder::ToEngine(tooLarge).c_str()), nullptr);
}

// The sanitizers keep freed blocks in quarantine and add their own shadow memory, so a peak
// measured under them says nothing of the library's: there only the loads are checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeaksAreTheLibrarys = false;
#else
constexpr bool kPeaksAreTheLibrarys = true;
#endif

TEST(SkinPictureBudget, CraftedPicturesStayWithinMemory) {
  std::vector<uint32_t> noise(16 * 16);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const Bytes tinyProgressive = testsupport::MakeJpeg(16, 16, noise, false, true);
  std::vector<testsupport::GifFrame> frames(5000);
  for (auto& f : frames) f.width = 1, f.height = 1, f.indices = {1};
  const Bytes zeros = MakeZeroPng(8000, 8000, 6);
  const Bytes largest = GreyPng(4096, 2048);

  const struct {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    int loads;
    int64_t peakBelow;
  } cases[] = {
      {"six 8000 x 8000 PNGs of zeros",
       {{"1.png", zeros}, {"2.png", zeros}, {"3.png", zeros}, {"4.png", zeros}, {"5.png", zeros}, {"6.png", zeros}},
       0, 16 * kMiB},
      {"a 1,000,000 x 1 PNG", {{"1.png", MakeZeroPng(1000000, 1, 6)}}, 0, 16 * kMiB},
      {"a progressive JPEG of a few hundred bytes declaring 6000 x 6000",
       {{"1.jpg", testsupport::WithJpegSize(tinyProgressive, 6000, 6000)}}, 0, 16 * kMiB},
      {"the same declaring 4096 x 2048", {{"1.jpg", testsupport::WithJpegSize(tinyProgressive, 4096, 2048)}}, 0,
       16 * kMiB},
      // Frames past frame 0 are dropped as 8-bit pictures: raised to 24 bits with an alpha plane
      // they would take 1 MB each.
      {"a GIF of 5,000 one-pixel frames on 512 x 512", {{"1.gif", testsupport::MakeGif(512, 512, {0, 0xFFFFFF}, frames)}},
       1, 64 * kMiB},
      {"the largest picture, interlaced with alpha", {{"1.png", MakeZeroPng(4096, 2048, 6, 8, true)}}, 1, 128 * kMiB},
      {"three of the largest pictures", {{"1.png", largest}, {"2.png", largest}, {"3.png", largest}}, 2, 128 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::ChildRun run = testsupport::RunInChild([&c] {
      SkinPictures skin(c.files);
      int loads = 0;
      for (const auto& file : c.files) loads += skin.Get(file.first) != nullptr ? 1 : 0;
      return skin.opened ? loads : -1;
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.result, c.loads);
    if (kPeaksAreTheLibrarys) {
      EXPECT_LT(run.peakGrowthBytes, c.peakBelow) << run.peakGrowthBytes / kMiB << " MB";
    }
  }
}

TEST(SkinPictureBudget, RealSkinPicturesAreUnchanged) {
  // The example skin's pictures, the public PNG and JPEG test files and an animated GIF.
  std::vector<std::pair<std::string, Bytes>> files;
  const std::string example = std::string(SKNENG_SOURCE_DIR) + "/examples/example-skin";
  for (const std::string& name : testsupport::ListFiles(example, ".png")) {
    files.emplace_back(name, testsupport::ReadFileBytes(example + "/" + name));
  }
  for (const char* kind : {"png", "jpeg"}) {
    const std::string dir = testsupport::TestDataDir() + "/" + kind;
    for (const std::string& name : testsupport::ListFiles(dir, kind == std::string("png") ? ".png" : ".jpg")) {
      files.emplace_back(std::string(kind) + "/" + name, testsupport::ReadFileBytes(dir + "/" + name));
    }
  }
  testsupport::GifFrame f0, f1;
  f0.width = 3, f0.height = 2, f0.indices = {0, 1, 2, 3, 2, 1};
  f1.width = 2, f1.height = 2, f1.indices = {3, 3, 3, 3};
  files.emplace_back("anim.gif", testsupport::MakeGif(3, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {f0, f1}));
  ASSERT_GT(files.size(), 30u);

  SkinPictures skin(files);
  ASSERT_TRUE(skin.opened);
  size_t decodable = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const uint64_t before = skin.Remaining();
    CxImageSprite* sprite = skin.Get(name);
    // The same picture decoded by the kit alone and normalised as a sprite is: frame 0, 24 bits,
    // an alpha plane. (A file the kit refuses, such as a 12-bit JPEG, gives no sprite either.)
    CxImage decoded;
    if (!decoded.Decode(bytes.data(), bytes.size(), 0)) {
      EXPECT_EQ(sprite, nullptr);
      continue;
    }
    ASSERT_NE(sprite, nullptr);
    ++decodable;
    CxImage expected;
    ASSERT_TRUE(expected.Copy(decoded.GetFrameCount() >= 2 ? *decoded.GetFrame(0) : decoded));
    ASSERT_TRUE(expected.RaiseBpp(24));
    ASSERT_TRUE(expected.CreateAlpha());
    const CxImageEx* image = sprite->GetImage();
    EXPECT_EQ(image->GetBpp(), 24u);
    EXPECT_EQ(image->GetFrameCount(), 0);
    EXPECT_EQ(testsupport::MaxDifference(testsupport::ToBgra(*image), testsupport::ToBgra(expected)), 0);
    // A still picture is charged once (an animated one for its frames as well).
    if (decoded.GetFrameCount() < 2) {
      EXPECT_EQ(before - skin.Remaining(), uint64_t{image->GetWidth()} * image->GetHeight());
    }
  }
  EXPECT_GE(decodable + 1, files.size());
}
