// Candidate texts drawn on a canvas with their alpha repair, at the large skin's size (32 pixels,
// the Song face): in one walk (DrawTextW), and in the two steps it stands for (the box of ink, a
// copy of it, the drawing, the repair against the copy). Both sides run in one process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"

namespace {

const WCHAR* const kCandidates[] = {u"1.输入法", u"2.皮肤",   u"3.候选词", u"4.拼音",  u"5.中文字型",
                                    u"6.示范",   u"7.Havrel", u"8.窗口",   u"9.状态栏"};

struct Scene {
  Scene() {
    UseFreeTypeTextBackend();
    canvas.CreateCanvas(744, 122);
    for (int y = 0; y < 122; ++y) {
      for (int x = 0; x < 744; ++x) {
        const COLORREF colour = RGB(static_cast<BYTE>(200 + x % 40), static_cast<BYTE>(220 - y), 240);
        CMemDIBSprite::SetPixelRGBA(&canvas, x, y, &colour, static_cast<BYTE>(x % 7 == 0 ? 128 : 255));
      }
    }
    pristine.assign(canvas.GetPixelBits(), canvas.GetPixelBits() + 744 * 122 * 4);
    font = CreateFontEx(24, u"宋体", 0, FALSE);  // 32 pixels at 96 dpi
  }
  ~Scene() { DeleteObject(font); }
  void Reset() { std::copy(pristine.begin(), pristine.end(), canvas.GetPixelBits()); }

  CMemDIBSprite canvas;
  std::vector<unsigned char> pristine;
  HFONT font = nullptr;
};

// What DrawTextW did before it drew in one walk, from the same public pieces.
void DrawInTwoSteps(CMemDIBSprite* canvas, int x, int y, const WCHAR* text, HFONT font, COLORREF colour) {
  HDC dc = canvas->GetCanvasDC();
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextColor(dc, colour);
  SIZE extent{};
  CMemDIBSprite::GetStrSize(dc, &extent, text, font);
  const int w = canvas->GetWidth();
  const int h = canvas->GetHeight();
  RECT box{x, y, std::min(x + extent.cx, w), std::min(y + extent.cy, h)};
  const RECT wide{std::max(box.left - 3, 0), std::max(box.top - 3, 0), std::min(box.right + 3, w),
                  std::min(box.bottom + 3, h)};
  const RECT ink = GdiTextInkRect(dc, text, -1, box, DT_NOPREFIX | DT_NOCLIP);
  const RECT area{std::max(wide.left, ink.left), std::max(wide.top, ink.top), std::min(wide.right, ink.right),
                  std::min(wide.bottom, ink.bottom)};
  std::vector<unsigned char> copy;
  const unsigned char* bits = canvas->GetPixelBits();
  for (int row = area.bottom - 1; row >= area.top; --row) {
    const unsigned char* start = bits + (static_cast<size_t>(h - 1 - row) * w + area.left) * 4;
    copy.insert(copy.end(), start, start + static_cast<size_t>(std::max(area.right - area.left, 0)) * 4);
  }
  GdiDrawText(dc, text, -1, &box, DT_NOPREFIX | DT_NOCLIP);
  if (!copy.empty()) {
    CMemDIBSprite::SetTextBkCanvasAlpha(copy.data(), canvas, static_cast<int>(copy.size() / 4), colour, FALSE, area);
  }
  SelectObject(dc, previous);
}

template <bool kOneWalk>
void BM_Candidates(benchmark::State& state) {
  static Scene scene;
  for (auto _ : state) {
    scene.Reset();
    int x = 4;
    for (const WCHAR* text : kCandidates) {
      if (kOneWalk) {
        CMemDIBSprite::DrawTextW(&scene.canvas, x, 40, text, scene.font, RGB(30, 60, 200));
      } else {
        DrawInTwoSteps(&scene.canvas, x, 40, text, scene.font, RGB(30, 60, 200));
      }
      x += 80;
    }
    benchmark::ClobberMemory();
  }
}

void BM_CandidatesOneWalk(benchmark::State& state) { BM_Candidates<true>(state); }
void BM_CandidatesTwoSteps(benchmark::State& state) { BM_Candidates<false>(state); }
BENCHMARK(BM_CandidatesTwoSteps);
BENCHMARK(BM_CandidatesOneWalk);
BENCHMARK(BM_CandidatesTwoSteps);
BENCHMARK(BM_CandidatesOneWalk);

}  // namespace
