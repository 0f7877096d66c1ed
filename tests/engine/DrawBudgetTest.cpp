// The drawing a window's controls may do into one canvas: controls past the limit are not drawn,
// hidden ones are not counted, and small windows keep a floor far above what their controls
// cover.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/ZvDialogEx.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/engine/TestSkin.h"

namespace {

using namespace testskin;
using defaultwindowtest::PixelAt;

class DrawBudget : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    root_ = std::filesystem::temp_directory_path() / ("skneng_drawbudget_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
  }
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(root_);
  }

  // The box drawn last in the middle of the status bar preview of a skin whose w x h bar holds
  // `boxes` image boxes over the whole bar, box i of red 5 * i; the boxes in `hidden` are hidden.
  // -1 when no preview is made.
  int ShownBox(int w, int h, int boxes, const std::vector<int>& hidden) {
    Windows windows;
    windows.statusW = w, windows.statusH = h;
    SkinFiles files = MakeSkin(0x101010, windows);
    std::string children;
    for (int i = 1; i <= boxes; ++i) {
      const std::string picture = "box" + std::to_string(i) + ".png";
      Put(&files, picture, SolidPng(2, 2, static_cast<uint32_t>(5 * i) << 16 | 0x8040));
      const bool hide = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
      children += Control("ImageBox", "box" + std::to_string(i),
                          Member("Location", Attr("x", "0") + Attr("y", "0")) +
                              Member("Size", Attr("w", std::to_string(w)) + Attr("h", std::to_string(h))) +
                              (hide ? Member("Visible", Attr("visible", "0")) : "") +
                              Member("ZV_IMAGEBOX_BKGROUND", Attr("ZVCS_NORMAL", picture)));
    }
    const std::string status =
        Control("StatusDialog", "输入法状态栏",
                Member("Size", Attr("w", std::to_string(w)) + Attr("h", std::to_string(h))) + Background("bg.png"),
                children);
    Put(&files, "skinConfig2.0.xml", Document(status + UniteWindow(windows) + DivideWindow(windows)));
    const std::filesystem::path folder = root_ / ("skin" + std::to_string(++skins_));
    WriteFolder(folder, files);
    const std::u16string path = Utf8ToUtf16(folder.string());
    EXPECT_EQ(OndrixSknEng_LoadSkinFile(path.c_str(), 2, 0, 1), 1);
    CMemDIBSprite* raw = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetStatusBarPreview(&raw, &skinOk, 1, 1, 0xFFFFFFFF);
    std::unique_ptr<CMemDIBSprite> picture(raw);
    EXPECT_EQ(skinOk, 1);
    if (!picture) return -1;
    EXPECT_EQ(picture->GetWidth(), w);
    return static_cast<int>(PixelAt(picture.get(), w / 2, h / 2).r + 2) / 5;
  }

  std::filesystem::path root_;
  int skins_ = 0;
};

TEST_F(DrawBudget, ControlsPastTheLimitAreNotDrawn) {
  // 1024 x 256: the limit, kMaxDrawCoverage bars, is exactly the floor.
  static_assert(CZvDialogEx::kMaxDrawCoverage == 4 && CZvDialogEx::kMinDrawPixels == 4 * 1024 * 256);
  struct Case {
    const char* what;
    int w, h, boxes;
    std::vector<int> hidden;
    int shown;  // the box whose colour the bar shows
  } cases[] = {
      {"as many as the limit", 1024, 256, 4, {}, 4},
      {"one more: it is not drawn", 1024, 256, 5, {}, 4},
      {"far more", 1024, 256, 40, {}, 4},
      {"hidden boxes are not counted", 1024, 256, 6, {2, 5}, 6},
      {"a larger bar is held to its own area", 2048, 256, 5, {}, 4},
      {"a small bar keeps the floor", 100, 24, 40, {}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownBox(c.w, c.h, c.boxes, c.hidden), c.shown);
  }
}

}  // namespace
