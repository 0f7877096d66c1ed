// The background cache keeps a copy of a window's background only for windows of a real size: a
// window larger than kMaxCachedBackgroundPixels draws its background each time instead of holding
// a second canvas of its size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/ZvDialogEx.h"
#include "controls/ZvSkinUniteDlg.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/GroundCanvasCache.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/engine/TestSkin.h"

namespace {

using namespace testskin;

class BackgroundCacheLimit : public defaultwindowtest::AttachedLibrary {
 protected:
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_ =
      std::filesystem::temp_directory_path() / ("skneng_groundlimit_" + std::to_string(::getpid()));
};

TEST_F(BackgroundCacheLimit, OnlyBackgroundsOfRealSizesAreCached) {
  static_assert(CZvDialogEx::kMaxCachedBackgroundPixels == 1024 * 1024);
  // The united window grows to its background picture; larger first, so that no entry of an
  // earlier case is left over.
  const struct {
    uint32_t w, h;
    bool cached;
  } cases[] = {{1032, 1024, false}, {4096, 2024, false}, {1024, 1024, true}, {600, 80, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    SkinFiles files = MakeSkin(0x404040);
    const testsupport::Bytes black = testsupport::MakeZeroPng(c.w, c.h, 2);
    Put(&files, "bg.png", std::string(black.begin(), black.end()));
    const std::filesystem::path folder = root_ / std::to_string(++n);
    WriteFolder(folder, files);
    const std::u16string path = Utf8ToUtf16(folder.string());
    ASSERT_EQ(OndrixSknEng_LoadSkinFile(path.c_str(), 2, 0, 1), 1);
    OndrixSknEng_SetDisplayStyle(0, 0);
    CMemDIBSprite* a = nullptr;
    CMemDIBSprite* b = nullptr;
    CMemDIBSprite* combined = nullptr;
    int skinOk = 0;
    ASSERT_EQ(OndrixSknEng_GetCompCandPreview(&a, &b, &combined, &skinOk, 1, 1, 0xFFFFFFFF), 1);
    std::unique_ptr<CMemDIBSprite> pictures[] = {std::unique_ptr<CMemDIBSprite>(a), std::unique_ptr<CMemDIBSprite>(b),
                                                 std::unique_ptr<CMemDIBSprite>(combined)};
    EXPECT_EQ(skinOk, 1);
    CZvSkinUniteDlg* unite = engine->GetUniteDlg();
    ASSERT_NE(unite, nullptr);
    EXPECT_EQ(unite->GetWindowHeight(), static_cast<int>(c.h));
    EXPECT_EQ(int64_t{unite->GetWindowWidth()} * unite->GetWindowHeight() <= CZvDialogEx::kMaxCachedBackgroundPixels,
              c.cached);
    const CMemDIBSprite* entry = global->GetGroundCanvasCache()->GetCompEntry().canvas.get();
    EXPECT_EQ(entry != nullptr, c.cached);
  }
}

}  // namespace
