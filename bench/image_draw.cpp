// Image blits on canvases as previews use them: one-to-one parts with an alpha plane, scaled
// parts, smoothed parts, and nine-grids stretched and tiled.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"

namespace {

// A 24-bit picture with an alpha plane: a third transparent, a third opaque, a third between.
std::unique_ptr<CxImageEx> MakeImage(int width, int height) {
  auto image = std::make_unique<CxImageEx>();
  image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageFormatPng);
  image->CreateAlpha();
  BYTE* alpha = image->GetAlpha();
  for (int y = 0; y < height; ++y) {
    BYTE* row = image->GetRow(static_cast<DWORD>(y));
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(x * 7);
      row[3 * x + 1] = static_cast<BYTE>(y * 5);
      row[3 * x + 2] = static_cast<BYTE>(x + y);
      const int band = (x / 8 + y / 8) % 3;
      alpha[y * width + x] = band == 0 ? 0 : band == 1 ? 255 : static_cast<BYTE>(64 + x % 128);
    }
  }
  return image;
}

struct Scene {
  std::unique_ptr<CxImageEx> image;
  CMemDIBSprite canvas;
  Scene(int iw, int ih, int cw, int ch) : image(MakeImage(iw, ih)) {
    canvas.CreateCanvas(cw, ch);
    CMemDIBSprite::ClearCanvas(&canvas, 0x80402010);
  }
};

// The whole of an iw x ih image drawn as a part into a cw x ch canvas.
void DrawPart(benchmark::State& state, int iw, int ih, int cw, int ch, BOOL smooth) {
  Scene s(iw, ih, cw, ch);
  for (auto _ : state) {
    s.image->DrawPartEx32(RECT{0, 0, iw, ih}, s.canvas.GetCanvasDC(), s.canvas.GetCanvasBitmap(), RECT{0, 0, cw, ch},
                          smooth, FALSE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cw * ch);
}

void BM_PartOneToOne(benchmark::State& state) { DrawPart(state, 256, 256, 256, 256, FALSE); }
BENCHMARK(BM_PartOneToOne);
void BM_PartScaledNearest(benchmark::State& state) { DrawPart(state, 128, 128, 256, 256, FALSE); }
BENCHMARK(BM_PartScaledNearest);
void BM_PartScaledBicubic(benchmark::State& state) { DrawPart(state, 64, 64, 128, 128, TRUE); }
BENCHMARK(BM_PartScaledBicubic);

void BM_WholeImageOpaque(benchmark::State& state) {
  Scene s(256, 256, 256, 256);
  s.image->DeleteAlpha();
  for (auto _ : state) {
    s.image->DrawEx32(s.canvas.GetCanvasDC(), s.canvas.GetCanvasBitmap(), 0, 0, 256, 256, FALSE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_WholeImageOpaque);

void BM_NineGrid(benchmark::State& state) {
  Scene s(30, 30, 400, 60);
  const RECT source{0, 0, 30, 30};
  const StretchSettings stretch{static_cast<int>(state.range(0)), 10, 10, 10, 10};
  for (auto _ : state) {
    CMemDIBSprite::DrawAlpah(&s.canvas, s.image.get(), 0, 0, 400, 60, &source, &stretch, FALSE, FALSE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 400 * 60);
}
BENCHMARK(BM_NineGrid)->Arg(STRETCH_MODE_STRETCH)->Arg(STRETCH_MODE_TILE);

// A window background as skins give it: a 36 x 26 picture with an alpha plane stretched smoothed
// as a nine-grid (8-pixel margins) into a cleared canvas of the window's size.
void BM_NineGridSmoothed(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene s(36, 26, w, h);
  const RECT source{0, 0, 36, 26};
  const StretchSettings stretch{STRETCH_MODE_STRETCH, 8, 8, 8, 8};
  for (auto _ : state) {
    CMemDIBSprite::ClearCanvas(&s.canvas, 0);
    CMemDIBSprite::DrawAlpah(&s.canvas, s.image.get(), 0, 0, w, h, &source, &stretch, TRUE, FALSE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_NineGridSmoothed)->Args({420, 58})->Args({1920, 120});

// A smoothed whole picture (bilinear) enlarged and reduced in one direction.
void BM_WholeImageSmoothed(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene s(64, 64, w, h);
  for (auto _ : state) {
    s.image->DrawEx32(s.canvas.GetCanvasDC(), s.canvas.GetCanvasBitmap(), 0, 0, w, h, TRUE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_WholeImageSmoothed)->Args({400, 100})->Args({48, 200});

}  // namespace
