// Real text on canvases: a sample of Chinese and Latin lines at 9, 12 and 16 points (and bold) is drawn with
// the FreeType backend and written to text_sample.png in the test's temporary folder, to look at.
#include <gtest/gtest.h>

#include <png.h>

#include <memory>
#include <string>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"
#include "tests/graphics/CanvasTestPixels.h"

namespace {

// Bottom-up BGRA rows, as canvases store them.
bool WritePng(const std::string& path, CMemDIBSprite* canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas->GetWidth());
  image.height = static_cast<png_uint_32>(canvas->GetHeight());
  image.format = PNG_FORMAT_BGRA;
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  return png_image_write_to_file(&image, path.c_str(), 0, canvas->GetBits(), stride, nullptr) != 0;
}

class RealText : public ::testing::Test {
 protected:
  void SetUp() override { UseFreeTypeTextBackend(); }
  void TearDown() override { UseTestTextBackend(); }
};

TEST_F(RealText, SampleLinesAtThreeSizes) {
  struct Line {
    int points;
    BOOL bold;
  };
  const Line lines[] = {{9, 0}, {12, 0}, {12, 1}, {16, 0}, {16, 1}};
  const char16_t* faces[] = {u"宋体", u"Arial"};
  const char16_t* text = u"Havrel中文字型示范 ABCabc+-=123*~ 候选窗口";
  CMemDIBSprite canvas;
  ASSERT_TRUE(canvas.CreateCanvas(1200, 300));
  // Left half: over an opaque white background. Right half: on a transparent canvas, then
  // flattened over white, to show the alpha repair.
  CMemDIBSprite::ClearCanvas(&canvas, 0xFFFFFFFFu);
  CMemDIBSprite transparent;
  ASSERT_TRUE(transparent.CreateCanvas(600, 300));
  int y = 4;
  for (const char16_t* face : faces) {
    for (const Line& line : lines) {
      const int size = line.points;
      HFONT font = CreateFontEx(size, face, 0, line.bold);
      SIZE extent{};
      CMemDIBSprite::GetStrSize(canvas.GetCanvasDC(), &extent, text, font);
      EXPECT_GT(extent.cx, 0);
      CMemDIBSprite::DrawTextW(&canvas, 4, y, text, font, RGB(0, 0, 0));
      CMemDIBSprite::DrawTextW(&transparent, 4, y, text, font, RGB(0x18, 0x18, 0x74));
      // Solid text pixels became opaque.
      int solid = 0;
      for (int row = y; row < y + extent.cy; ++row) {
        for (int x = 4; x < 4 + extent.cx && x < 600; ++x) solid += At(&transparent, x, row)[3] == 255 ? 1 : 0;
      }
      EXPECT_GT(solid, 0) << size;
      y += extent.cy + 4;
      DeleteObject(font);
    }
  }
  CMemDIBSprite::AlphaBlendWithColor(&transparent, 0xFFFFFFFFu);
  CMemDIBSprite::AlphaBlendStretch(&canvas, &transparent, 2, RECT{600, 0, 1200, 300}, RECT{0, 0, 600, 300});
  const std::string path = ::testing::TempDir() + "text_sample.png";
  ASSERT_TRUE(WritePng(path, &canvas));
  std::printf("sample written to %s\n", path.c_str());
  // The lines three times enlarged, opaque and repaired side by side.
  CMemDIBSprite zoom;
  ASSERT_TRUE(zoom.CreateCanvas(1200, 900));
  CMemDIBSprite::AlphaBlendStretch(&zoom, &canvas, 2, RECT{0, 0, 600, 900}, RECT{0, 0, 200, 300});
  CMemDIBSprite::AlphaBlendStretch(&zoom, &canvas, 2, RECT{600, 0, 1200, 900}, RECT{600, 0, 800, 300});
  ASSERT_TRUE(WritePng(::testing::TempDir() + "text_sample_zoom.png", &zoom));
}

}  // namespace
