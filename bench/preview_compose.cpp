// Composition of the preview pictures: the two divided windows into one picture (with and
// without overlap) and the trimmed whole-skin picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/PreviewCompose.h"
#include "graphics/MemDIBSprite.h"

namespace {

std::unique_ptr<CMemDIBSprite> Canvas(int w, int h, int margin) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  canvas->CreateCanvas(w, h);
  for (int y = margin; y < h - margin; ++y) {
    // Rows are stored bottom-up: with h = 60, y = 4 lands in stored row 55. The cast comes first
    // so that the whole product is computed as size_t.
    unsigned char* row = canvas->GetPixelBits() + static_cast<size_t>(h - 1 - y) * w * 4;
    // Four equal bytes need no channel order, and colour equal to alpha is also valid when
    // premultiplied.
    for (int x = margin; x < w - margin; ++x) std::memset(row + x * 4, 0xC0, 4);
  }
  return canvas;
}

void BM_ComposeDivided(benchmark::State& state) {
  const int overlap = static_cast<int>(state.range(0));
  auto comp = Canvas(400, 60, 4);
  auto cand = Canvas(400, 300, 4);
  const RECT compRect{100, 100, 500, 160};
  // The candidate rectangle moves up by the overlap and keeps its height of 300: 0 makes the
  // windows touch at y = 160, 8 gives 152 to 452 and shares eight rows with the composition. Both
  // rectangles must keep the sizes of their canvases.
  const RECT candRect{100, 160 - overlap, 500, 460 - overlap};
  for (auto _ : state) {
    auto composed = ComposeCompCand(comp.get(), compRect, cand.get(), candRect, false);
    benchmark::DoNotOptimize(composed->GetPixelBits());
  }
}
BENCHMARK(BM_ComposeDivided)->Arg(0)->Arg(8);

void BM_SkinPreview(benchmark::State& state) {
  auto status = Canvas(300, 40, 3);
  auto composed = Canvas(400, 360, 5);
  for (auto _ : state) {
    // The SIZE repeats the status canvas's dimensions; change both together.
    auto preview = BuildSkinPreview(status.get(), SIZE{300, 40}, composed.get(), 1, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(preview->GetPixelBits());
  }
}
BENCHMARK(BM_SkinPreview);

}  // namespace
