// The library side by side with cairo and pango drawing the same window, in one run.
//
// Each comparison has a library side and a reference side; both run in alternating batches
// (the order swapped every round) and the medians of the rounds are printed with the ratio
// library time / reference time: below 1 the library is faster. Nothing is asserted; the
// figures are read.
//
//   build/bench/bench_panel_compare [--rounds N] [--filter TEXT] [--processes N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "platform/Gdi.h"

namespace {

// One side of a comparison.
struct Side {
  std::function<void()> run;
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

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  panel::g_blockAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new[](std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

namespace {

// Seconds per call over a batch of calls.
double TimeBatch(const Side& side, int calls) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) side.run();
  return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

// Calls per batch so that a batch of the slower side lasts about five milliseconds.
int CallsPerBatch(const Comparison& c) {
  const double each = std::max(TimeBatch(c.library, 3), TimeBatch(c.reference, 3));
  return std::clamp(static_cast<int>(0.005 / std::max(each, 1e-9)), 1, 100000);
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
  const double lib = Median(library);
  const double ref = Median(reference);
  std::printf("%-6s %-52s library %9.2f us  cairo+pango %9.2f us  library/reference %5.2f\n", c.section.c_str(),
              c.name.c_str(), lib * 1e6, ref * 1e6, lib / ref);
  std::fflush(stdout);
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
    } else if (arg == "--processes" && i + 1 < argc) {
      processes = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--filter" && i + 1 < argc) {
      filter = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--filter TEXT] [--processes N]\n", argv[0]);
      return 2;
    }
  }
  if (processes > 0) panel::PrintFreshProcessFigures(argv[0], processes);
  std::vector<Comparison> comparisons;
  panel::PanelSection(&comparisons);
  for (const Comparison& c : comparisons) {
    if (filter.empty() || (c.section + " " + c.name).find(filter) != std::string::npos) Run(c, rounds);
  }
  // pango's font map outlives the library's fontconfig use: leave without tearing either down.
  std::fflush(stdout);
  _exit(0);
}
