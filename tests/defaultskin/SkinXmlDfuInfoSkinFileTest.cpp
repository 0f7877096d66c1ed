// The initial configuration of a skin file: fonts and caret read from the united window of the
// skin's control XML (values, reader defaults, malformed and hostile values, a missing window),
// and end to end through the engine global with the example skin and test-made skin folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvCtrlXmlTemplate.h"
#include "controls/ZvSkinUniteDlg.h"
#include "defaultskin/SkinXmlDfuInfo.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "storage/SkinFileInfoXml.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

// The name and value go in unescaped, so they must not contain quotes, "<" or "&" unless a broken
// document is wanted.
std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
// Builds one control with its Name member first, then the given members. The CTRL_CHILD element is
// left out altogether when there are no children.
std::string Control(const std::string& cls, const std::string& name, const std::string& members,
                    const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + Member("Name", Attr("name", name)) + members +
         "</CTRL_PROPE>" + (children.empty() ? "" : "<CTRL_CHILD>" + children + "</CTRL_CHILD>") + "</CONTROL>";
}
// Both the class and this name matter: a UniteDialog with another name is not taken as the united
// window, as a case further down shows.
std::string Unite(const std::string& members) { return Control("UniteDialog", "同窗口的主窗体", members); }
std::string Document(const std::string& controls) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>" + controls + "</SKIN>";
}

// Every value differs from the reader's default (size 12, Chinese bold 0, Latin bold 1, colour 0),
// so a value that was not read shows up at once. english_color ends up in color1 and chinese_color
// in color2.
std::string CompFont(const std::string& extra = "") {
  return Member("CompFont", Attr("chfont_name", "黑体") + Attr("enfont_name", "Verdana") + Attr("chfont_size", "14") +
                                Attr("enfont_size", "11") + Attr("chfont_bold", "1") + Attr("enfont_bold", "0") +
                                Attr("english_color", "0x112233") + Attr("chinese_color", "0x445566") + extra);
}
// normal_color ends up in color1 and hot_color in color2. The values differ from those of
// CompFont, so mixing up the two records would be noticed.
std::string CandFont() {
  return Member("CandFont", Attr("chfont_name", "楷体") + Attr("enfont_name", "Tahoma") + Attr("chfont_size", "16") +
                                Attr("enfont_size", "13") + Attr("chfont_bold", "0") + Attr("enfont_bold", "1") +
                                Attr("normal_color", "0x778899") + Attr("hot_color", "0xaabbcc") +
                                // colour names of the composition font mean nothing here
                                Attr("english_color", "0x010101"));
}
std::string Cursor(const std::string& attributes) { return Member("Cursor", attributes); }

// Builds cfg from a skin file whose control XML is document (none when null).
BOOL BuildFromSkinFile(const char* document, SkinInitialCfg* cfg, const WCHAR* guid = u"skin-guid",
                       CZvCtrlXmlMgr* manager = nullptr) {
  CZvCtrlXmlMgr own;
  // A null manager means that the local one is used, so this helper cannot test a build without a
  // manager. A caller passes its own to look at it after the build.
  if (manager == nullptr) manager = &own;
  // The reset comes before the document is loaded and gives the manager its module. With a null
  // document the manager stays without any document.
  manager->Reset(GetBuiltinResourceTable());
  if (document != nullptr) manager->LoadDialogXmlDataToBuf(document);
  CSkinXmlDfuInfo info;
  return info.GetLoadedSkinInitialCfg(cfg, GetBuiltinResourceTable(), 1, guid, manager, nullptr);
}

void ExpectFont(const ZV_DLG_FONT_T& font, const WCHAR* chinese, const WCHAR* latin, int chineseSize, int latinSize,
                int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  // The faces are UTF-16 and are turned into UTF-8 only to make the failure message readable.
  EXPECT_TRUE(WcsEqual(font.chineseFace.get(), chinese)) << Utf16ToUtf8(font.chineseFace.get());
  EXPECT_TRUE(WcsEqual(font.latinFace.get(), latin)) << Utf16ToUtf8(font.latinFace.get());
  EXPECT_EQ(font.chineseSize, chineseSize);
  EXPECT_EQ(font.latinSize, latinSize);
  EXPECT_EQ(font.chineseBold, chineseBold);
  EXPECT_EQ(font.latinBold, latinBold);
  EXPECT_EQ(font.color1, color1);
  EXPECT_EQ(font.color2, color2);
}

TEST(SkinFileInitialCfg, ReadsTheUnitedWindowsFontsAndCaret) {
  // A divided window with fonts and a caret of its own comes first: only the united window counts.
  const std::string divide = Control(
      "DivideDialog", "分窗口的主窗体", "",
      Control("CompDialog", "输入窗",
              Member("CompFont", Attr("chfont_name", "仿宋") + Attr("english_color", "0x999999")) +
                  Cursor(Attr("color", "0x00ff00") + Attr("weight", "5"))));
  const std::string document =
      Document(divide + Unite(CompFont() + CandFont() + Cursor(Attr("color", "0x0000ff") + Attr("weight", "2"))));
  CZvCtrlXmlMgr manager;
  SkinInitialCfg cfg;
  // The caller's own manager is passed so that the next check can see which module its template
  // was given.
  ASSERT_EQ(BuildFromSkinFile(document.c_str(), &cfg, u"skin-guid", &manager), 1);
  EXPECT_EQ(manager.GetTemplate()->GetModule(), GetBuiltinResourceTable());
  EXPECT_TRUE(WcsEqual(cfg.skinGuid.get(), u"skin-guid"));
  ExpectFont(cfg.compFont, u"黑体", u"Verdana", 14, 11, 1, 0, 0x112233, 0x445566);
  ExpectFont(cfg.candFont, u"楷体", u"Tahoma", 16, 13, 0, 1, 0x778899, 0xaabbcc);
  // The weight is stored as the length of the list: weight 2 gives two entries of the same colour.
  ASSERT_EQ(cfg.cursorColors.size(), 2u);
  for (const auto& item : cfg.cursorColors) {
    EXPECT_EQ(item->color, 0x0000ffu);  // red 0xff
    EXPECT_EQ(item->alpha, 255);
  }
  EXPECT_TRUE(cfg.borderColors.empty());
  // A configuration that was not built still holds 0xff00ff here, as the empty GUID case below
  // shows, so 0 is a value set by the build.
  EXPECT_EQ(cfg.groundColor, 0u);
  EXPECT_TRUE(cfg.defaultButtons.empty());
  EXPECT_TRUE(cfg.shownButtons.empty());
}

TEST(SkinFileInitialCfg, MissingFontValuesTakeTheReaderDefaults) {
  const std::string caret = Cursor(Attr("color", "0x0000ff") + Attr("weight", "1"));
  // These attributes are present but have no value, and they count as missing. That differs from
  // value="", which is read as a value: an empty enfont_bold gives 0 and not the default 1.
  const std::string valueless = "<ATTRIBUTE name=\"chfont_size\"/><ATTRIBUTE name=\"enfont_bold\"/>"
                                "<ATTRIBUTE name=\"english_color\"/><ATTRIBUTE name=\"chfont_name\"/>";
  const std::string cases[] = {
      Unite(caret),                                                  // no font members
      Unite(Member("CompFont", valueless) + Member("CandFont", valueless) + caret),  // no values
      Unite(Member("CompFont", "") + Member("CandFont", "<OTHER/>") + caret),  // members without attributes
  };
  for (const std::string& unite : cases) {
    SkinInitialCfg cfg;
    // The result is 1 only because every case carries a caret with weight 1; missing fonts alone
    // do not make the build fail.
    EXPECT_EQ(BuildFromSkinFile(Document(unite).c_str(), &cfg), 1) << unite;
    // Faces fall back to the font record's own; sizes 12, Latin bold 1, colours 0.
    ExpectFont(cfg.compFont, u"宋体", u"Arial", 12, 12, 0, 1, 0, 0);
    ExpectFont(cfg.candFont, u"宋体", u"Arial", 12, 12, 0, 1, 0, 0);
  }
}

// Each case sets one attribute and names the field it should reach through a member pointer.
// Exactly one of intField and colorField is set; the other is null.
TEST(SkinFileInitialCfg, MalformedAndHostileFontValues) {
  struct Case {
    const char* attribute;
    const char* value;
    int ZV_DLG_FONT_T::*intField;
    COLORREF ZV_DLG_FONT_T::*colorField;
    // Wide enough to hold both a negative int and an unsigned COLORREF unchanged, so one
    // comparison serves both kinds of field.
    int64_t expected;
  };
  const Case cases[] = {
      {"chfont_size", "abc", &ZV_DLG_FONT_T::chineseSize, nullptr, 12},            // no digits: 0, the default size
      {"chfont_size", " +20px", &ZV_DLG_FONT_T::chineseSize, nullptr, 20},         // read up to the first non-digit
      {"chfont_size", "99999999999999", &ZV_DLG_FONT_T::chineseSize, nullptr, 64},  // saturated, then limited
      {"enfont_size", "-7", &ZV_DLG_FONT_T::latinSize, nullptr, -7},               // negative sizes stay
      {"enfont_bold", "", &ZV_DLG_FONT_T::latinBold, nullptr, 0},                  // empty is a value: not the default 1
      {"english_color", "zz", nullptr, &ZV_DLG_FONT_T::color1, 0},
      {"english_color", "  0X00ff00", nullptr, &ZV_DLG_FONT_T::color1, 0x00ff00},
      {"chinese_color", "b66d32", nullptr, &ZV_DLG_FONT_T::color2, 0xb66d32},
  };
  for (const Case& c : cases) {
    // The caret is there only so that the build succeeds and the font value is the one thing under
    // test.
    const std::string unite = Unite(Member("CompFont", Attr(c.attribute, c.value)) +
                                    Cursor(Attr("color", "1") + Attr("weight", "1")));
    SkinInitialCfg cfg;
    EXPECT_EQ(BuildFromSkinFile(Document(unite).c_str(), &cfg), 1) << c.attribute << "=" << c.value;
    // -7 stays -7 here, and a colour such as 0xb66d32 is widened without a sign.
    const int64_t got = c.intField ? cfg.compFont.*c.intField : static_cast<int64_t>(cfg.compFont.*c.colorField);
    EXPECT_EQ(got, c.expected) << c.attribute << "=" << c.value;
  }

  // An empty face gives the record's default face; an over-long one is kept whole and still
  // makes a font (the font layer cuts the name).
  const std::string longFace(4000, 'W');
  // The weight is enough for the build to succeed; no caret colour is needed.
  const std::string unite = Unite(Member("CompFont", Attr("chfont_name", "") + Attr("enfont_name", longFace)) +
                                  Cursor(Attr("weight", "1")));
  SkinInitialCfg cfg;
  ASSERT_EQ(BuildFromSkinFile(Document(unite).c_str(), &cfg), 1);
  EXPECT_TRUE(WcsEqual(cfg.compFont.chineseFace.get(), u"宋体"));
  // All 4000 characters are still in the record, so nothing shortens the name between the XML and
  // the font.
  EXPECT_EQ(WcsLen(cfg.compFont.latinFace.get()), longFace.size());
  EXPECT_NE(cfg.compFont.GetEnglishFont(), nullptr);
}

// The weight decides two things at once: how many entries the colour list gets, and whether the
// build succeeds at all. A missing, empty, zero or negative weight gives no entries and a failed
// build, even when a colour is present.
TEST(SkinFileInitialCfg, CaretNeedsAPositiveWeight) {
  struct Case {
    const char* what;
    std::string members;
    // The expected number of colour entries; 0 also means that the build is expected to fail.
    size_t entries;
    COLORREF color;
  };
  const Case cases[] = {
      {"weight 3", Cursor(Attr("color", "0x32") + Attr("weight", "3")), 3, 0x32},
      {"no colour", Cursor(Attr("weight", "1")), 1, 0},
      {"huge weight is limited", Cursor(Attr("color", "0x32") + Attr("weight", "99999999999")),
       static_cast<size_t>(CSkinXmlDfuInfo::kMaxCursorWeight), 0x32},
      {"no Cursor member", "", 0, 0},
      {"colour only", Cursor(Attr("color", "0x32")), 0, 0},
      {"weight without value", Cursor(Attr("color", "0x32") + "<ATTRIBUTE name=\"weight\"/>"), 0, 0},
      {"empty weight", Cursor(Attr("weight", "")), 0, 0},
      {"zero weight", Cursor(Attr("weight", "0")), 0, 0},
      {"negative weight", Cursor(Attr("weight", "-3")), 0, 0},
      {"lower-case member", Member("cursor", Attr("weight", "2")), 0, 0},
  };
  for (const Case& c : cases) {
    SkinInitialCfg cfg;
    // The composition font is included in every case so that the last check can tell whether the
    // fonts were read although the caret failed.
    const BOOL ok = BuildFromSkinFile(Document(Unite(CompFont() + c.members)).c_str(), &cfg);
    EXPECT_EQ(ok, c.entries > 0 ? 1 : 0) << c.what;
    // The GUID is set only by a successful build, so a null GUID marks a configuration that must
    // not be applied.
    EXPECT_EQ(cfg.skinGuid != nullptr, c.entries > 0) << c.what;
    ASSERT_EQ(cfg.cursorColors.size(), c.entries) << c.what;
    // back() on an empty list is undefined, so the colour is looked at only where entries are
    // expected.
    if (c.entries > 0) {
      EXPECT_EQ(cfg.cursorColors.back()->color, c.color) << c.what;
    }
    // The other parts ran all the same.
    EXPECT_EQ(cfg.compFont.color1, 0x112233u) << c.what;
  }
}

TEST(SkinFileInitialCfg, WithoutAUsableUnitedWindowTheBuildFails) {
  const std::string statusOnly = Document(Control("StatusDialog", "输入法状态栏", ""));
  const std::string otherName =
      Document(Control("UniteDialog", "同窗口", CompFont() + Cursor(Attr("weight", "1"))));
  // Dropping the first ten characters removes "<CONTROL c", so the text starts with "lass=" and
  // its closing tag has no opening partner. The window inside would otherwise be usable, so only
  // the parse error can make this case fail.
  const std::string broken = Unite(CompFont() + Cursor(Attr("weight", "1"))).substr(10);
  struct Case {
    const char* what;
    const char* document;
    bool withManager;
  };
  // The document pointers refer to the strings above, which have to outlive the loop.
  const Case cases[] = {
      {"no manager", nullptr, false},
      {"no documents", nullptr, true},
      {"no united window", statusOnly.c_str(), true},
      {"a window of another name", otherName.c_str(), true},
      {"a document that does not parse", broken.c_str(), true},
  };
  for (const Case& c : cases) {
    SkinInitialCfg cfg;
    // Puts old contents into the configuration first. With an empty one the checks below could not
    // tell a build that clears its target from one that leaves it alone.
    SetOwnedText(u"old", &cfg);
    cfg.cursorColors.push_back(std::make_unique<ColorItem>(1));
    BOOL ok;
    // The case without a manager calls the builder directly, because BuildFromSkinFile would
    // replace the null with a manager of its own.
    if (c.withManager) {
      ok = BuildFromSkinFile(c.document, &cfg);
    } else {
      CSkinXmlDfuInfo info;
      ok = info.GetLoadedSkinInitialCfg(&cfg, GetBuiltinResourceTable(), 1, u"skin-guid", nullptr, nullptr);
    }
    EXPECT_EQ(ok, 0) << c.what;
    EXPECT_EQ(cfg.skinGuid, nullptr) << c.what;
    EXPECT_TRUE(cfg.cursorColors.empty()) << c.what;
    // The document in the "another name" case does set this colour, to 0x112233, so the default
    // shows that its font was not picked up.
    EXPECT_EQ(cfg.compFont.color1, ZV_DLG_FONT_T::kDefaultColor1) << c.what;  // nothing read, reset kept
    EXPECT_EQ(cfg.groundColor, 0u) << c.what;
  }
  // A usable united window with an empty GUID fails before anything is read.
  SkinInitialCfg cfg;
  // The document is the kind that builds successfully elsewhere, so the empty GUID is the only
  // cause of the failure.
  EXPECT_EQ(BuildFromSkinFile(Document(Unite(CompFont() + Cursor(Attr("weight", "1")))).c_str(), &cfg, u""), 0);
  EXPECT_EQ(cfg.compFont.color1, ZV_DLG_FONT_T::kDefaultColor1);
  // Differs from the 0 that the failed builds above leave, which shows that the empty GUID stops
  // the build at an earlier point.
  EXPECT_EQ(cfg.groundColor, 0xff00ffu);
}

// Through the engine global: a loaded skin's fonts and caret become the engine's and its windows'.
class SkinFileInitialCfgEndToEnd : public defaultwindowtest::AttachedLibrary {
 protected:
  // The process id in the folder name keeps test processes running side by side apart. Tests in
  // one process share the path, so the folder is emptied first and whatever an earlier run left is
  // gone.
  void SetUp() override {
    AttachedLibrary::SetUp();
    folder = std::filesystem::temp_directory_path() / ("initcfg_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The library is torn down first, and only then are the files it was loaded from removed.
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(folder);
  }

  // A skin with the three top-level windows whose united window carries uniteMembers.
  void WriteSkin(const std::filesystem::path& to, const std::string& uniteMembers) {
    // Creates the folder when it is missing, so a skin can also be written into a subfolder of
    // another. All skins written here share one GUID and name; only the path and the members of
    // the united window differ.
    std::filesystem::create_directories(to);
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // on disk before Load reads it.
    std::ofstream(to / "skininfo-ver2.0.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"2.0\" "
           "guid=\"5d1e0c2a-7f3b-4c6d-9e8f-0a1b2c3d4e5f\" name=\"t\" type=\"1\"/></SKININFO>";
    std::ofstream(to / "skinConfig2.0.xml")
        << Document(Control("StatusDialog", "输入法状态栏", "") + Unite(uniteMembers) +
                    Control("DivideDialog", "分窗口的主窗体", "",
                            Control("CompDialog", "输入窗", "") + Control("CandDialog", "候选窗", "")));
  }
  BOOL Load(const std::filesystem::path& path) {
    // The export takes UTF-16 while the path here is converted from UTF-8. The string is kept in a
    // variable so that c_str() stays valid during the call.
    const std::u16string wide = Utf8ToUtf16(std::filesystem::absolute(path).string());
    return OndrixSknEng_LoadSkinFile(wide.c_str(), 2, 0, 1);
  }

  std::filesystem::path folder;
};

TEST_F(SkinFileInitialCfgEndToEnd, ExampleSkinsFontsAndCaretReachTheWindows) {
  // Loads the example from the source tree, so the fonts and colours expected below have to follow
  // any change to that skin.
  ASSERT_TRUE(Load(std::filesystem::path(SKNENG_SOURCE_DIR) / "examples" / "example-skin"));
  ASSERT_EQ(global->GetSkinKind(), SKIN_KIND_FILE);
  ASSERT_NE(global->GetInitialCfg()->skinGuid, nullptr);
  // The GUID in the configuration must be that of the skin just loaded; comparing the two rules
  // out a configuration left over from another skin.
  EXPECT_TRUE(WcsEqual(global->GetInitialCfg()->skinGuid.get(), global->GetSkinInfo()->guid.get()));
  ExpectFont(*global->GetCompFontRecord(), u"宋体", u"Arial", 12, 12, 0, 0, 0x6d4a1f, 0x333333);
  ExpectFont(*global->GetCandFontRecord(), u"宋体", u"Arial", 12, 12, 0, 0, 0x333333, 0x8a7a00);
  ASSERT_EQ(global->GetCaretColorList().size(), 1u);
  EXPECT_EQ(global->GetCaretColorList()[0]->color, 0x8a7a00u);
  EXPECT_TRUE(global->GetBorderColorList().empty());

  CMemDIBSprite* preview = nullptr;
  int skinOk = -1;
  // The preview is drawn before the united window is examined. The checks after it expect the same
  // values as the global holds, now in the window's own records.
  ASSERT_TRUE(OndrixSknEng_GetSkinPreview(&preview, &skinOk, 0xFFFFFFFF, 9, 1));
  std::unique_ptr<CMemDIBSprite> owned(preview);
  CZvSkinUniteDlg* unite = engine->GetUniteDlg();
  ASSERT_NE(unite, nullptr);
  COLORREF caret = 0;
  int weight = 0;
  unite->GetCursor(&caret, &weight);
  EXPECT_EQ(caret, 0x8a7a00u);
  // Matches the single entry in the global's caret list: the number of entries comes back as the
  // weight.
  EXPECT_EQ(weight, 1);
  EXPECT_EQ(unite->GetCompFontRecord()->color1, 0x6d4a1fu);
  EXPECT_EQ(unite->GetCandFontRecord()->color2, 0x8a7a00u);
}

TEST_F(SkinFileInitialCfgEndToEnd, ASkinWithoutCaretWeightKeepsNothingOfThePreviousSkin) {
  // Weight 2 and fonts unlike the defaults make anything left over from this skin visible after
  // the second load.
  WriteSkin(folder, CompFont() + Cursor(Attr("color", "0x0000ff") + Attr("weight", "2")));
  ASSERT_TRUE(Load(folder));
  ASSERT_EQ(global->GetSkinKind(), SKIN_KIND_FILE);
  ExpectFont(*global->GetCompFontRecord(), u"黑体", u"Verdana", 14, 11, 1, 0, 0x112233, 0x445566);
  ASSERT_EQ(global->GetCaretColorList().size(), 2u);
  EXPECT_EQ(global->GetCaretColorList()[1]->color, 0x0000ffu);
  // No CandFont member: the reader's defaults.
  ExpectFont(*global->GetCandFontRecord(), u"宋体", u"Arial", 12, 12, 0, 1, 0, 0);

  // Another skin whose caret has no weight: its build fails, so the engine applies nothing and
  // keeps the fonts and colours it reset on loading.
  WriteSkin(folder / "second", CompFont() + Cursor(Attr("color", "0x0000ff")));
  // The load as a whole succeeds and the skin stays a file skin; only its initial configuration
  // fails, which the null GUID below shows.
  ASSERT_TRUE(Load(folder / "second"));
  ASSERT_EQ(global->GetSkinKind(), SKIN_KIND_FILE);
  EXPECT_EQ(global->GetInitialCfg()->skinGuid, nullptr);
  EXPECT_TRUE(global->GetCaretColorList().empty());
  // Both skins set this colour to 0x112233 and the Chinese size to 14. Finding the default colour
  // and size 12 therefore shows that neither the previous skin's values nor the partly read new
  // ones reached the engine.
  EXPECT_EQ(global->GetCompFontRecord()->color1, ZV_DLG_FONT_T::kDefaultColor1);
  EXPECT_EQ(global->GetCompFontRecord()->chineseSize, 12);
}

}  // namespace
