// The composites of a skin's picture frames share one budget: frames sharing a large mask and
// default picture make composites until it is spent, and the frames past it draw none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/ZvPicFrame.h"
#include "controls/ZvSkinUniteDlg.h"
#include "engine/SkinEngine2.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/engine/TestSkin.h"

namespace {

using namespace testskin;

class PicFrameBudget : public defaultwindowtest::AttachedLibrary {
 protected:
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // Loads a skin whose united window holds `frames` picture frames with a side x side mask and
  // default picture (black: the mask's box is the whole picture), and draws its whole-skin preview. The composites the frames made.
  std::vector<int64_t> CompositesOf(int frames, int side) {
    SkinFiles files = MakeSkin(0x404040);
    const testsupport::Bytes black = testsupport::MakeZeroPng(static_cast<uint32_t>(side), static_cast<uint32_t>(side), 2);
    Put(&files, "photo.png", std::string(black.begin(), black.end()));
    std::string children;
    for (int i = 0; i < frames; ++i) {
      children += Control("PicFrame", "frame" + std::to_string(i),
                          Member("Location", Attr("x", "0") + Attr("y", "0")) +
                              Member("Size", Attr("w", "40") + Attr("h", "20")) +
                              Member("ZV_PICFRAME_MASK", Attr("ZVCS_NORMAL", "photo.png")) +
                              Member("ZV_PICFRAME_DEFAULTPIC", Attr("ZVCS_NORMAL", "photo.png")));
    }
    const Windows w;
    const std::string united = Control("UniteDialog", "同窗口的主窗体", Margins(4) + Background(w.background), children);
    Put(&files, "skinConfig2.0.xml", Document(StatusWindow(w) + united + DivideWindow(w)));
    folder_ = std::filesystem::temp_directory_path() / ("skneng_picframes_" + std::to_string(::getpid()));
    const std::filesystem::path skin = folder_ / std::to_string(++skins_);  // a path not loaded yet
    WriteFolder(skin, files);
    const std::u16string path = Utf8ToUtf16(skin.string());
    EXPECT_EQ(OndrixSknEng_LoadSkinFile(path.c_str(), 2, 0, 1), 1);
    OndrixSknEng_SetDisplayStyle(0, 0);
    CMemDIBSprite* raw = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetSkinPreview(&raw, &skinOk, 0xFFFFFFFF, 5, 1);
    std::unique_ptr<CMemDIBSprite> preview(raw);
    EXPECT_EQ(skinOk, 1);
    std::vector<int64_t> composites;
    CZvSkinUniteDlg* unite = engine->GetUniteDlg();
    if (unite == nullptr) return composites;
    for (CZvCtrlBase* child = unite->GetFirstChild(); child != nullptr; child = unite->GetNextChild(child)) {
      auto* frame = dynamic_cast<CZvPicFrame*>(child);
      if (frame == nullptr || frame->GetDefaultComposite() == nullptr) continue;
      composites.push_back(int64_t{frame->GetDefaultComposite()->GetWidth()} * frame->GetDefaultComposite()->GetHeight());
    }
    return composites;
  }

  std::filesystem::path folder_;
  int skins_ = 0;
};

TEST_F(PicFrameBudget, FramesMakeCompositesUntilTheSkinsBudgetIsSpent) {
  static_assert(CZvPicFrame::kMaxSkinCompositePixels == 3840 * 2160);
  struct Case {
    int frames, side;
    size_t made;
  } cases[] = {
      {3, 100, 3},     // a real skin's few frames
      {10, 1000, 8},   // eight of a million pixels fit
      {2, 2880, 1},    // 8,294,400 pixels: exactly the budget
      {1, 2881, 0},    // one composite larger than the budget
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames of " + std::to_string(c.side));
    const std::vector<int64_t> composites = CompositesOf(c.frames, c.side);
    EXPECT_EQ(composites.size(), c.made);
    for (int64_t pixels : composites) EXPECT_EQ(pixels, int64_t{c.side} * c.side);
  }
}

}  // namespace
