// The library side by side with reference drawing libraries on the same pixels, in one run.
//
// Each comparison has a library side and a reference side; both run in alternating batches
// (the order swapped every round) and the medians of the rounds are printed with the ratio
// reference time / library time: at 1 both are equally fast, above 1 the library is faster.
// Nothing is asserted; the figures are read.
//
//   build/bench/bench_reference_compare [--rounds N] [--filter TEXT] [--processes N]
//
// Sections: "pixman" (blits, flatten and nine-grids against pixman composites) and "panel" (the
// united window through the exports against cairo and pango, bench/panel_reference.h, after the
// figures of fresh processes, timed in N child processes). A section is a function adding
// comparisons to the list; main runs every section's comparisons.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"

namespace {

// One side of a comparison: prepare (not timed) runs before every timed call when given.
struct Side {
  std::function<void()> run;
  std::function<void()> prepare;
};

struct Comparison {
  std::string section;
  std::string name;
  Side library;
  Side reference;
};

using Clock = std::chrono::steady_clock;

}  // namespace

#include "bench/panel_reference.h"

// Canvases: the graphics layer's bitmap sections, wrapped at link time.
extern "C" HBITMAP __real__Z16CreateDIBSectionP5GdiDCPK10BITMAPINFOjPPvS4_j(HDC, const BITMAPINFO*, UINT, void**,
                                                                              void*, DWORD);
extern "C" HBITMAP __wrap__Z16CreateDIBSectionP5GdiDCPK10BITMAPINFOjPPvS4_j(HDC dc, const BITMAPINFO* info,
                                                                              UINT usage, void** bits,
                                                                              void* section, DWORD offset) {
  panel::g_canvasAllocations.fetch_add(1, std::memory_order_relaxed);
  return __real__Z16CreateDIBSectionP5GdiDCPK10BITMAPINFOjPPvS4_j(dc, info, usage, bits, section, offset);
}
extern "C" HBITMAP __real__Z27CreateDIBSectionToOverwriteP5GdiDCPK10BITMAPINFOjPPv(HDC, const BITMAPINFO*, UINT,
                                                                                 void**);
extern "C" HBITMAP __wrap__Z27CreateDIBSectionToOverwriteP5GdiDCPK10BITMAPINFOjPPv(HDC dc, const BITMAPINFO* info,
                                                                                 UINT usage, void** bits) {
  panel::g_canvasAllocations.fetch_add(1, std::memory_order_relaxed);
  return __real__Z27CreateDIBSectionToOverwriteP5GdiDCPK10BITMAPINFOjPPv(dc, info, usage, bits);
}

// Scratch blocks: the drawing layer's operator new[] (nothrow).
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  panel::g_blockAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Seconds per call over a batch of calls.
double TimeBatch(const Side& side, int calls) {
  if (!side.prepare) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) side.run();
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
  }
  double total = 0;
  for (int i = 0; i < calls; ++i) {
    side.prepare();
    const auto start = Clock::now();
    side.run();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  return total / calls;
}

// Calls per batch so that a batch of the slower side lasts about two milliseconds.
int CallsPerBatch(const Comparison& c) {
  const double each = std::max(TimeBatch(c.library, 3), TimeBatch(c.reference, 3));
  return std::clamp(static_cast<int>(0.002 / std::max(each, 1e-9)), 1, 100000);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Run(const Comparison& c, int rounds) {
  const int calls = CallsPerBatch(c);
  std::vector<double> library, reference;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      library.push_back(TimeBatch(c.library, calls));
      reference.push_back(TimeBatch(c.reference, calls));
    } else {
      reference.push_back(TimeBatch(c.reference, calls));
      library.push_back(TimeBatch(c.library, calls));
    }
  }
  const double l = Median(library), ref = Median(reference);
  std::printf("%-8s %-44s library %10.2f us  reference %10.2f us  ratio %5.2f\n", c.section.c_str(), c.name.c_str(),
              l * 1e6, ref * 1e6, ref / l);
  std::fflush(stdout);
}

// ---- pixman ----

// Straight-alpha pixels of a picture with the alpha bands windows have: transparent, opaque and
// partly transparent runs of 16 pixels.
uint32_t MixedPixel(int x, int y) {
  const int band = (x / 16 + y / 16) % 3;
  const uint32_t a = band == 0 ? 0u : band == 1 ? 255u : static_cast<uint32_t>(64 + (x * 3 + y) % 160);
  return (a << 24) | (static_cast<uint32_t>(x ^ y) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8 |
         (static_cast<uint32_t>(x * 7) & 0xFF);
}

uint32_t Premultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | m((p >> 16) & 0xFF) << 16 | m((p >> 8) & 0xFF) << 8 | m(p & 0xFF);
}

// A canvas and a pixman image of the same pixels (the pixman one premultiplied).
struct PixelPair {
  std::unique_ptr<CMemDIBSprite> canvas = std::make_unique<CMemDIBSprite>();
  std::vector<uint32_t> bits;
  pixman_image_t* image = nullptr;
  int width = 0, height = 0;

  PixelPair(int w, int h, const std::function<uint32_t(int, int)>& pixel) : bits(static_cast<size_t>(w) * h), width(w), height(h) {
    canvas->CreateCanvas(w, h);
    uint8_t* rows = canvas->GetPixelBits();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = pixel(x, y);
        std::memcpy(rows + (static_cast<size_t>(h - 1 - y) * w + x) * 4, &p, 4);
        bits[static_cast<size_t>(y) * w + x] = Premultiplied(p);
      }
    }
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
  }
  ~PixelPair() { pixman_image_unref(image); }
  PixelPair(const PixelPair&) = delete;
  PixelPair& operator=(const PixelPair&) = delete;

  // The canvas's pixels copied back into both (after a side changed them).
  void Restore(const PixelPair& from) {
    std::memcpy(canvas->GetPixelBits(), from.canvas->GetPixelBits(), bits.size() * 4);
    bits = from.bits;
  }
};

void AddAlphaOver(std::vector<Comparison>* out, int w, int h) {
  auto source = std::make_shared<PixelPair>(w, h, MixedPixel);
  // An opaque destination, as a window's background is: it stays opaque however often it is
  // drawn over, so every batch does the same work.
  auto destination = std::make_shared<PixelPair>(w, h, [](int x, int y) { return 0xFF000000u | MixedPixel(x, y); });
  Comparison c{"pixman", "alpha over 1:1 " + std::to_string(w) + "x" + std::to_string(h) + " vs OVER", {}, {}};
  c.library.run = [=] {
    CMemDIBSprite::AlphaBlendStretch(destination->canvas.get(), source->canvas.get(), 1, RECT{0, 0, w, h},
                                     RECT{0, 0, w, h});
  };
  c.reference.run = [=] {
    pixman_image_composite32(PIXMAN_OP_OVER, source->image, nullptr, destination->image, 0, 0, 0, 0, 0, 0, w, h);
  };
  out->push_back(std::move(c));
}

void AddFlatten(std::vector<Comparison>* out, int w, int h) {
  auto master = std::make_shared<PixelPair>(w, h, MixedPixel);
  auto work = std::make_shared<PixelPair>(w, h, MixedPixel);
  pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* solid = pixman_image_create_solid_fill(&white);
  auto background = std::shared_ptr<pixman_image_t>(solid, pixman_image_unref);
  Comparison c{"pixman", "flatten " + std::to_string(w) + "x" + std::to_string(h) + " vs OVER_REVERSE solid", {}, {}};
  // The flatten works in place, so both sides start every call from the same pixels.
  c.library.prepare = c.reference.prepare = [=] { work->Restore(*master); };
  c.library.run = [=] { CMemDIBSprite::AlphaBlendWithColor(work->canvas.get(), 0xFFFFFFFFu); };
  c.reference.run = [=] {
    pixman_image_composite32(PIXMAN_OP_OVER_REVERSE, background.get(), nullptr, work->image, 0, 0, 0, 0, 0, 0, w, h);
  };
  out->push_back(std::move(c));
}

// A 36 x 26 rounded window background with an anti-aliased rim, as skins draw them.
uint32_t RoundedPixel(int x, int y) {
  const double cx = std::clamp(x + 0.5, 6.0, 30.0), cy = std::clamp(y + 0.5, 6.0, 20.0);
  const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
  const double coverage = std::clamp(6.0 - distance, 0.0, 1.0);
  const uint32_t a = static_cast<uint32_t>(coverage * 255 + 0.5);
  const uint32_t rim = distance > 4.5 ? 0x2E8A8Fu : 0xF8FAFAu;
  return (a << 24) | rim;
}

struct NineGridScene {
  std::unique_ptr<CxImageEx> image = std::make_unique<CxImageEx>();
  PixelPair source{36, 26, RoundedPixel};
  CMemDIBSprite canvas;
  std::vector<uint32_t> bits;
  pixman_image_t* target = nullptr;
  int width, height;

  NineGridScene(int w, int h) : bits(static_cast<size_t>(w) * h), width(w), height(h) {
    image->Create(36, 26, 24, kImageFormatPng);
    image->CreateAlpha();
    for (int y = 0; y < 26; ++y) {
      for (int x = 0; x < 36; ++x) {
        const uint32_t p = RoundedPixel(x, y);
        image->SetPixelColor(x, 25 - y, ImageColor{BYTE(p), BYTE(p >> 8), BYTE(p >> 16), BYTE(p >> 24)}, true);
      }
    }
    canvas.CreateCanvas(w, h);
    target = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
  }
  ~NineGridScene() { pixman_image_unref(target); }
  NineGridScene(const NineGridScene&) = delete;
  NineGridScene& operator=(const NineGridScene&) = delete;

  // The nine parts as pixman draws them: each source part scaled into its destination part.
  void PixmanNineGrid(pixman_filter_t filter) {
    constexpr int m = 8;
    const int sx[4] = {0, m, 36 - m, 36}, sy[4] = {0, m, 26 - m, 26};
    const int dx[4] = {0, m, width - m, width}, dy[4] = {0, m, height - m, height};
    pixman_image_set_filter(source.image, filter, nullptr, 0);
    for (int col = 0; col < 3; ++col) {
      for (int row = 0; row < 3; ++row) {
        const double scaleX = double(sx[col + 1] - sx[col]) / (dx[col + 1] - dx[col]);
        const double scaleY = double(sy[row + 1] - sy[row]) / (dy[row + 1] - dy[row]);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(scaleX);
        t.matrix[0][2] = pixman_double_to_fixed(sx[col] - dx[col] * scaleX);
        t.matrix[1][1] = pixman_double_to_fixed(scaleY);
        t.matrix[1][2] = pixman_double_to_fixed(sy[row] - dy[row] * scaleY);
        pixman_image_set_transform(source.image, &t);
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, target, dx[col], dy[row], 0, 0, dx[col],
                                 dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
      }
    }
    pixman_image_set_transform(source.image, nullptr);
  }
};

void AddNineGrid(std::vector<Comparison>* out, int w, int h, bool smooth) {
  auto scene = std::make_shared<NineGridScene>(w, h);
  const std::string how = smooth ? "smoothed vs bilinear" : "nearest vs nearest";
  Comparison c{"pixman", "nine-grid 36x26 -> " + std::to_string(w) + "x" + std::to_string(h) + " " + how, {}, {}};
  // Both draw into a cleared picture, as a window's background is drawn.
  c.library.prepare = [=] { CMemDIBSprite::ClearCanvas(&scene->canvas, 0); };
  c.reference.prepare = [=] { std::fill(scene->bits.begin(), scene->bits.end(), 0u); };
  const RECT source{0, 0, 36, 26};
  const StretchSettings stretch{STRETCH_MODE_STRETCH, 8, 8, 8, 8};
  c.library.run = [=] {
    CMemDIBSprite::DrawAlpah(&scene->canvas, scene->image.get(), 0, 0, w, h, &source, &stretch, smooth ? TRUE : FALSE,
                             FALSE);
  };
  c.reference.run = [=] { scene->PixmanNineGrid(smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST); };
  out->push_back(std::move(c));
}

void PixmanSection(std::vector<Comparison>* out) {
  for (const auto& [w, h] : {std::pair{36, 26}, std::pair{420, 58}, std::pair{1920, 120}}) AddAlphaOver(out, w, h);
  for (const auto& [w, h] : {std::pair{420, 58}, std::pair{1920, 120}}) AddFlatten(out, w, h);
  for (const bool smooth : {false, true}) {
    for (const auto& [w, h] : {std::pair{420, 58}, std::pair{1920, 120}}) AddNineGrid(out, w, h, smooth);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--load-child") return panel::LoadChild(argv[2], argv[3]);
  int rounds = 15;
  int processes = 11;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--filter" && i + 1 < argc) {
      filter = argv[++i];
    } else if (arg == "--processes" && i + 1 < argc) {
      processes = std::max(0, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--filter TEXT] [--processes N]\n", argv[0]);
      return 2;
    }
  }
  if (processes > 0 && filter.rfind("pixman", 0) != 0) {
    panel::PrintFreshProcessFigures(argv[0], processes);
  }
  std::vector<Comparison> comparisons;
  PixmanSection(&comparisons);
  if (filter.rfind("pixman", 0) != 0) panel::PanelSection(&comparisons);
  for (const Comparison& c : comparisons) {
    if (filter.empty() || (c.section + " " + c.name).find(filter) != std::string::npos) Run(c, rounds);
  }
  panel::RemoveWrittenSkin();
  // pango's font map outlives the library's fontconfig use: leave without tearing either down.
  std::fflush(stdout);
  _exit(0);
}
