// The costliest skins the limits let through, browsed by a host through the exports in a child
// process: the memory they take above the built-in skin's, measured by the child's peak resident
// set.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "controls/ZvDialogEx.h"
#include "tests/engine/WorstSkinRun.h"
#include "tests/support/WorstSkin.h"

namespace {

using testsupport::WorstPictures;
using testsupport::WorstSkinSpec;
using testsupport::WorstWindows;
using worstskin::BrowseRun;

constexpr int64_t kMiB = 1 << 20;

struct Variant {
  const char* name;
  WorstSkinSpec spec;
  bool package = true;  // also as a package (copies of large pictures would pass its length limit)
};

const Variant kVariants[] = {
    {"two largest pictures as backgrounds", {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest}},
    {"every format as backgrounds", {WorstWindows::kBackgrounds, WorstPictures::kEveryFormat}},
    {"status bar takes all, two largest", {WorstWindows::kStatusTakesAll, WorstPictures::kTwoLargest}},
    {"100 image boxes a window, two largest", {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest, 100}},
    {"100 image boxes a window, every format", {WorstWindows::kBackgrounds, WorstPictures::kEveryFormat, 100}},
    {"tiled background of a small picture", {WorstWindows::kBackgrounds, WorstPictures::kSmall, 0, false, 1}},
    {"1 image box a window, small, tiled", {WorstWindows::kBackgrounds, WorstPictures::kSmall, 1, false, 1}},
    {"250 image boxes a window, small, stretched", {WorstWindows::kBackgrounds, WorstPictures::kSmall, 250}},
    {"250 image boxes a window, small, tiled",
     {WorstWindows::kBackgrounds, WorstPictures::kSmall, 250, false, 1}},
    {"250 image boxes a window, two largest", {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest, 250}},
    {"250 image boxes a window, every format", {WorstWindows::kBackgrounds, WorstPictures::kEveryFormat, 250}},
    {"shared area, two largest", {WorstWindows::kShared, WorstPictures::kTwoLargest}},
    {"shared area, 250 image boxes a window, two largest", {WorstWindows::kShared, WorstPictures::kTwoLargest, 250}},
    {"shared area, 250 image boxes a window, every format",
     {WorstWindows::kShared, WorstPictures::kEveryFormat, 250}},
    {"shared area, 1200 picture frames, two largest",
     {WorstWindows::kShared, WorstPictures::kTwoLargest, 0, false, 0, 1200}},
    {"shared area, 250 image boxes a window, own copies of two largest",
     {WorstWindows::kShared, WorstPictures::kTwoLargest, 250, true}, false},
    {"100 image boxes a window, own copies of two largest",
     {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest, 100, true}, false},
    {"1200 picture frames, two largest",
     {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest, 0, false, 0, 1200}},
    {"1200 picture frames, every format",
     {WorstWindows::kBackgrounds, WorstPictures::kEveryFormat, 0, false, 0, 1200}},
    {"1500 status buttons, two largest",
     {WorstWindows::kBackgrounds, WorstPictures::kTwoLargest, 0, false, 0, 0, 1500}},
};

std::string TempRoot() {
  return (std::filesystem::temp_directory_path() / ("skneng_worst_" + std::to_string(::getpid()))).string();
}

void PrintRun(const char* what, const BrowseRun& run) {
  std::printf("%-58s ran %d loaded %d skinOk %d pictures %2d largest %9lld px  peak %7.1f MB  load %6.3f s  "
              "slowest preview %6.3f s\n",
              what, run.ran, run.loaded, run.skinOkAll, run.pictures, static_cast<long long>(run.largestPicturePixels),
              static_cast<double>(run.peakGrowthBytes) / kMiB, run.loadSeconds, run.SlowestPreview());
  for (int s = 0; s < worstskin::kStyleCount; ++s) {
    std::printf("    style %d:", s);
    for (double seconds : run.previewSeconds[s]) std::printf(" %6.3f", seconds);
    std::printf("   peak MB:");
    for (int64_t bytes : run.peakAfterBytes[s]) std::printf(" %5.0f", static_cast<double>(bytes) / kMiB);
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Figures of every variant, in a folder and as a package, with the real text backend (a host's).
// Not a check: run by hand with --gtest_also_run_disabled_tests. WORST_SKIN_ONLY picks variants
// whose name contains it; WORST_SKIN_KEEP keeps the skins written.
TEST(WorstSkinFigures, DISABLED_PrintPeaksAndTimes) {
  const char* only = std::getenv("WORST_SKIN_ONLY");
  const std::string root = TempRoot();
  PrintRun("built-in skin only", worstskin::BrowseInChild("", 0, false));
  int n = 0;
  for (const Variant& v : kVariants) {
    ++n;
    if (only && std::string(v.name).find(only) == std::string::npos) continue;
    const testsupport::WorstSkinFiles files = testsupport::MakeWorstSkin(v.spec);
    const std::string folder = root + "/v" + std::to_string(n);
    ASSERT_TRUE(testsupport::WriteWorstSkinFolder(folder, files));
    PrintRun((std::string(v.name) + " (folder)").c_str(), worstskin::BrowseInChild(folder, 2, false));
    if (!v.package) continue;
    const std::string package = root + "/v" + std::to_string(n) + ".skn";
    ASSERT_TRUE(testsupport::WriteWorstSkinPackage(package, files));
    PrintRun((std::string(v.name) + " (package)").c_str(), worstskin::BrowseInChild(package, 1, false));
  }
  if (!std::getenv("WORST_SKIN_KEEP")) std::filesystem::remove_all(root);
}

// The sanitizers keep freed blocks in quarantine and add their own shadow memory, so a peak
// measured under them says nothing of the library's: there only the previews are checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeaksAreTheLibrarys = false;
#else
constexpr bool kPeaksAreTheLibrarys = true;
#endif

// The worst variants found: the most memory (the windows sharing the area, image boxes drawing
// the two largest pictures, as a package) and what took gigabytes before the composites of
// picture frames had a budget.
TEST(WorstSkin, BrowsingTheCostliestSkinsStaysWithinMemory) {
  // Under the sanitizers, whose peaks are not checked, small pictures keep the run short.
  const WorstPictures pictures = kPeaksAreTheLibrarys ? WorstPictures::kTwoLargest : WorstPictures::kSmall;
  const struct {
    const char* name;
    WorstSkinSpec spec;
    bool package;
  } cases[] = {
      {"image boxes, two largest, package", {WorstWindows::kShared, pictures, 250}, true},
      {"picture frames sharing the largest pictures, folder",
       {WorstWindows::kShared, pictures, 0, false, 0, 1200}, false},
  };
  const std::string root = TempRoot();
  std::filesystem::create_directories(root);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root + "/" + std::to_string(++n) + (c.package ? ".skn" : "");
    const testsupport::WorstSkinFiles files = testsupport::MakeWorstSkin(c.spec);
    ASSERT_TRUE(c.package ? testsupport::WriteWorstSkinPackage(path, files)
                          : testsupport::WriteWorstSkinFolder(path, files));
    const BrowseRun run = worstskin::BrowseInChild(path, c.package ? 1 : 2, true);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.loaded, 1);
    EXPECT_EQ(run.skinOkAll, 1);
    // Every picture the windows give (the united style has no candidate picture); with the
    // largest backgrounds the united window and the status bar leave the divided windows no area.
    EXPECT_EQ(run.pictures, pictures == WorstPictures::kSmall ? 36 : 22);
    EXPECT_LE(run.largestPicturePixels, 2 * CZvDialogEx::kMaxWindowArea);
    if (kPeaksAreTheLibrarys) {
      EXPECT_LT(run.peakGrowthBytes, 256 * kMiB) << run.peakGrowthBytes / kMiB << " MB";
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
