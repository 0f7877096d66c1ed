// Canvas blits and repairs at window sizes: the operations every preview runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"

namespace {

// A canvas with a mix of transparent, half-transparent and opaque pixels.
std::unique_ptr<CMemDIBSprite> Mixed(int w, int h) {
  // Pixels are set one at a time here, which is slow, so the benchmarks call this before their
  // timed loop.
  auto canvas = std::make_unique<CMemDIBSprite>();
  canvas->CreateCanvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF colour = RGB(static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(x ^ y));
      // Tiles of 16 x 16 pixels cycle diagonally through the three alphas: at y = 0, x = 0 gives
      // band 0 (alpha 0), x = 16 band 1 (128), x = 32 band 2 (255), and x = 48 starts again at 0.
      const int band = (x / 16 + y / 16) % 3;
      CMemDIBSprite::SetPixelRGBA(canvas.get(), x, y, &colour, band == 0 ? 0 : band == 1 ? 128 : 255);
    }
  }
  return canvas;
}

// The height follows from the width (1024 gives 256). The destination is not reset between
// iterations, so each call draws onto what the previous one left.
void BlitMode(benchmark::State& state, int mode, bool scaled) {
  const int w = static_cast<int>(state.range(0));
  const int h = w / 4;
  auto source = Mixed(w, h);
  auto destination = Mixed(w, h);
  // Scaled takes the top left quarter of the source, so the destination rectangle is twice as wide
  // and twice as high as the part read.
  const RECT s = scaled ? RECT{0, 0, w / 2, h / 2} : RECT{0, 0, w, h};
  for (auto _ : state) {
    CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), mode, RECT{0, 0, w, h}, s);
    benchmark::ClobberMemory();
  }
  // Items are destination pixels, scaled or not, so the rates compare across sizes and modes.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}

void BM_AlphaOver(benchmark::State& state) { BlitMode(state, 1, false); }

// Alpha over 1:1 at window sizes onto an opaque destination, as a window background is: it
// stays opaque however often it is drawn over, so every call does the same work.
void BM_AlphaOverOpaqueWindow(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  auto source = Mixed(w, h);
  auto destination = Mixed(w, h);
  // Mixed leaves alphas of 0 and 128, which have to go before the first timed call.
  CMemDIBSprite::SetOpaque(destination.get());
  for (auto _ : state) {
    CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, RECT{0, 0, w, h}, RECT{0, 0, w, h});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
void BM_AlphaOverScaled(benchmark::State& state) { BlitMode(state, 1, true); }
void BM_Copy(benchmark::State& state) { BlitMode(state, 2, false); }
void BM_CopyScaled(benchmark::State& state) { BlitMode(state, 2, true); }
void BM_Blend(benchmark::State& state) { BlitMode(state, 0, false); }

void BM_Flatten(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  auto master = Mixed(w, w / 4);
  CMemDIBSprite canvas;
  for (auto _ : state) {
    // Flattening changes the canvas in place, so each pass needs a fresh copy of the master; the
    // copy is kept out of the measured time.
    state.PauseTiming();
    CMemDIBSprite::CopyCanvas(master.get(), &canvas);
    state.ResumeTiming();
    CMemDIBSprite::AlphaBlendWithColor(&canvas, 0xFFFFFFFFu);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * (w / 4));
}

void BM_TransparentMargins(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  auto canvas = Mixed(w, w / 4);
  int l, t, r, b;
  for (auto _ : state) {
    CMemDIBSprite::GetTransparentMargins(canvas.get(), &l, &t, &r, &b);
    // Using the sum keeps all four results alive for the optimiser.
    benchmark::DoNotOptimize(l + t + r + b);
  }
}

void BM_DrawTextLine(benchmark::State& state) {
  // The backend is chosen before the font is created, so the font is made and used under the same
  // one.
  if (state.range(0)) {
    UseFreeTypeTextBackend();
  } else {
    UseTestTextBackend();
  }
  auto canvas = Mixed(400, 40);
  HFONT font = CreateFontEx(12, u"宋体", 0, 0);
  for (auto _ : state) {
    CMemDIBSprite::DrawTextW(canvas.get(), 4, 8, u"1.中文 2.字型 3.示范 4.Havrel 5.候选", font, RGB(0x18, 0x18, 0x74));
  }
  DeleteObject(font);
}

BENCHMARK(BM_AlphaOver)->Arg(256)->Arg(1024);
// Width and height are given separately here, whereas the single-argument benchmarks derive the
// height.
BENCHMARK(BM_AlphaOverOpaqueWindow)->Args({36, 26})->Args({420, 58})->Args({1920, 120});
BENCHMARK(BM_AlphaOverScaled)->Arg(256)->Arg(1024);
BENCHMARK(BM_Copy)->Arg(256)->Arg(1024);
BENCHMARK(BM_CopyScaled)->Arg(1024);
BENCHMARK(BM_Blend)->Arg(1024);
BENCHMARK(BM_Flatten)->Arg(1024);
BENCHMARK(BM_TransparentMargins)->Arg(1024);
BENCHMARK(BM_DrawTextLine)->Arg(0)->Arg(1);

}  // namespace
