// Skins whose XML documents are over a limit, through the exports: each load falls back to the
// built-in skin, whose preview is drawn and reported as such, and the refusal is left as a
// skin-check message of the control XML manager. The deepest skin the limits allow is loaded and
// drawn on a small stack.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvDesktop.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "storage/XmlDepthGuard.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/storage/SmallStack.h"

namespace {

using Picture = std::unique_ptr<CMemDIBSprite>;

constexpr DWORD kWhite = 0xFFFFFFFF;

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::string Attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
  return text;
}

std::string Dialog(const std::string& cls, const std::string& name, const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE><MEMBER name=\"Name\"><ATTRIBUTE name=\"name\" value=\"" + name +
         "\"/></MEMBER><MEMBER name=\"Size\"><ATTRIBUTE name=\"w\" value=\"60\"/><ATTRIBUTE name=\"h\" value=\"20\"/>"
         "</MEMBER></CTRL_PROPE><CTRL_CHILD>" + children + "</CTRL_CHILD></CONTROL>";
}

// The three windows of a skin (five controls), the status bar holding children.
std::string Dialogs(const std::string& statusChildren = "") {
  return Dialog("StatusDialog", "输入法状态栏", statusChildren) + Dialog("UniteDialog", "同窗口的主窗体") +
         Dialog("DivideDialog", "分窗口的主窗体",
                Dialog("CompDialog", "输入窗") + Dialog("CandDialog", "候选窗"));
}

const std::string kInfo =
    "<SKININFO><FILE version=\"2.0\" guid=\"5e1d0c2a-7b3f-4a61-9d2e-8c4b6a0f1e37\" name=\"h\"/></SKININFO>";

class HostileSkin : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("hostile_skin_" + std::to_string(::getpid()));
  }
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // Loads a skin folder holding the two documents; the skin flag of its whole-skin preview.
  int LoadAndPreview(const std::string& info, const std::string& dialogs, Picture* preview) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "skininfo-ver2.0.xml", std::ios::binary) << info;
    std::ofstream(folder_ / "skinConfig2.0.xml", std::ios::binary) << dialogs;
    const std::u16string path = Utf8ToUtf16(folder_.string());
    EXPECT_EQ(OndrixSknEng_LoadSkinFile(path.c_str(), 2, 0, 1), 1);
    return Preview(preview);
  }
  static int Preview(Picture* preview) {
    CMemDIBSprite* picture = nullptr;
    int skinOk = -1;
    OndrixSknEng_GetSkinPreview(&picture, &skinOk, kWhite, 5, 1);
    preview->reset(picture);
    return skinOk;
  }
  static bool SamePicture(CMemDIBSprite* a, CMemDIBSprite* b) {
    if (a == nullptr || b == nullptr || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) {
      return false;
    }
    return std::memcmp(a->GetBits(), b->GetBits(), static_cast<size_t>(a->GetWidth()) * a->GetHeight() * 4) == 0;
  }

  std::filesystem::path folder_;
};

TEST_F(HostileSkin, DocumentsOverALimitFallBackToTheBuiltInSkin) {
  ASSERT_EQ(OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1), 1);
  Picture builtIn;
  ASSERT_EQ(Preview(&builtIn), 1);
  ASSERT_NE(builtIn, nullptr);

  const std::string button = "<CONTROL class=\"Button\"/>";
  const std::string hidden = "<?x>" + Repeat("<a>", 100000);
  const char16_t* const kTooManyControls = u"控件数超过上限{2048}个";
  struct Case {
    const char* what;
    std::string info;
    std::string dialogs;
    const char16_t* message;  // of the control XML manager; null for none
  } cases[] = {
      {"too many controls", kInfo, "<SKIN>" + Dialogs(Repeat(button, kMaxSkinControls - 4)) + "</SKIN>",
       kTooManyControls},
      {"nesting hidden behind an instruction", kInfo, "<SKIN>" + Dialogs() + hidden + "</SKIN>",
       u"元素嵌套超过上限{256}层"},
      {"too many attributes", kInfo, "<SKIN" + Attributes(kMaxXmlAttributes + 1) + ">" + Dialogs() + "</SKIN>",
       u"元素属性超过上限{256}个"},
      {"too large", kInfo, "<SKIN>" + Dialogs() + std::string(kMaxXmlBytes, ' ') + "</SKIN>",
       u"文档大小超过上限{1048576}字节"},
      {"information with hidden nesting", "<?x>" + kInfo + Repeat("<a>", 100000), "<SKIN>" + Dialogs() + "</SKIN>",
       nullptr},
      {"information too large", kInfo + std::string(kMaxXmlBytes, ' '), "<SKIN>" + Dialogs() + "</SKIN>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture preview;
    EXPECT_EQ(LoadAndPreview(c.info, c.dialogs, &preview), 0);
    EXPECT_EQ(global->GetSkinKind(), 0);
    EXPECT_TRUE(SamePicture(preview.get(), builtIn.get()));
    const auto& messages = global->GetCtrlXmlMgr()->GetCheckMessages();
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages.front()->text, c.message);
    }
  }

  // The most controls a skin may have are drawn.
  Picture preview;
  EXPECT_EQ(LoadAndPreview(kInfo, "<SKIN>" + Dialogs(Repeat(button, kMaxSkinControls - 5)) + "</SKIN>", &preview),
            1);
  EXPECT_EQ(global->GetSkinKind(), 1);
  EXPECT_TRUE(global->GetCtrlXmlMgr()->GetCheckMessages().empty());
}

// A chain of dialogs in the status, united and composition windows, as deep as the nesting limit
// allows, each with a name and a size; the innermost of each chain an image box with its
// background named.
TEST_F(HostileSkin, DeepestSkinIsDrawnOnASmallStack) {
  constexpr int kChain = 123;
  const std::string innermost =
      "<CONTROL class=\"ImageBox\"><CTRL_PROPE><MEMBER name=\"ZV_IMAGEBOX_BKGROUND\">"
      "<ATTRIBUTE name=\"ZVCS_NORMAL\" value=\"none.png\"><x/></ATTRIBUTE></MEMBER></CTRL_PROPE></CONTROL>";
  std::string chain = innermost;
  for (int i = kChain; i >= 1; --i) chain = Dialog("Dialog", "c" + std::to_string(i), chain);
  const std::string dialogs = "<SKIN>" + Dialog("StatusDialog", "输入法状态栏", chain) +
                              Dialog("UniteDialog", "同窗口的主窗体", chain) +
                              Dialog("DivideDialog", "分窗口的主窗体",
                                     Dialog("CompDialog", "输入窗", chain) + Dialog("CandDialog", "候选窗")) +
                              "</SKIN>";
  ASSERT_EQ(MeasureXmlText(dialogs.c_str()).depth, kMaxXmlDepth);  // in the composition window
  int skinOk[2] = {-1, -1};
  ASSERT_TRUE(storagetest::RunOnSmallStack([&] {
    for (int style = 0; style < 2; ++style) {
      OndrixSknEng_SetDisplayStyle(style, 0);
      Picture preview;
      skinOk[style] = LoadAndPreview(kInfo, dialogs, &preview);
    }
  }));
  EXPECT_EQ(skinOk[0], 1);
  EXPECT_EQ(skinOk[1], 1);
}

}  // namespace
