// Reading a skin changes nothing on disk and reads only what lies inside it: a package that
// does not open leaves its missing folders missing, and a link swapped into a skin folder while
// its files are read is never followed out of the skin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "storage/SSFileSystem.h"
#include "storage/SSFiles.h"
#include "storage/SkinFileMgr.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::TempDir;

TEST(ReadRoad, APackageThatDoesNotOpenCreatesNoFolders) {
  TempDir dir;
  dir.Write("skins/broken.skn", "no compound file");
  struct Case {
    const char* what;
    std::string package;  // below dir
    std::string removed;  // removed after the open, before the read
  };
  const Case cases[] = {
      {"a package in folders that do not exist", "gone/deeper/blue.skn", ""},
      {"a package whose folder went away after the open", "skins/broken.skn", "skins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSkinFileMgr files;
    const std::filesystem::path package(dir.Host(c.package));
    files.Open(1, FromSystemPath(package.parent_path().string()).c_str(),
               FromSystemPath(package.filename().string()).c_str());
    if (!c.removed.empty()) std::filesystem::remove_all(dir.Host(c.removed));
    // Straight to the package reader as well, which tries the open again on every read.
    CSSFileSystem reader;
    reader.OpenReadOnly(dir.Engine(c.package).c_str());
    void* data = nullptr;
    EXPECT_FALSE(files.AllocFile(nullptr, u"skininfo-ver2.0.xml", &data));
    CSSFiles stream;
    EXPECT_NE(reader.OpenStream(u"img\\a.png", &stream), S_OK);
    EXPECT_FALSE(std::filesystem::exists(package.parent_path()));
  }
}

TEST(ReadRoad, ALinkSwappedInWhileReadingIsNotFollowedOutOfTheSkin) {
  TempDir dir;
  dir.Write("skin/real/a.png", "inside");
  dir.Write("outside/a.png", "outside");
  const std::string img = dir.Host("skin/img");
  ASSERT_EQ(symlink("real", img.c_str()), 0);
  CSkinFileMgr files;
  ASSERT_TRUE(files.Open(2, dir.Engine("skin").c_str(), nullptr));

  // The link flips between a folder inside the skin and one outside, each flip one rename.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string next = dir.Host("skin/next");
    for (bool out = true; !stop.load(); out = !out) {
      unlink(next.c_str());
      if (symlink(out ? "../outside" : "real", next.c_str()) != 0 || rename(next.c_str(), img.c_str()) != 0) break;
    }
  });
  int inside = 0;
  int escaped = 0;
  for (int i = 0; i < 3000 && escaped == 0; ++i) {
    void* data = nullptr;
    int size = 0;
    if (!files.AllocFile(u"img", u"a.png", &data, &size)) continue;
    const std::string text(static_cast<const char*>(data), static_cast<size_t>(size));
    (text == "inside" ? inside : escaped) += 1;
    files.FreeFile(&data);
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(escaped, 0);
  EXPECT_GT(inside, 0);
}

}  // namespace
