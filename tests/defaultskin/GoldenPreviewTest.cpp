// Golden pictures of the built-in skin's previews, drawn with the test font backend so that they
// are exact on every machine. To regenerate the fixtures after an intended change, run the test
// with SKNENG_UPDATE_GOLDEN=1 and look at the pictures in tests/fixtures/golden/ before
// committing them.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "include/skneng.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using defaultwindowtest::AttachedLibrary;

constexpr DWORD kWhite = 0xFFFFFFFF;

std::string GoldenPath(const std::string& name) {
  return std::string(SKNENG_SOURCE_DIR) + "/tests/fixtures/golden/" + name + ".png";
}

bool UpdatingGolden() {
  const char* value = std::getenv("SKNENG_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

// The picture as top-down B, G, R, A rows.
testsupport::Bgra ToBgra(CMemDIBSprite* picture) {
  testsupport::Bgra out;
  out.width = static_cast<uint32_t>(picture->GetWidth());
  out.height = static_cast<uint32_t>(picture->GetHeight());
  out.pixels.resize(4 * static_cast<size_t>(out.width) * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      CMemDIBSprite::GetPixel(picture, static_cast<int>(x), static_cast<int>(y),
                              &out.pixels[4 * (static_cast<size_t>(y) * out.width + x)]);
    }
  }
  return out;
}

void WriteGolden(const std::string& path, const testsupport::Bgra& image) {
  testsupport::PngSpec spec;
  spec.width = image.width;
  spec.height = image.height;
  spec.colorType = 6;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    spec.samples.insert(spec.samples.end(), {image.pixels[i + 2], image.pixels[i + 1], image.pixels[i], image.pixels[i + 3]});
  }
  const testsupport::Bytes png = testsupport::MakePng(spec);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
}

class GoldenPreview : public AttachedLibrary {
 protected:
  void Check(const std::string& name, CMemDIBSprite* picture) {
    ASSERT_NE(picture, nullptr) << name;
    const testsupport::Bgra actual = ToBgra(picture);
    const std::string path = GoldenPath(name);
    if (UpdatingGolden()) {
      WriteGolden(path, actual);
      return;
    }
    testsupport::Bgra expected;
    ASSERT_TRUE(testsupport::ReferenceDecodePng(testsupport::ReadFileBytes(path), &expected))
        << path << " is missing; run with SKNENG_UPDATE_GOLDEN=1 to create it";
    ASSERT_EQ(actual.width, expected.width) << name;
    ASSERT_EQ(actual.height, expected.height) << name;
    for (uint32_t y = 0; y < actual.height; ++y) {
      for (uint32_t x = 0; x < actual.width; ++x) {
        const uint8_t* a = actual.At(x, y);
        const uint8_t* e = expected.At(x, y);
        ASSERT_TRUE(a[0] == e[0] && a[1] == e[1] && a[2] == e[2] && a[3] == e[3])
            << name << ": first difference at (" << x << ", " << y << ")";
      }
    }
  }
  std::unique_ptr<CMemDIBSprite> SkinPreview(int count, BOOL withStatusBar) {
    CMemDIBSprite* picture = nullptr;
    int ok = 0;
    OndrixSknEng_GetSkinPreview(&picture, &ok, kWhite, count, withStatusBar);
    return std::unique_ptr<CMemDIBSprite>(picture);
  }
};

TEST_F(GoldenPreview, UnitedWholeSkin) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  Check("united_skin", SkinPreview(9, 1).get());
}

TEST_F(GoldenPreview, DividedWholeSkinWithoutStatusBar) {
  OndrixSknEng_SetDisplayStyle(1, 0);
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  Check("divided_skin", SkinPreview(4, 0).get());
}

TEST_F(GoldenPreview, DividedCandidatesToTheRight) {
  OndrixSknEng_SetDisplayStyle(1, 1);
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  CMemDIBSprite* composition = nullptr;
  CMemDIBSprite* candidates = nullptr;
  CMemDIBSprite* combined = nullptr;
  int ok = 0;
  ASSERT_EQ(OndrixSknEng_GetCompCandPreview(&composition, &candidates, &combined, &ok, 1, 1, 0xFFF0E0D0), 1);
  std::unique_ptr<CMemDIBSprite> keep[] = {std::unique_ptr<CMemDIBSprite>(composition),
                                           std::unique_ptr<CMemDIBSprite>(candidates),
                                           std::unique_ptr<CMemDIBSprite>(combined)};
  Check("divided_right_compcand", combined);
}

TEST_F(GoldenPreview, StatusBar) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  CMemDIBSprite* picture = nullptr;
  int ok = 0;
  ASSERT_EQ(OndrixSknEng_GetStatusBarPreview(&picture, &ok, 1, 1, 0x00000000), 1);
  std::unique_ptr<CMemDIBSprite> keep(picture);
  Check("status", picture);
}

}  // namespace
