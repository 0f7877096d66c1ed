// Golden pictures of the built-in skin's previews, drawn with the test font backend so that they
// are exact on every machine. To regenerate the fixtures after an intended change, run the test
// with SKNENG_UPDATE_GOLDEN=1 and look at the pictures in tests/fixtures/golden/ before
// committing them.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "graphics/xImageEx.h"
#include "include/skneng.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using defaultwindowtest::AttachedLibrary;

// Opaque white in the 0xAABBGGRR order that the preview exports take.
constexpr DWORD kWhite = 0xFFFFFFFF;

// SKNENG_SOURCE_DIR is fixed when the test is built, so the fixtures are found whatever the
// working directory is. The name "status" becomes tests/fixtures/golden/status.png below that
// folder.
std::string GoldenPath(const std::string& name) {
  return std::string(SKNENG_SOURCE_DIR) + "/tests/fixtures/golden/" + name + ".png";
}

// Only the exact value "1" switches to writing. Unset, empty, "0" or "true" all leave the test
// comparing.
bool UpdatingGolden() {
  const char* value = std::getenv("SKNENG_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

// The picture as top-down B, G, R, A rows.
testsupport::Bgra ToBgra(CMemDIBSprite* picture) {
  testsupport::Bgra out;
  out.width = static_cast<uint32_t>(picture->GetWidth());
  out.height = static_cast<uint32_t>(picture->GetHeight());
  // Four bytes for each pixel with no padding between rows, so pixel (x, y) starts at byte 4 * (y
  // * width + x). In a picture 10 pixels wide, (1, 2) starts at byte 84. The cast to size_t comes
  // before the multiplication so that the product is not formed in 32 bits.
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
  // PNG colour type 6 is truecolour with alpha, four samples for each pixel, which matches the
  // four values pushed below.
  spec.colorType = 6;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    // The picture holds B, G, R, A while PNG stores R, G, B, A, so offsets 0 and 2 change places.
    // Without the swap red and blue would be exchanged in the written file.
    spec.samples.insert(spec.samples.end(), {image.pixels[i + 2], image.pixels[i + 1], image.pixels[i], image.pixels[i + 3]});
  }
  const testsupport::Bytes png = testsupport::MakePng(spec);
  // The stream is a temporary, so it is flushed and closed at the end of this statement. Binary
  // mode keeps a 0x0A byte in the PNG data from being expanded to two bytes on Windows.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
}

// Pairs an exact comparison with rules computed from live state. Check compares the whole picture
// with its file, or rewrites the file when updating. The Expect helpers look at single pixels and
// never read the golden file, so they still test the drawing during an update run and catch a
// wrong picture that was regenerated by mistake.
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
    // The sizes have to agree before the loop, because the same x and y index both pictures.
    ASSERT_EQ(actual.width, expected.width) << name;
    ASSERT_EQ(actual.height, expected.height) << name;
    for (uint32_t y = 0; y < actual.height; ++y) {
      for (uint32_t x = 0; x < actual.width; ++x) {
        const uint8_t* a = actual.At(x, y);
        const uint8_t* e = expected.At(x, y);
        // Stops at the first differing pixel, so a shifted picture gives one message with a
        // position instead of thousands. Alpha is compared too.
        ASSERT_TRUE(a[0] == e[0] && a[1] == e[1] && a[2] == e[2] && a[3] == e[3])
            << name << ": first difference at (" << x << ", " << y << ")";
      }
    }
  }
  // Beside the golden picture, the rules it shows: the six sample status faces of the built-in
  // configuration (0, 6, 7, 9, 10, 12) in their normal frame, 20 pixels apart from x 28, y 3.
  void ExpectStatusFaces(CMemDIBSprite* picture, int top) {
    // The first number of each pair only labels the failure message; the second is the resource id
    // of the button strip.
    const int faces[][2] = {{0, 8804}, {6, 8812}, {7, 8809}, {9, 8813}, {10, 8814}, {12, 8816}};
    HMODULE module = GetBuiltinResourceTable();
    for (int i = 0; i < 6; ++i) {
      CxImageEx strip;
      ASSERT_TRUE(strip.LoadFromResource(module, FindResource(module, faces[i][1], "PNG"), kImageFormatPng));
      int mismatches = 0;
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
          // The strip counts rows from the bottom and PixelAt from the top, so row y of the screen
          // is row 19 - y of the 20-pixel-high strip. Columns 0 to 19 are the first of its four
          // frames, the normal one.
          const ImageColor e = strip.GetPixelColor(x, 19 - y, true);
          // Face i starts at x 28 + 20 * i, so the third one (i = 2) covers x 68 to 87. top moves
          // all faces down when the bar is not at the top of the picture.
          const defaultwindowtest::Pixel a = defaultwindowtest::PixelAt(picture, 28 + 20 * i + x, top + 3 + y);
          mismatches += a.b != e.blue || a.g != e.green || a.r != e.red;
        }
      }
      // Differences are counted over the whole face, so that a wrong face gives a single failure
      // with its number.
      EXPECT_EQ(mismatches, 0) << "face " << faces[i][0];
    }
  }
  // The sample composition and candidates where the windows were placed: segments in their
  // kind's colour, the caret column, labels in the highlight colour for the highlighted item and
  // the normal colour for the others. top is where the composed picture starts.
  void ExpectCompCandRules(CMemDIBSprite* picture, int top, bool united) {
    // The positions come from the engine and the cache as the last drawing left them, so this has
    // to run after the preview it checks and before another one is drawn.
    CDefaultCompCand* windows = engine->GetDefaultCompCand();
    ASSERT_NE(windows, nullptr);
    CDefaultComp* comp = windows->GetComp();
    RECT compRect{}, candRect{};
    ASSERT_TRUE(engine->GetCompRect(&compRect));
    ASSERT_TRUE(engine->GetCandRect(&candRect));
    // The picture starts at the outermost left and top edge of the windows it shows. With the
    // composition at left 100 and the candidates at left 105, ox is 100, compAt.x is 0 and
    // candAt.x is 5. In the united style the composition rect alone gives the origin.
    const int ox = united ? compRect.left : std::min(compRect.left, candRect.left);
    const int oy = united ? compRect.top : std::min(compRect.top, candRect.top);
    const POINT compAt{compRect.left - ox, top + compRect.top - oy};
    // In the united style the candidates follow directly below the composition, so their place
    // comes from its height and not from candRect.
    const POINT candAt = united ? POINT{compAt.x, compAt.y + comp->GetHeight()}
                                : POINT{candRect.left - ox, top + candRect.top - oy};
    ASSERT_FALSE(cache->compSegments.empty());
    for (const auto& segment : cache->compSegments) {
      const COLORREF colour = segment->kind == 1 ? 0x006f22 : 0x333333;
      const RECT& r = segment->rect;
      // A pixel inside the segment must have the text colour, and the pixel one row above its rect
      // must still be plain background, so text that starts too high fails as well.
      EXPECT_EQ(defaultwindowtest::PixelAt(picture, compAt.x + r.left + 2, compAt.y + r.top + 1).Colour(), colour);
      EXPECT_EQ(defaultwindowtest::PixelAt(picture, compAt.x + r.left + 2, compAt.y + r.top - 1).Colour(), 0xf3f3f3u);
    }
    EXPECT_EQ(defaultwindowtest::PixelAt(picture, compAt.x + comp->GetCaretX(), compAt.y + comp->GetCaretTop()).Colour(),
              0xb66d32u);
    ASSERT_FALSE(cache->candItems.empty());
    for (size_t i = 0; i < cache->candItems.size(); ++i) {
      const CandItem& item = *cache->candItems[i];
      // An item that was not laid out has no label rect to check.
      if (!item.laidOut) continue;
      const COLORREF colour = static_cast<int>(i) == cache->highlightIndex ? 0x974e19 : 0x333333;
      EXPECT_EQ(defaultwindowtest::PixelAt(picture, candAt.x + item.labelRect.left + 1, candAt.y + item.labelRect.top + 1)
                    .Colour(),
                colour)
          << "label " << i;
    }
  }
  // The export hands over the picture through the raw pointer and the caller has to free it, which
  // the returned unique_ptr does. It stays null if the export sets nothing.
  std::unique_ptr<CMemDIBSprite> SkinPreview(int count, BOOL withStatusBar) {
    CMemDIBSprite* picture = nullptr;
    int ok = 0;
    OndrixSknEng_GetSkinPreview(&picture, &ok, kWhite, count, withStatusBar);
    return std::unique_ptr<CMemDIBSprite>(picture);
  }
};

TEST_F(GoldenPreview, UnitedWholeSkin) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  const std::unique_ptr<CMemDIBSprite> picture = SkinPreview(9, 1);
  Check("united_skin", picture.get());
  ExpectStatusFaces(picture.get(), 0);
  ExpectCompCandRules(picture.get(), 26 + 1, true);  // below the 26-pixel bar and the gap row
}

TEST_F(GoldenPreview, DividedWholeSkinWithoutStatusBar) {
  OndrixSknEng_SetDisplayStyle(1, 0);
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  const std::unique_ptr<CMemDIBSprite> picture = SkinPreview(4, 0);
  Check("divided_skin", picture.get());
  ExpectCompCandRules(picture.get(), 0, false);
}

TEST_F(GoldenPreview, DividedCandidatesToTheRight) {
  // The first 1 selects the divided style; the second places the candidates to the right of the
  // composition, where 0 places them below.
  OndrixSknEng_SetDisplayStyle(1, 1);
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  CMemDIBSprite* composition = nullptr;
  CMemDIBSprite* candidates = nullptr;
  CMemDIBSprite* combined = nullptr;
  int ok = 0;
  ASSERT_EQ(OndrixSknEng_GetCompCandPreview(&composition, &candidates, &combined, &ok, 1, 1, 0xFFF0E0D0), 1);
  // Takes ownership of all three pictures at once; the raw pointers stay valid until the test
  // ends.
  std::unique_ptr<CMemDIBSprite> keep[] = {std::unique_ptr<CMemDIBSprite>(composition),
                                           std::unique_ptr<CMemDIBSprite>(candidates),
                                           std::unique_ptr<CMemDIBSprite>(combined)};
  Check("divided_right_compcand", combined);
  ExpectCompCandRules(combined, 0, false);
}

TEST_F(GoldenPreview, StatusBar) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  CMemDIBSprite* picture = nullptr;
  int ok = 0;
  // The background has alpha 0 here, unlike the opaque ones of the other tests. Check compares
  // alpha, so the transparency of the result is part of the golden picture.
  ASSERT_EQ(OndrixSknEng_GetStatusBarPreview(&picture, &ok, 1, 1, 0x00000000), 1);
  std::unique_ptr<CMemDIBSprite> keep(picture);
  Check("status", picture);
  ExpectStatusFaces(picture, 0);
}

}  // namespace
