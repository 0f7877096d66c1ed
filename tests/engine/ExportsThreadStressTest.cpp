// Eight host threads calling all seven exports of the shared library at once, loaded with
// dlopen as a host loads it. The thread-sanitizer build runs this too: it must report no race,
// also not while the library unloads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "tools/common/LibraryExports.h"

namespace {

// The library of this build, beside the tests' folder.
std::string LibraryPath() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "libskneng.so").string();
}

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(ExportsThreadStressTest, EightThreadsCallEveryExportOfTheLoadedLibrary) {
  void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  LibraryExports exports;
  ASSERT_TRUE(exports.Bind(library));

  // The example skin, a path that cannot be used and the built-in skin, in turn.
  const std::u16string skins[] = {Utf16(std::string(SKNENG_SOURCE_DIR) + "/examples/example-skin"),
                                  Utf16("/nonexistent/blue.skn"), std::u16string()};
  constexpr int kThreads = 8;
  constexpr int kRounds = 6;
  std::vector<int> pictures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::u16string& skin = skins[(t + round) % std::size(skins)];
        exports.loadSkinFile(skin.empty() ? nullptr : skin.c_str(), 2, round, round % 2);
        exports.setDisplayStyle((t + round) % 2, round % 2);
        CMemDIBSprite* made[5] = {};
        int skinOk = 0;
        pictures[t] += exports.getSkinPreview(&made[0], &skinOk, 0xFFFFFFFF, 1 + t, t % 2);
        pictures[t] += exports.getStatusBarPreview(&made[1], &skinOk, round % 2, 1, 0);
        pictures[t] += exports.getCompCandPreview(&made[2], &made[3], &made[4], &skinOk, 1, round % 2, 0xFF00FF00);
        for (CMemDIBSprite* picture : made) delete picture;
        RECT area{};
        const POINT point{100 * t, 50 * round};
        exports.getPrimaryMonitorWorkArea(&area);
        exports.getVirtualWorkAreaContainPt(&area, &point, round % 3);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_GT(pictures[t], 0) << t;
  EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
