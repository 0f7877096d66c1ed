// Skin files through the exports with the test font backend: a small unpacked skin written by the
// test (status bar with one button, united window, divided window with its composition and
// candidate windows), its status, composition/candidate and whole-skin previews in both styles;
// a skin that lacks a window falls back to the built-in one; and the example skin of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controls/ZvDesktop.h"
#include "controls/ZvSkinStatus.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using defaultwindowtest::PixelAt;
using Picture = std::unique_ptr<CMemDIBSprite>;

constexpr DWORD kWhite = 0xFFFFFFFF;

// One colour per frame of a four-frame strip, or one colour for a whole picture.
void WritePng(const std::filesystem::path& path, int w, int h, const std::vector<uint32_t>& frameColours) {
  testsupport::PngSpec spec;
  spec.width = static_cast<uint32_t>(w);
  spec.height = static_cast<uint32_t>(h);
  // Colour type 6 is RGB with alpha in PNG, hence the four samples added for each pixel, the last
  // being an opaque 255.
  spec.colorType = 6;
  const int frames = static_cast<int>(frameColours.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Integer division maps a column to its frame: with 4 frames in 80 columns, x 19 gives 76 /
      // 80 = 0 and x 20 gives 80 / 80 = 1.
      const uint32_t rgb = frameColours[static_cast<size_t>(x * frames / w)];
      spec.samples.insert(spec.samples.end(), {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255});
    }
  }
  const testsupport::Bytes bytes = testsupport::MakePng(spec);
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns. Binary mode keeps the PNG bytes from being altered.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
// Name and value are inserted without escaping, so they must not contain quotation marks,
// ampersands or angle brackets.
std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
// The child element is left out altogether when there are no children, so a plain control has just
// its properties.
std::string Control(const std::string& cls, const std::string& members, const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + members + "</CTRL_PROPE>" +
         (children.empty() ? "" : "<CTRL_CHILD>" + children + "</CTRL_CHILD>") + "</CONTROL>";
}
// The same margin applies on all four sides, so a margin of 4 adds 8 to both the width and the
// height of a window.
std::string Margins(int m) {
  const std::string v = std::to_string(m);
  return Member("TextOutMargin", Attr("left", v) + Attr("top", v) + Attr("right", v) + Attr("bottom", v));
}
// The stretch margins of 2 leave a middle part of 4 pixels in the 8-pixel background.
std::string Background(const std::string& file) {
  return Member("Stretch", Attr("mode", "0") + Attr("left", "2") + Attr("top", "2") + Attr("right", "2") +
                               Attr("bottom", "2")) +
         Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", file));
}

// Tests write a skin to a temporary folder, choose a display style where it matters, load the
// folder and only then ask for previews. The helpers wrap the raw sprites from the exports in
// owning pointers, so a failing assertion does not leak them. The engine and cache that some tests
// inspect directly come from the base fixture.
class SkinFileEndToEnd : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    // The process id keeps test processes running side by side apart. Ids are reused, so whatever
    // an earlier run left under the same name is removed first.
    folder = std::filesystem::temp_directory_path() / ("skinwin_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The library is detached while the skin's files still exist; the folder goes afterwards.
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(folder);
  }

  // The test skin: every dialog with a solid background, the status bar 100 x 24 with the
  // Chinese-mode button at (10, 4), 20 x 16, drawn from a strip of four coloured frames.
  void WriteSkin(bool withDivide = true, const std::string& uniteBackground = "bg.png") {
    std::ofstream(folder / "skininfo-ver2.0.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"2.0\" "
           "guid=\"0f3c8a61-2b4d-4e5f-8a9b-1c2d3e4f5a6b\" name=\"t\" type=\"1\"/></SKININFO>";
    WritePng(folder / "bg.png", 8, 8, {0xE0E0E0});
    WritePng(folder / "tall.png", 8, 80, {0xE0E0E0});
    // Four frames of 20 x 16 in red, green, blue and grey, matching the button's size, so a
    // pixel's colour tells which frame was drawn.
    WritePng(folder / "strip.png", 80, 16, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080});
    // The name is the one GetStatusButtonName gives for id 0, which is also in the default button
    // list.
    const std::string button =
        Control("Button", Member("Name", Attr("name", "中文按钮")) +
                              Member("Location", Attr("x", "10") + Attr("y", "4") + Attr("Align", "0")) +
                              Member("Size", Attr("w", "20") + Attr("h", "16")) +
                              Member("ZV_BTN_BKGROUND", Attr("ZVCS_UNDIFINE", "strip.png")));
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>";
    xml += Control("StatusDialog",
                   Member("Name", Attr("name", "输入法状态栏")) + Member("Size", Attr("w", "100") + Attr("h", "24")) +
                       Background("bg.png"),
                   button);
    xml += Control("UniteDialog", Member("Name", Attr("name", "同窗口的主窗体")) + Margins(4) + Background(uniteBackground));
    // Leaving this window out gives the incomplete skin that the fallback test needs.
    if (withDivide) {
      xml += Control("DivideDialog", Member("Name", Attr("name", "分窗口的主窗体")),
                     Control("CompDialog", Member("Name", Attr("name", "输入窗")) + Margins(4) + Background("bg.png")) +
                         Control("CandDialog",
                                 Member("Name", Attr("name", "候选窗")) + Margins(4) + Background("bg.png")));
    }
    xml += "</SKIN>";
    std::ofstream(folder / "skinConfig2.0.xml") << xml;
  }

  // The path is made absolute, so the result does not depend on how the engine treats relative
  // paths. The UTF-16 string is a local because its buffer has to outlive the call.
  BOOL Load(const std::filesystem::path& path) {
    const std::u16string wide = Utf8ToUtf16(std::filesystem::absolute(path).string());
    return OndrixSknEng_LoadSkinFile(wide.c_str(), 2, 0, 1);
  }
  // The pointer stays null if the export delivers no picture, so callers check the result before
  // reading pixels.
  Picture StatusPreview(int* skinOk) {
    CMemDIBSprite* picture = nullptr;
    OndrixSknEng_GetStatusBarPreview(&picture, skinOk, 1, 1, kWhite);
    return Picture(picture);
  }
  // skinOk starts at -1, a value the tests never expect, so 0 or 1 proves that the export wrote
  // it.
  struct CompCand {
    Picture composition, candidates, combined;
    int skinOk = -1;
  };
  // The export fills plain pointers, which are handed to their owners right after the call. Any of
  // them may stay null, as the candidates do in the united style.
  CompCand CompCandPreview() {
    CMemDIBSprite* a = nullptr;
    CMemDIBSprite* b = nullptr;
    CMemDIBSprite* c = nullptr;
    CompCand out;
    OndrixSknEng_GetCompCandPreview(&a, &b, &c, &out.skinOk, 1, 1, kWhite);
    out.composition.reset(a);
    out.candidates.reset(b);
    out.combined.reset(c);
    return out;
  }

  std::filesystem::path folder;
};

TEST_F(SkinFileEndToEnd, StatusBarIsTheSkinsSizeWithItsButtonFrame) {
  WriteSkin();
  ASSERT_TRUE(Load(folder));
  int skinOk = -1;
  Picture status = StatusPreview(&skinOk);
  EXPECT_EQ(skinOk, 1);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetWidth(), 100);
  EXPECT_EQ(status->GetHeight(), 24);
  ASSERT_NE(engine->GetSkinStatus(), nullptr);
  EXPECT_EQ(PixelAt(status.get(), 50, 12).Colour(), 0xE0E0E0u);  // background
  // The point lies inside the button, which covers x 10 to 29 and y 4 to 19. Colour() has red in
  // the low byte, so the strip's 0xFF0000 reads as 0x0000FF here; the grey background reads the
  // same either way.
  EXPECT_EQ(PixelAt(status.get(), 20, 12).Colour(), 0x0000FFu);   // frame 0 (red) of the shown button
  // One column left of the button, so the background must show again.
  EXPECT_EQ(PixelAt(status.get(), 9, 12).Colour(), 0xE0E0E0u);
}

TEST_F(SkinFileEndToEnd, SkinChecksOfAWindowReportStretchAndOversizedChildPictures) {
  WriteSkin();
  ASSERT_TRUE(Load(folder));
  int skinOk = -1;
  Picture status = StatusPreview(&skinOk);
  CZvSkinStatus* window = engine->GetSkinStatus();
  ASSERT_NE(window, nullptr);
  CZvDesktop* desktop = engine->GetDesktop();
  // Loading may already have left messages, so the checks below count from here, and the first new
  // message has this number as its index.
  const int before = desktop->GetCheckMessageSlotCount();
  SIZE size{0, 0};
  ASSERT_NE(window->GetImageSize(&size), nullptr);
  EXPECT_EQ(size.cx, 8);
  EXPECT_EQ(window->CheckStretchArea(), 1);
  EXPECT_EQ(desktop->GetCheckMessageSlotCount(), before);  // margins 2 + 2 fit the 8-pixel picture
  // Two facing margins of 6 need 12 pixels, more than the 8-pixel background has, so the next
  // check must add one message.
  window->SetStretch(0, 6, 0, 6, 0);
  window->CheckStretchArea();
  ASSERT_EQ(desktop->GetCheckMessageSlotCount(), before + 1);
  const SkinCheckMessage* stretch = desktop->GetCheckMessage(before);
  ASSERT_NE(stretch, nullptr);
  EXPECT_EQ(stretch->text, u"拉伸区域设定错误");
  // The button's 20 x 16 frame is larger than the 8 x 8 background. The message gives the size of
  // one frame, not of the 80-pixel strip.
  window->CheckChildImages();
  ASSERT_EQ(desktop->GetCheckMessageSlotCount(), before + 2);
  const SkinCheckMessage* child = desktop->GetCheckMessage(before + 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->text, u"使用的图片{cx=20,cy=16}比背景图片{cx=8,cy=8}大");
}

TEST_F(SkinFileEndToEnd, UnitedStyleGivesOneCompositionPictureWithTheCandidates) {
  WriteSkin();
  OndrixSknEng_SetDisplayStyle(0, 0);
  ASSERT_TRUE(Load(folder));
  CompCand previews = CompCandPreview();
  EXPECT_EQ(previews.skinOk, 1);
  ASSERT_NE(previews.composition, nullptr);
  ASSERT_NE(previews.combined, nullptr);
  // In the united style the candidates are drawn into the composition picture, so there is no
  // picture of their own.
  EXPECT_EQ(previews.candidates, nullptr);
  // Five sample candidates in a row: labels 16 wide, "柯仑" 32, the others 16, 10 apart: 216,
  // with margins 224. Composition part 16 + 4 high, candidate part 4 + 16.
  EXPECT_EQ(previews.composition->GetWidth(), 224);
  EXPECT_EQ(previews.composition->GetHeight(), 40);
  // With a single window there is nothing to join, so the combined picture has the same size.
  EXPECT_EQ(previews.combined->GetWidth(), 224);
  EXPECT_EQ(previews.combined->GetHeight(), 40);
  // Row 2 lies in the top margin of 4, where no text can cover the background.
  EXPECT_EQ(PixelAt(previews.composition.get(), 200, 2).Colour(), 0xE0E0E0u);
  // The first segment "Havrel" in the composition font's second colour at the margin.
  EXPECT_EQ(PixelAt(previews.composition.get(), 5, 5).Colour(), ZV_DLG_FONT_T::kDefaultColor2);
}

TEST_F(SkinFileEndToEnd, TallerBackgroundCentresTheCandidatesButNotTheLine) {
  WriteSkin(true, "tall.png");
  OndrixSknEng_SetDisplayStyle(0, 0);
  ASSERT_TRUE(Load(folder));
  CompCand previews = CompCandPreview();
  ASSERT_NE(previews.composition, nullptr);
  // The content needs just 40 rows, so the taller background decides the height of the window.
  EXPECT_EQ(previews.composition->GetHeight(), 80);
  // 80 - 20 - 20 = 40 more: the row moves down by 20, then below the line by 4 + 16.
  ASSERT_FALSE(cache->candItems.empty());
  EXPECT_EQ(cache->candItems[0]->textRect.top, 20 + 20);
  // The composition line keeps its place at the top margin; the extra height moves the candidate
  // row alone.
  EXPECT_EQ(cache->compSegments[0]->rect.top, 4);
}

TEST_F(SkinFileEndToEnd, DividedStyleGivesTwoWindowsAndTheirUnion) {
  WriteSkin();
  OndrixSknEng_SetDisplayStyle(1, 0);
  ASSERT_TRUE(Load(folder));
  CompCand previews = CompCandPreview();
  ASSERT_NE(previews.composition, nullptr);
  ASSERT_NE(previews.candidates, nullptr);
  ASSERT_NE(previews.combined, nullptr);
  // Both windows take the wider width: the composition's 160-pixel minimum.
  EXPECT_EQ(previews.composition->GetWidth(), 160);
  // The widest candidate line needs about 16 for the label, 32 for the text and 8 for the margins,
  // so the composition window decides the width.
  EXPECT_EQ(previews.candidates->GetWidth(), 160);
  // One line of 16 pixels between two margins of 4.
  EXPECT_EQ(previews.composition->GetHeight(), 24);
  // Five lines of 16 pixels, 5 apart, and the margins.
  EXPECT_EQ(previews.candidates->GetHeight(), 5 * 16 + 4 * 5 + 8);
  // Opaque backgrounds have no transparent margins: the candidates stand right below.
  EXPECT_EQ(previews.combined->GetWidth(), 160);
  // 5 * 16 + 4 * 5 + 8 = 108 for the candidates, stacked under the composition's 24, gives 132.
  EXPECT_EQ(previews.combined->GetHeight(), 24 + 108);

  CMemDIBSprite* whole = nullptr;
  int skinOk = -1;
  ASSERT_TRUE(OndrixSknEng_GetSkinPreview(&whole, &skinOk, kWhite, 9, 1));
  Picture skin(whole);
  EXPECT_EQ(skinOk, 1);
  EXPECT_EQ(skin->GetWidth(), 160);
  // From top to bottom: the status bar of 24, one row between, the composition window of 24 and
  // the candidates of 108, 157 in all. The status bar is 100 wide, so the windows below it decide
  // the width.
  EXPECT_EQ(skin->GetHeight(), 24 + 1 + 24 + 108);
}

TEST_F(SkinFileEndToEnd, SkinWithoutTheDividedWindowFallsBackToTheBuiltInSkin) {
  WriteSkin(false);
  // The result is not checked, because this test is about the state afterwards: skinOk is 0, yet a
  // picture still comes, drawn by the built-in status window.
  Load(folder);
  int skinOk = -1;
  Picture status = StatusPreview(&skinOk);
  EXPECT_EQ(skinOk, 0);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(engine->GetSkinStatus(), nullptr);
  EXPECT_NE(engine->GetDefaultStatus(), nullptr);
}

// The skin is well-formed XML with senseless contents: controls of the wrong class under known
// names, windows nested in the wrong place, and numbers at or beyond the limits of int. It must
// still load and draw in both styles without falling back to the built-in skin.
TEST_F(SkinFileEndToEnd, OddWindowTreesAndExtremeValuesStillDraw) {
  WriteSkin();
  WritePng(folder / "bg.png", 8, 8, {0xE0E0E0});
  // The name belongs to a button, but the control is an image box, so looking up by name alone
  // would give an object of the wrong type.
  const std::string notAButton = Control("ImageBox", Member("Name", Attr("name", "同窗口的向前翻页按钮")));
  // 99999999999 does not fit in 32 bits, and 2147483647 is the largest int, so adding even 1 to it
  // overflows.
  const std::string huge = Member("TextOutMargin", Attr("left", "99999999999") + Attr("top", "-5") +
                                                       Attr("right", "2147483647") + Attr("bottom", "7"));
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>";
  xml += Control("StatusDialog", Member("Name", Attr("name", "输入法状态栏")) +
                                     Member("Size", Attr("w", "100000") + Attr("h", "-3")) + Background("bg.png"),
                 Control("UniteDialog", Member("Name", Attr("name", "中文按钮"))));
  xml += Control("UniteDialog",
                 Member("Name", Attr("name", "同窗口的主窗体")) + huge +
                     Member("DividerLine", Attr("left", "-1") + Attr("top", "2147483647")) +
                     Member("CompOffset", Attr("x", "-2147483648") + Attr("y", "2147483647")) +
                     Member("Cursor", Attr("color", "0xff") + Attr("weight", "100000")),
                 notAButton);
  // Two candidate windows under unknown names and no composition window, so neither child can be
  // taken for granted.
  xml += Control("DivideDialog", Member("Name", Attr("name", "分窗口的主窗体")),
                 Control("CandDialog", Member("Name", Attr("name", "a")) + huge) +
                     Control("CandDialog", Member("Name", Attr("name", "b"))));
  xml += "</SKIN>";
  // Opening the file for writing truncates it, so this replaces the configuration from WriteSkin
  // while its pictures stay in use.
  std::ofstream(folder / "skinConfig2.0.xml") << xml;
  for (int style : {0, 1}) {
    OndrixSknEng_SetDisplayStyle(style, 0);
    ASSERT_TRUE(Load(folder));
    CMemDIBSprite* whole = nullptr;
    int skinOk = -1;
    OndrixSknEng_GetSkinPreview(&whole, &skinOk, kWhite, 9, 1);
    Picture skin(whole);
    EXPECT_EQ(skinOk, 1) << style;
    // The previews are not compared with anything; what counts is that they can be drawn at all
    // from such values.
    CompCand previews = CompCandPreview();
    int statusOk = -1;
    Picture status = StatusPreview(&statusOk);
    EXPECT_TRUE(status == nullptr || status->IsEmpty()) << "a status bar without height has no pixels";
  }
}

// Loads the skin folder from the source tree, so changes to its status bar size must be matched
// here.
TEST_F(SkinFileEndToEnd, ExampleSkinLoadsInBothStyles) {
  const std::filesystem::path example = std::filesystem::path(SKNENG_SOURCE_DIR) / "examples" / "example-skin";
  for (int style : {0, 1}) {
    OndrixSknEng_SetDisplayStyle(style, 0);
    ASSERT_TRUE(Load(example));
    CMemDIBSprite* whole = nullptr;
    int skinOk = -1;
    ASSERT_TRUE(OndrixSknEng_GetSkinPreview(&whole, &skinOk, kWhite, 9, 1)) << style;
    Picture skin(whole);
    EXPECT_EQ(skinOk, 1) << style;
    ASSERT_NE(engine->GetSkinStatus(), nullptr);
    RECT status{};
    engine->GetStatusRect(&status);
    EXPECT_EQ(status.right - status.left, 202);
    EXPECT_EQ(status.bottom - status.top, 28);
    // A lower bound is enough, because the windows below may be wider than the status bar.
    EXPECT_GE(skin->GetWidth(), 202) << style;
    // The total must exceed 49: the bar's 28 rows, one row between and 20 more, which only windows
    // drawn below the bar can supply.
    EXPECT_GT(skin->GetHeight(), 28 + 1 + 20) << style;
  }
}

}  // namespace
