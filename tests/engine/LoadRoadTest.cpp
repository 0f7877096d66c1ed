// The load road through the exports, with the test font backend: which requests reload and what
// a repeated, failed or re-moded request shows; which dialog documents a skin is read from;
// deferred loads; empty canvases; names inside and outside the skin folder; huge files; and the
// united window's fonts reaching divided windows that carry none.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/ZvSkinDivideDlg.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "storage/PackageFormat.h"
#include "storage/SkinFileMgr.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/engine/TestSkin.h"

namespace {

using defaultwindowtest::PixelAt;
using Picture = std::unique_ptr<CMemDIBSprite>;
using namespace testskin;

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr COLORREF kBuiltIn = 0xFFFFFFFF;  // expected "colour" of the built-in skin in the tables

bool SamePixels(CMemDIBSprite* a, CMemDIBSprite* b) {
  if (!a || !b) return a == b;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || !a->GetBits() || !b->GetBits()) {
    return false;
  }
  const size_t bytes = static_cast<size_t>(a->GetWidth()) * static_cast<size_t>(a->GetHeight()) * 4;
  return std::memcmp(a->GetBits(), b->GetBits(), bytes) == 0;
}

class LoadRoad : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    root = std::filesystem::temp_directory_path() / ("skneng_loadroad_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(root);
  }
  void Reattach() {
    AttachedLibrary::TearDown();
    AttachedLibrary::SetUp();
  }

  // Loads a path below root ("" is the empty path, nullopt the null path).
  BOOL Load(const std::optional<std::string>& relative, int mode, int stamp = 0, BOOL updateNow = 1) {
    if (!relative) return OndrixSknEng_LoadSkinFile(nullptr, mode, stamp, updateNow);
    const std::u16string wide = relative->empty() ? u"" : Utf8ToUtf16((root / *relative).string());
    return OndrixSknEng_LoadSkinFile(wide.c_str(), mode, stamp, updateNow);
  }

  // The status bar preview: skinOk, and the colour of its middle (kBuiltIn for the built-in bar).
  struct Seen {
    int skinOk = -1;
    COLORREF colour = 0;
  };
  Seen Status() {
    CMemDIBSprite* raw = nullptr;
    Seen seen;
    OndrixSknEng_GetStatusBarPreview(&raw, &seen.skinOk, 1, 1, kWhite);
    Picture picture(raw);
    if (!picture) return seen;
    seen.colour = global->GetSkinKind() == SKIN_KIND_DEFAULT ? kBuiltIn : PixelAt(picture.get(), 50, 12).Colour();
    return seen;
  }

  struct CompCand {
    BOOL result = 0;
    Picture composition, candidates, combined;
  };
  CompCand CompCandPreview(BOOL forceRedraw) {
    CMemDIBSprite* a = nullptr;
    CMemDIBSprite* b = nullptr;
    CMemDIBSprite* c = nullptr;
    int skinOk = -1;
    CompCand out;
    out.result = OndrixSknEng_GetCompCandPreview(&a, &b, &c, &skinOk, forceRedraw, 1, kWhite);
    out.composition.reset(a);
    out.candidates.reset(b);
    out.combined.reset(c);
    return out;
  }

  std::filesystem::path root;
};

TEST_F(LoadRoad, RequestsReloadOnlyWhenTheyAskForAnotherSkin) {
  WriteFolder(root / "plain", MakeSkin(0x404040));
  // Three per-window documents in place of the one.
  SkinFiles split = MakeSkin(0x808080);
  const Windows w;
  split.pop_back();
  Put(&split, "skinConfig-status-ver2.0.xml", Document(StatusWindow(w)));
  Put(&split, "skinConfig-unite-ver2.0.xml", Document(UniteWindow(w)));
  Put(&split, "skinConfig-divide-ver2.0.xml", Document(DivideWindow(w)));
  WriteFolder(root / "split", split);
  SkinFiles incomplete = split;
  incomplete.pop_back();  // no divided window
  WriteFolder(root / "incomplete", incomplete);
  // Both kinds: the one document wins, and the per-window ones are not read at all.
  Windows three;
  three.background = "three.png";
  SkinFiles both = MakeSkin(0xC0C0C0);
  Put(&both, "three.png", SolidPng(8, 8, 0x30C030));
  Put(&both, "skinConfig-status-ver2.0.xml", Document(StatusWindow(three)));
  Put(&both, "skinConfig-unite-ver2.0.xml", Document(UniteWindow(three)));
  Put(&both, "skinConfig-divide-ver2.0.xml", Document(DivideWindow(three)));
  WriteFolder(root / "both", both);
  WriteFolder(root / "blue.v2", MakeSkin(0x206020));
  SkinFiles broken = MakeSkin(0x602060);
  broken.erase(broken.begin());  // no information document yet
  WriteFolder(root / "broken", broken);
  WritePackage(root / "CurrentSkin.skn", MakeSkin(0xA0A0A0));

  struct Step {
    const char* what;
    std::optional<std::string> path;
    int mode;
    int stamp;
    int skinOk;
    COLORREF colour;
    std::function<void()> before;
  };
  const Step steps[] = {
      {"a skin folder", "plain", 2, 0, 1, 0x404040, nullptr},
      {"the same path again is not reloaded", "plain", 2, 0, 1, 0x404040,
       [&] { WriteFolder(root / "plain", MakeSkin(0x505050)); }},
      {"the same path in a package mode is another request", "plain", 1, 0, 0, kBuiltIn, nullptr},
      {"and back in folder mode it loads again", "plain", 2, 0, 1, 0x505050, nullptr},
      {"an empty path fails", "", 2, 0, 0, kBuiltIn, nullptr},
      {"an empty path fails again", "", 2, 0, 0, kBuiltIn, nullptr},
      {"the null path is the built-in skin", std::nullopt, 0, 0, 1, kBuiltIn, nullptr},
      {"three per-window documents", "split", 2, 0, 1, 0x808080, nullptr},
      {"a missing per-window document falls back", "incomplete", 2, 0, 0, kBuiltIn, nullptr},
      {"the one document wins over the three", "both", 2, 0, 1, 0xC0C0C0, nullptr},
      {"a folder whose name holds a dot", "blue.v2", 2, 0, 1, 0x206020, nullptr},
      {"the dotted folder in a package mode is no package", "blue.v2", 1, 0, 0, kBuiltIn, nullptr},
      {"the current skin", "CurrentSkin.skn", 1, 1, 1, 0xA0A0A0, nullptr},
      {"the current skin with the old stamp is not reloaded", "CurrentSkin.skn", 1, 1, 1, 0xA0A0A0,
       [&] { WritePackage(root / "CurrentSkin.skn", MakeSkin(0x909090)); }},
      {"the current skin with a new stamp reloads", "CurrentSkin.skn", 1, 2, 1, 0x909090, nullptr},
      {"a failed load", "broken", 2, 0, 0, kBuiltIn, nullptr},
      {"the failed load retried once mended", "broken", 2, 0, 1, 0x602060,
       [&] { WriteFolder(root / "broken", {{"skininfo-ver2.0.xml", InfoDocument()}}); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    EXPECT_EQ(Load(step.path, step.mode, step.stamp), 1);
    const Seen seen = Status();
    EXPECT_EQ(seen.skinOk, step.skinOk);
    EXPECT_EQ(seen.colour, step.colour);
  }
}

TEST_F(LoadRoad, FirstPreviewAfterADeferredLoadEqualsTheSecond) {
  WriteFolder(root / "skin", MakeSkin(0x404040));
  for (const std::optional<std::string>& path : {std::optional<std::string>(), std::optional<std::string>("skin")}) {
    for (int style : {0, 1}) {
      SCOPED_TRACE(std::string(path ? "skin folder" : "built-in") + " style " + std::to_string(style));
      Reattach();
      OndrixSknEng_SetDisplayStyle(style, 0);
      ASSERT_EQ(Load(path, 2, 0, 0), 1);
      CompCand first = CompCandPreview(0);
      CompCand second = CompCandPreview(0);
      EXPECT_EQ(first.result, 1);
      ASSERT_NE(first.composition, nullptr);
      EXPECT_TRUE(SamePixels(first.composition.get(), second.composition.get()));
      EXPECT_TRUE(SamePixels(first.candidates.get(), second.candidates.get()));
      EXPECT_TRUE(SamePixels(first.combined.get(), second.combined.get()));

      // The whole-skin preview without the status bar, first after a deferred load.
      Reattach();
      OndrixSknEng_SetDisplayStyle(style, 0);
      ASSERT_EQ(Load(path, 2, 0, 0), 1);
      CMemDIBSprite* raw = nullptr;
      int skinOk = -1;
      EXPECT_EQ(OndrixSknEng_GetSkinPreview(&raw, &skinOk, kWhite, 9, 0), 1);
      Picture whole(raw);
      ASSERT_NE(whole, nullptr);
      EXPECT_EQ(skinOk, 1);
      // Nine candidates were shown: the samples went into the windows that drew.
      EXPECT_EQ(cache->candItems.size(), 9u);
    }
  }
}

TEST_F(LoadRoad, AnEmptyCanvasGivesNoPicture) {
  Windows flat;
  flat.statusH = 0;  // a status bar without height has no pixels
  WriteFolder(root / "flat", MakeSkin(0x404040, flat));
  ASSERT_EQ(Load(std::string("flat"), 2), 1);
  CMemDIBSprite* raw = reinterpret_cast<CMemDIBSprite*>(1);
  int skinOk = -1;
  EXPECT_EQ(OndrixSknEng_GetStatusBarPreview(&raw, &skinOk, 1, 1, kWhite), 0);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(skinOk, 1);
  // The other pictures still come, each with pixels.
  CMemDIBSprite* whole = nullptr;
  EXPECT_EQ(OndrixSknEng_GetSkinPreview(&whole, &skinOk, kWhite, 9, 1), 1);
  Picture skin(whole);
  ASSERT_NE(skin, nullptr);
  EXPECT_NE(skin->GetBits(), nullptr);
  CompCand previews = CompCandPreview(1);
  EXPECT_EQ(previews.result, 1);
  for (CMemDIBSprite* picture : {previews.composition.get(), previews.candidates.get(), previews.combined.get()}) {
    if (picture) {
      EXPECT_NE(picture->GetBits(), nullptr);
    }
  }
}

TEST_F(LoadRoad, NamesJoinBelowTheSkinFolderAndStayInside) {
  WriteFolder(root / "outside", {{"bg.png", SolidPng(8, 8, 0x0000FF)}});
  struct Case {
    const char* name;  // the status bar's background as the dialog document names it
    COLORREF colour;   // at the status bar's middle; white where the picture is refused
  };
  const Case cases[] = {
      {"img\\bg.png", 0x404040},
      {"\\img\\bg.png", 0x404040},  // a leading separator is the skin's root
      {"img\\..\\img\\bg.png", 0x404040},
      {"/img/bg.png", 0x404040},
      {"..\\outside\\bg.png", 0xFFFFFF},
      {"img\\..\\..\\outside\\bg.png", 0xFFFFFF},
      {"\\..\\outside\\bg.png", 0xFFFFFF},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Windows w;
    w.background = c.name;
    SkinFiles files = MakeSkin(0x404040);
    files[1].first = "img/bg.png";
    Put(&files, "skinConfig2.0.xml", Document(StatusWindow(w) + UniteWindow(Windows{}) + DivideWindow(Windows{})));
    const std::string folder = "skin" + std::to_string(n++);
    WriteFolder(root / folder, files);
    ASSERT_EQ(Load(folder, 2), 1);
    const Seen seen = Status();
    EXPECT_EQ(seen.skinOk, 1);
    EXPECT_EQ(seen.colour, c.colour);
  }
}

TEST_F(LoadRoad, HugeFilesAreRefusedByTheirLengthBeforeTheyAreRead) {
  // Sparse files: reading one whole would fault in its length in zero pages.
  const auto grownKilobytes = [](const std::function<void()>& run) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    run();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return after.ru_maxrss - before.ru_maxrss;
  };
  constexpr long kLittle = 32L * 1024;  // kilobytes: half the shortest file refused
  // A package longer than any skin package: the built-in skin is drawn. (First, as a peak
  // raised by a case read whole would hide the ones after it.)
  const std::filesystem::path package = root / "huge.skn";
  { std::ofstream(package.string()).put('\0'); }
  ASSERT_EQ(::truncate(package.c_str(), static_cast<off_t>(kMaxPackageBytes) + 1), 0);
  Seen built;
  const long grown = grownKilobytes([&] {
    Load(std::string("huge.skn"), 1);
    built = Status();
  });
  EXPECT_EQ(built.colour, kBuiltIn);
  EXPECT_LT(grown, kLittle) << "kilobytes";
  // In place of the background picture of a folder skin: the skin loads without a background.
  // Shortest first, for the same reason.
  for (const off_t length : {off_t{CSkinFileMgr::kMaxFileBytes} + 1, off_t{1500000000}, off_t{3} << 30}) {
    SCOPED_TRACE(length);
    WriteFolder(root / "skin", MakeSkin(0x404040));
    ASSERT_EQ(::truncate((root / "skin" / "bg.png").c_str(), length), 0);
    Seen seen;
    const long grownBy = grownKilobytes([&] {
      ASSERT_EQ(Load(std::string("skin"), 2), 1);
      seen = Status();
    });
    EXPECT_EQ(seen.skinOk, 1);
    EXPECT_EQ(seen.colour, 0xFFFFFFu);  // no background
    EXPECT_LT(grownBy, kLittle) << "kilobytes";
    ASSERT_EQ(Load(std::nullopt, 0), 1);
  }
}

TEST_F(LoadRoad, DividedWindowsWithoutFontsTakeTheUnitedWindowsFontsAndCaret) {
  constexpr COLORREF kComp = 0x30A050;
  constexpr COLORREF kCand = 0x5030A0;
  constexpr COLORREF kCaret = 0xA05030;
  const auto hex = [](COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(c));
    return std::string(text);
  };
  Windows w;
  w.uniteMembers = Member("CompFont", Attr("english_color", hex(kComp)) + Attr("chinese_color", hex(kComp))) +
                   Member("CandFont", Attr("normal_color", hex(kCand)) + Attr("hot_color", hex(kCand))) +
                   Member("Cursor", Attr("color", hex(kCaret)) + Attr("weight", "2"));
  WriteFolder(root / "skin", MakeSkin(0xE0E0E0, w));
  OndrixSknEng_SetDisplayStyle(1, 0);
  ASSERT_EQ(Load(std::string("skin"), 2), 1);
  CompCand previews = CompCandPreview(1);
  ASSERT_NE(previews.composition, nullptr);
  ASSERT_NE(previews.candidates, nullptr);
  const auto count = [](CMemDIBSprite* picture, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < picture->GetHeight(); ++y) {
      for (int x = 0; x < picture->GetWidth(); ++x) n += PixelAt(picture, x, y).Colour() == colour ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(count(previews.composition.get(), kComp), 0);
  EXPECT_GT(count(previews.candidates.get(), kCand), 0);
  // The caret: two columns in the caret colour, as tall as the composition line.
  const int caret = count(previews.composition.get(), kCaret);
  EXPECT_GT(caret, 0);
  EXPECT_EQ(caret % 2, 0);
}

}  // namespace
