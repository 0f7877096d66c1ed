/*
 * Tests how the global chooses between a requested skin and the built-in one, and how it reports
 * that choice. A load first decides whether the request differs from what is loaded; if so it
 * tries the skin, and on failure it selects the built-in skin, marks the fallback and forgets the
 * path. Generation counters tell users of the global that the skin or the style moved, so the
 * tests measure differences in them rather than absolute values. Most tests use a private global
 * instead of the process singleton, so no library attach is needed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/LibraryMain.h"
#include "engine/SharedRecords.h"
#include "engine/SkinEngGlobal.h"
#include "platform/Module.h"
#include "platform/WinString.h"
#include "storage/SkinFileInfoXml.h"
#include "storage/SkinFileMgr.h"

namespace {

// Keeps a null string distinct from an empty one and makes it printable when a comparison fails.
std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

class GlobalLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { global_->Initialize(GetBuiltinResourceTable()); }

  // Loads and answers how far the skin generation moved.
  int Load(const WCHAR* folder, const WCHAR* file, int mode = SKIN_OPEN_PACKAGE, int stamp = 0) {
    // The callers compare the difference with zero only: above zero means the skin was selected
    // anew, zero means the request was recognized as already loaded. The load itself has to answer
    // 1 in both cases, also when it falls back.
    const int before = global_->GetSkinGeneration();
    EXPECT_EQ(global_->LoadSkinFile(folder, file, mode, stamp), 1);
    return global_->GetSkinGeneration() - before;
  }
  // Name, guid and version are the same whether the built-in skin was asked for or used as a
  // fallback, so the fellBack mark is the only difference and is passed in.
  void ExpectBuiltinSkin(int fellBack) {
    EXPECT_EQ(global_->GetSkinKind(), SKIN_KIND_DEFAULT);
    EXPECT_EQ(global_->IsFellBack(), fellBack);
    EXPECT_EQ(Text(global_->GetSkinInfo()->guid.get()), u"10000000-0000-0000-0000-000000000001");
    EXPECT_EQ(Text(global_->GetSkinInfo()->name.get()), u"默认皮肤");
    EXPECT_EQ(global_->GetSkinInfo()->major, 2);
    EXPECT_EQ(global_->GetSkinInfo()->minor, 0);
  }

  std::unique_ptr<CSkinEngGlobal> global_ = std::make_unique<CSkinEngGlobal>();
};

// The first folder, file and stamp are the request; loadedFolder, loadedFile and storedStamp are
// what the global remembers of the last load.
struct ReloadCase {
  const char* what;
  const WCHAR* folder;
  const WCHAR* file;
  int stamp;
  const WCHAR* loadedFolder;
  const WCHAR* loadedFile;
  int storedStamp;
  bool reload;
};

TEST(SkinReloadDecisionTest, ReloadsOnlyForAnotherSkinOrANewStampOfTheCurrentSkin) {
  // Paths are compared exactly, with null and empty counted as equal. A changed stamp matters only
  // when the file is named exactly CurrentSkin.skn and has a folder: stamp 8 against 7 reloads
  // there, while 5 against 1 for blue.skn does not.
  const ReloadCase cases[] = {
      {"same package", u"\\s", u"blue.skn", 5, u"\\s", u"blue.skn", 1, false},
      {"other file", u"\\s", u"red.skn", 0, u"\\s", u"blue.skn", 0, true},
      {"other folder", u"\\t", u"blue.skn", 0, u"\\s", u"blue.skn", 0, true},
      {"letter case counts", u"\\s", u"Blue.skn", 0, u"\\s", u"blue.skn", 0, true},
      {"null equals empty", nullptr, nullptr, 3, u"", u"", 0, false},
      {"null against a path", nullptr, nullptr, 0, u"\\s", u"blue.skn", 0, true},
      {"current skin, same stamp", u"\\s", u"CurrentSkin.skn", 7, u"\\s", u"CurrentSkin.skn", 7, false},
      {"current skin, new stamp", u"\\s", u"CurrentSkin.skn", 8, u"\\s", u"CurrentSkin.skn", 7, true},
      {"current skin name is exact", u"\\s", u"currentskin.skn", 8, u"\\s", u"currentskin.skn", 7, false},
      {"current skin needs a folder", u"", u"CurrentSkin.skn", 8, u"", u"CurrentSkin.skn", 7, false},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SkinRequestNeedsReload(c.folder, c.file, c.stamp, c.loadedFolder, c.loadedFile, c.storedStamp),
              c.reload);
  }
}

TEST_F(GlobalLoadTest, NullPathSelectsTheBuiltinSkinOnce) {
  EXPECT_EQ(global_->GetSkinKind(), SKIN_KIND_NONE);
  EXPECT_GT(Load(nullptr, nullptr), 0);
  ExpectBuiltinSkin(0);
  EXPECT_EQ(global_->IsLoadedOnce(), 1);
  const int style = global_->GetStyleGeneration();
  // Asked again with another stamp, nothing reloads and the style generation stays, yet the new
  // stamp 9 is stored.
  EXPECT_EQ(Load(nullptr, nullptr, SKIN_OPEN_PACKAGE, 9), 0);
  EXPECT_EQ(global_->GetStyleGeneration(), style);
  EXPECT_EQ(global_->GetStamp(), 9);
  ExpectBuiltinSkin(0);
}

TEST_F(GlobalLoadTest, FailedLoadFallsBackAndIsTriedAgain) {
  const SkinPathParts parts = SplitHostSkinPath(u"/no/such/folder/CurrentSkin.skn");
  EXPECT_GT(Load(parts.Folder(), parts.File(), SKIN_OPEN_PACKAGE, 4), 0);
  ExpectBuiltinSkin(1);
  // The forgotten path is what allows a retry: had the failed path been kept, the next identical
  // request would look already loaded and never be tried again.
  EXPECT_TRUE(global_->GetLoadedFolder().empty());
  EXPECT_TRUE(global_->GetLoadedFile().empty());
  // The same path and stamp again: the path was forgotten, so it is tried again.
  EXPECT_GT(Load(parts.Folder(), parts.File(), SKIN_OPEN_PACKAGE, 4), 0);
  ExpectBuiltinSkin(1);
  // A request for the built-in skin does not repeat the failed load: it selects the built-in
  // skin without a failure, and asked again, nothing reloads.
  EXPECT_GT(Load(nullptr, nullptr), 0);
  ExpectBuiltinSkin(0);
  EXPECT_EQ(Load(nullptr, nullptr), 0);
  ExpectBuiltinSkin(0);
}

TEST_F(GlobalLoadTest, EmptyPathIsAFailedLoadNotTheBuiltinRequest) {
  // The reload decision treats null and empty alike, but the load does not: only null pointers ask
  // for the built-in skin, while empty strings are a path that fails and sets the fallback mark.
  EXPECT_GT(Load(u"", u""), 0);
  ExpectBuiltinSkin(1);
}

// An unpacked skin folder with an information document and one dialog document.
class SkinFolder {
 public:
  // Writes both documents before returning, so the folder is complete when a test loads it; the
  // streams are closed by then. The version and the dialog class are the two things a test varies.
  // The process id in the folder name keeps test processes running at once apart.
  SkinFolder(const char* version, const char* dialogClass) {
    dir_ = std::filesystem::temp_directory_path() / ("skneng_core_skin_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "skininfo-ver2.0.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"" << version
        << "\" guid=\"AAAA\" name=\"n\"/></SKININFO>";
    std::ofstream dialogs(dir_ / "skinConfig2.0.xml");
    dialogs << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>";
    // The status window, the united window and the divided window, each under the name by which a
    // skin provides it; all three get the same class.
    for (const char* name : {"输入法状态栏", "同窗口的主窗体", "分窗口的主窗体"}) {
      dialogs << "<CONTROL class=\"" << dialogClass << "\"><CTRL_PROPE><MEMBER name=\"Name\"><ATTRIBUTE name=\"name\" value=\""
              << name << "\"/></MEMBER></CTRL_PROPE></CONTROL>";
    }
    dialogs << "</SKIN>";
  }
  // Removes the folder at the end of the test, so the object must stay in scope until the last
  // load from it.
  ~SkinFolder() { std::filesystem::remove_all(dir_); }
  SkinPathParts Parts() const { return SplitHostSkinPath(Utf8ToUtf16(dir_.string()).c_str()); }

 private:
  std::filesystem::path dir_;
};

TEST_F(GlobalLoadTest, SkinFolderWhoseDialogsCannotBuildTheWindowsFallsBack) {
  // Three dialogs of the right names but of a class that builds no status, united or divided
  // window: loading it would leave nothing to show, so it counts as a failed load.
  SkinFolder folder("2.0", "Dialog");
  const SkinPathParts parts = folder.Parts();
  EXPECT_GT(Load(parts.Folder(), parts.File(), SKIN_OPEN_FOLDER), 0);
  ExpectBuiltinSkin(1);
}

TEST_F(GlobalLoadTest, SkinOfAnotherMajorVersionFallsBack) {
  // The information document carries major version 3, while the built-in skin reports 2; a skin of
  // another major version is refused and handled like any failed load.
  SkinFolder folder("3.0", "StatusDialog");
  const SkinPathParts parts = folder.Parts();
  EXPECT_GT(Load(parts.Folder(), parts.File(), SKIN_OPEN_FOLDER), 0);
  ExpectBuiltinSkin(1);
  EXPECT_GT(Load(parts.Folder(), parts.File(), SKIN_OPEN_FOLDER), 0);  // tried again
}

TEST_F(GlobalLoadTest, DisplayStyleBumpsTheStyleGenerationOnlyOnAChange) {
  struct StyleCase {
    int style, subStyle;
    int flag, placement;
    bool bumps;
  };
  // The rows build on each other, starting from flag 0 and placement 0. Only style 1 sets the
  // flag, and only style 1 with subStyle 1 sets the placement. The generation follows these
  // derived values, not the arguments: {1, 4} after {1, 1} drops the placement from 1 to 0 and
  // bumps, but {1, 2} after {1, 4} leaves 1, 0 and does not.
  const StyleCase cases[] = {
      {2, 1, 0, 0, false}, {2, 1, 0, 0, false}, {1, 1, 1, 1, true},  {1, 1, 1, 1, false},
      {1, 4, 1, 0, true},  {1, 2, 1, 0, false}, {1, 0, 1, 0, false}, {0, 1, 0, 0, true},
      {1, 1, 1, 1, true},  {3, 1, 0, 0, true},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "SetDisplayStyle(" << c.style << ", " << c.subStyle << ")");
    const int before = global_->GetStyleGeneration();
    global_->SetDisplayStyle(c.style, c.subStyle);
    EXPECT_EQ(global_->GetDisplayStyle(), c.flag);
    EXPECT_EQ(global_->GetCandPlacement(), c.placement);
    EXPECT_EQ(global_->GetStyleGeneration() - before, c.bumps ? 1 : 0);
  }
}

TEST_F(GlobalLoadTest, BorderColorsOnlyForTheBuiltinSkin) {
  ColorList list;
  // One known item and a known ground colour, so that the refused call below can be shown to leave
  // both outputs as they were.
  list.push_back(std::make_unique<ColorItem>(0x123456));
  COLORREF ground = 1;
  EXPECT_EQ(global_->GetBorderColors(&list, &ground), 0);  // nothing loaded
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->color, 0x123456u);
  EXPECT_EQ(ground, 1u);

  Load(nullptr, nullptr);
  EXPECT_EQ(global_->GetBorderColors(&list, &ground), 1);
  // Equal sizes show that the list is replaced: the item put in above does not remain beside the
  // copied ones.
  EXPECT_EQ(list.size(), global_->GetBorderColorList().size());
  EXPECT_EQ(ground, global_->GetGroundColor());
}

TEST_F(GlobalLoadTest, BuiltinSkinShowsItsStatusButtonGroups) {
  // Ten entries exist before any load, all zero, so the list can be indexed without a skin.
  EXPECT_EQ(global_->GetStatusButtonFlagList(), std::vector<int>(10, 0));
  Load(nullptr, nullptr);
  EXPECT_EQ(global_->GetStatusButtonFlagList(), (std::vector<int>{1, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
  // Clearing puts the ten zeros back rather than emptying the list, so its length stays fixed.
  global_->ClearSkinResources();
  EXPECT_EQ(global_->GetStatusButtonFlagList(), std::vector<int>(10, 0));
}

TEST_F(GlobalLoadTest, FontCopiesComeFromTheGlobal) {
  ZV_DLG_FONT_T font;
  // Filled with unlike values first, so that a match with the global's record below comes from the
  // copy and not from what the font already held.
  font.Set(u"X", u"Y", 30, 31, 1, 1, 1, 2);
  EXPECT_EQ(global_->GetCompFont(&font), 1);
  EXPECT_EQ(Text(font.chineseFace.get()), Text(global_->GetCompFontRecord()->chineseFace.get()));
  EXPECT_EQ(font.chineseSize, global_->GetCompFontRecord()->chineseSize);
  EXPECT_EQ(font.color2, global_->GetCompFontRecord()->color2);
  EXPECT_EQ(global_->GetCandFont(nullptr), 0);
}

}  // namespace
