// A canvas made again, at its own size (which keeps its pixel block) or another, is a new
// canvas: transparent black, no saved alpha plane, a context with nothing of the old one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"

namespace {

size_t Bytes(CMemDIBSprite* canvas) { return static_cast<size_t>(canvas->GetWidth()) * canvas->GetHeight() * 4; }

TEST(CanvasRemake, MadeAgainItIsANewCanvas) {
  UseTestTextBackend();
  HFONT font = CreateFontEx(12, u"宋体", 0, 0);
  std::mt19937 random(7);
  struct Case {
    const char* name;
    int w, h;    // first size
    int w2, h2;  // size made again
  };
  for (const Case c : {Case{"same size", 40, 20, 40, 20}, Case{"other size", 40, 20, 30, 24}}) {
    SCOPED_TRACE(c.name);
    CMemDIBSprite canvas;
    ASSERT_TRUE(canvas.CreateCanvas(c.w, c.h));
    unsigned char* p = canvas.GetPixelBits();
    for (size_t i = 0; i < Bytes(&canvas); ++i) p[i] = static_cast<unsigned char>(random() | 0x80);
    CMemDIBSprite::SaveAlphaPlane(&canvas);
    SetTextColor(canvas.GetCanvasDC(), RGB(10, 20, 30));
    SetBkMode(canvas.GetCanvasDC(), OPAQUE);
    SelectObject(canvas.GetCanvasDC(), font);

    ASSERT_TRUE(canvas.CreateCanvas(c.w2, c.h2));
    CMemDIBSprite fresh;
    ASSERT_TRUE(fresh.CreateCanvas(c.w2, c.h2));
    ASSERT_EQ(canvas.GetWidth(), c.w2);
    ASSERT_EQ(canvas.GetHeight(), c.h2);
    EXPECT_EQ(std::memcmp(canvas.GetPixelBits(), fresh.GetPixelBits(), Bytes(&fresh)), 0);
    EXPECT_EQ(GetTextColor(canvas.GetCanvasDC()), GetTextColor(fresh.GetCanvasDC()));
    EXPECT_EQ(GetBkMode(canvas.GetCanvasDC()), GetBkMode(fresh.GetCanvasDC()));
    // No alpha plane: restoring a quarter of it changes nothing.
    canvas.GetPixelBits()[3] = 0xFF;
    CMemDIBSprite::RestoreAlphaQuarter(&canvas);
    EXPECT_EQ(canvas.GetPixelBits()[3], 0xFF);
    canvas.GetPixelBits()[3] = 0;
    // Drawing on it gives what drawing on a new canvas gives.
    for (CMemDIBSprite* target : {&canvas, &fresh}) {
      CMemDIBSprite::DrawTextW(target, 2, 2, u"柯仑k", font, RGB(200, 100, 50));
    }
    EXPECT_EQ(std::memcmp(canvas.GetPixelBits(), fresh.GetPixelBits(), Bytes(&fresh)), 0);
  }
  DeleteObject(font);
}

}  // namespace
