// A host browsing a skin, run in a child process through the exports: the library attached and
// the built-in skin loaded and drawn first (the baseline), then the skin loaded and every preview
// asked for in every display style, forced and not, the style changed back and forth, and the
// host holding the latest picture of each kind. The child reports the peak of its resident set
// above the baseline, the time of each step and what the previews said.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/LibraryMain.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "platform/TextBackend.h"
#include "platform/WinString.h"
#include "tests/support/ImageFixtures.h"

namespace worstskin {

// The display styles a host shows in turn (and back to the first): united, divided below,
// divided right, united.
constexpr int kStyles[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
constexpr int kStyleCount = 4;
constexpr int kPreviewsPerStyle = 6;

struct BrowseRun {
  bool ran = false;
  int loaded = 0;           // the load export's answer
  int skinOkAll = 1;        // every preview said the skin was drawn
  int pictures = 0;         // pictures the previews gave
  int64_t peakGrowthBytes = 0;
  int64_t largestPicturePixels = 0;
  double loadSeconds = 0;
  double previewSeconds[kStyleCount][kPreviewsPerStyle] = {};
  // The peak resident set (above the baseline's resident set) after each preview.
  int64_t peakAfterBytes[kStyleCount][kPreviewsPerStyle] = {};
  int64_t baselineBytes = 0;
  double SlowestPreview() const {
    double worst = 0;
    for (const auto& style : previewSeconds) {
      for (double s : style) worst = s > worst ? s : worst;
    }
    return worst;
  }
};

using testsupport::StatusBytes;

class Browser {
 public:
  explicit Browser(BrowseRun* run) : run_(run) {}

  void Load(const std::u16string& path, int mode) {
    const auto start = Clock::now();
    run_->loaded = OndrixSknEng_LoadSkinFile(path.empty() ? nullptr : path.c_str(), mode, 0, 1);
    run_->loadSeconds = Since(start);
  }

  // Every preview of one style. The host keeps the latest picture of each kind (the whole skin,
  // the status bar, the composition and candidate triple), as a dialog showing them does: a
  // new picture of a kind replaces the one before only once it has been made.
  void Style(int index) {
    OndrixSknEng_SetDisplayStyle(kStyles[index][0], kStyles[index][1]);
    double* seconds = run_->previewSeconds[index];
    int step = 0;
    for (BOOL withStatus : {1, 0}) {
      Timed(&seconds[step++], [&] {
        CMemDIBSprite* picture = nullptr;
        int ok = 0;
        OndrixSknEng_GetSkinPreview(&picture, &ok, 0xFFFFFFFF, 9, withStatus);
        Keep(kSkin, {picture}, ok);
      });
    }
    for (BOOL force : {0, 1}) {
      Timed(&seconds[step++], [&] {
        CMemDIBSprite* picture = nullptr;
        int ok = 0;
        OndrixSknEng_GetStatusBarPreview(&picture, &ok, force, 1, 0xFFFFFFFF);
        Keep(kStatus, {picture}, ok);
      });
      Timed(&seconds[step++], [&] {
        CMemDIBSprite* pictures[3] = {};
        int ok = 0;
        OndrixSknEng_GetCompCandPreview(&pictures[0], &pictures[1], &pictures[2], &ok, force, 1, 0xFFFFFFFF);
        Keep(kCompCand, {pictures[0], pictures[1], pictures[2]}, ok);
      });
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  static double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  template <class Fn>
  void Timed(double* seconds, Fn fn) {
    const auto start = Clock::now();
    fn();
    *seconds = Since(start);
    const size_t step = static_cast<size_t>(seconds - &run_->previewSeconds[0][0]);
    (&run_->peakAfterBytes[0][0])[step] = StatusBytes("VmHWM:") - run_->baselineBytes;
  }
  enum Kind { kSkin, kStatus, kCompCand, kKinds };
  void Keep(Kind kind, std::initializer_list<CMemDIBSprite*> pictures, int ok) {
    if (!ok) run_->skinOkAll = 0;
    std::vector<std::unique_ptr<CMemDIBSprite>> kept;
    for (CMemDIBSprite* picture : pictures) {
      if (picture == nullptr) continue;
      ++run_->pictures;
      const int64_t pixels = int64_t{picture->GetWidth()} * picture->GetHeight();
      if (pixels > run_->largestPicturePixels) run_->largestPicturePixels = pixels;
      kept.emplace_back(picture);
    }
    held_[kind] = std::move(kept);
  }

  BrowseRun* run_;
  std::vector<std::unique_ptr<CMemDIBSprite>> held_[kKinds];
};

// The child's address space may grow this much beyond what it starts with: a skin that would
// take more fails its allocations instead of taking the machine.
constexpr int64_t kAddressHeadroom = int64_t{3} << 30;

// Browses the skin at path (empty: only the built-in skin) in a child process. testText selects
// the deterministic text backend, else the real one.
inline BrowseRun BrowseInChild(const std::string& path, int mode, bool testText) {
  // The child's report, in a page both processes see.
  void* page = mmap(nullptr, sizeof(BrowseRun), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return {};
  BrowseRun* shared = new (page) BrowseRun();
  const testsupport::ChildRun child = testsupport::RunInChild([&] {
    const int64_t start = StatusBytes("VmSize:");
    const rlimit limit{static_cast<rlim_t>(start + kAddressHeadroom), static_cast<rlim_t>(start + kAddressHeadroom)};
    setrlimit(RLIMIT_AS, &limit);
    if (testText) UseTestTextBackend();
    DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
    {
      // The baseline: the built-in skin loaded and drawn in every style.
      BrowseRun baseline;
      Browser builtIn(&baseline);
      builtIn.Load(u"", 0);
      for (int i = 0; i < kStyleCount; ++i) builtIn.Style(i);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusBytes("VmRSS:");
    shared->baselineBytes = before;
    {
      Browser browser(shared);
      browser.Load(path.empty() ? std::u16string() : Utf8ToUtf16(path), mode);
      for (int i = 0; i < kStyleCount; ++i) browser.Style(i);
    }
    shared->peakGrowthBytes = StatusBytes("VmHWM:") - before;
    shared->ran = before >= 0;
    return 0;
  });
  BrowseRun run = *shared;
  munmap(page, sizeof(BrowseRun));
  if (!child.ran) run.ran = false;
  return run;
}

}  // namespace worstskin
