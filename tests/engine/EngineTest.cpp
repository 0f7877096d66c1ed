/*
 * Drives the skin engine singleton through loads, style changes and updates, and checks when the
 * built-in windows are built, restyled or left alone. A load or a style change only records that
 * something moved; the next update call compares that record with what the windows last consumed
 * and then rebuilds, restyles or does nothing. Pointer equality of the window objects tells a
 * restyle from a rebuild. The fixture attaches the library afresh for each test, so every test
 * starts with nothing loaded. The last test builds an engine directly on a null global instead.
 */
#include <gtest/gtest.h>

#include "LibraryAttach.h"
#include "defaultskin/DefaultCompCand.h"
#include "defaultskin/DefaultStatus.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"

namespace {

class EngineTest : public ::testing::Test {
 protected:
  // Dereferences the singleton unchecked, which is valid only while attach_ keeps the library
  // attached.
  CSkinEngine2& Engine() { return *GetSkinEngine(); }
  CEngDataCache2& Cache() { return *Engine().GetDataCache(); }

  LibraryAttach attach_;
};

TEST_F(EngineTest, BeforeAnyLoadThereIsNoWindow) {
  EXPECT_EQ(Engine().UpdateSkin(), 0);
  EXPECT_EQ(Engine().UpdateStatus(), 0);
  EXPECT_EQ(Engine().UpdateCompCand(), 0);
  // Preset to non-zero values so that a failing getter which still wrote a zeroed rectangle would
  // show in the check of left.
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(Engine().GetStatusRect(&rect), 0);
  EXPECT_EQ(Engine().GetCompRect(&rect), 0);
  EXPECT_EQ(Engine().GetCandRect(&rect), 0);
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(Engine().GetStatusCanvas(), nullptr);
  EXPECT_EQ(Engine().GetCompCanvas(), nullptr);
  EXPECT_EQ(Engine().GetCandCanvas(), nullptr);
  EXPECT_EQ(Engine().GetDesktop(), nullptr);
}

TEST_F(EngineTest, BuiltinWindowsAreBuiltOnceAndKeptWhileNothingChanges) {
  EXPECT_EQ(Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 0), 1);
  EXPECT_EQ(Engine().GetDefaultStatus(), nullptr);  // a load alone builds nothing
  EXPECT_EQ(Engine().UpdateSkin(), 1);
  CDefaultStatus* status = Engine().GetDefaultStatus();
  ASSERT_NE(status, nullptr);
  ASSERT_NE(Engine().GetDefaultCompCand(), nullptr);
  ASSERT_NE(Engine().GetDefaultXmlData(), nullptr);
  EXPECT_EQ(Engine().GetDesktop(), nullptr);

  // With no load or style change in between, both calls must find nothing to do; a rebuild would
  // normally show as a different pointer below.
  Engine().UpdateStatus();
  Engine().UpdateStatus();
  EXPECT_EQ(Engine().GetDefaultStatus(), status);
  RECT rect{};
  EXPECT_EQ(Engine().GetStatusRect(&rect), 1);
  EXPECT_EQ(Engine().GetCompRect(&rect), 1);
  EXPECT_EQ(Engine().GetCandRect(&rect), 1);

  // A style change alone restyles without rebuilding.
  Engine().SetDisplayStyle(1, 0);
  EXPECT_EQ(Engine().UpdateSkin(), 1);
  EXPECT_EQ(Engine().GetDefaultStatus(), status);

  // A new skin rebuilds.
  Engine().LoadSkinFile(u"\\no\\such", u"skin.skn", 1, 0, 1);
  EXPECT_NE(Engine().GetDefaultStatus(), nullptr);
  EXPECT_EQ(GetSkinEngGlobal()->IsFellBack(), 1);
}

TEST_F(EngineTest, StyleChangeReappliesTheGlobalFontsToTheBuiltinWindows) {
  Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 1);
  CDefaultCompCand* pair = Engine().GetDefaultCompCand();
  ASSERT_NE(pair, nullptr);
  const int globalSize = GetSkinEngGlobal()->GetCompFontRecord()->chineseSize;
  // Asks for the size alone; the getter takes null for each output the caller does not want.
  auto compFontSize = [pair] {
    int size = 0;
    pair->GetCompFont(nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr);
    return size;
  };
  EXPECT_EQ(compFontSize(), globalSize);

  // Any size other than the global one works here: it lets the checks below tell a value kept by
  // the window from one copied again from the global.
  const int otherSize = globalSize + 7;
  pair->SetCompFont(u"X", u"Y", otherSize, otherSize, 1, 1, 5, 6);
  Engine().UpdateSkin();  // nothing changed: the windows keep what they were given
  EXPECT_EQ(compFontSize(), otherSize);

  // The style change is what makes the next update copy the global fonts over the window's own, so
  // the size goes from globalSize + 7 back to globalSize.
  Engine().SetDisplayStyle(1, 0);
  Engine().UpdateSkin();
  EXPECT_EQ(Engine().GetDefaultCompCand(), pair);  // restyled, not rebuilt
  EXPECT_EQ(compFontSize(), globalSize);
}

TEST_F(EngineTest, StatusUpdateFlagsFollowTheCacheCounters) {
  Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 0);
  // Consumes the load, which raises both flags once. Without this update the first row of the
  // table would still see the new skin and report 1, 1 instead of 0, 0.
  Engine().UpdateStatus();
  CDefaultStatus* status = Engine().GetDefaultStatus();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetUpdateFlag(), 1);  // the new skin
  EXPECT_EQ(status->GetPlacementFlag(), 1);

  struct FlagCase {
    const char* what;
    void (*change)(CSkinEngine2&);
    int update;
    int placement;
  };
  // The rows run in order on one engine, and each update consumes the change of its row, so their
  // order matters: "force is used once" expects 0, 0 only because the row before it set the force
  // and used it up. A placement change raises the placement flag alone, while a data change raises
  // both.
  const FlagCase cases[] = {
      {"nothing changed", [](CSkinEngine2&) {}, 0, 0},
      {"placement moved", [](CSkinEngine2& e) { ++e.GetDataCache()->statusPlacementVersion; }, 0, 1},
      {"data moved", [](CSkinEngine2& e) { e.GetDataCache()->BumpStatusVersion(); }, 1, 1},
      {"forced", [](CSkinEngine2& e) { e.SetStatusForce(1); }, 1, 1},
      {"force is used once", [](CSkinEngine2&) {}, 0, 0},
      {"style changed", [](CSkinEngine2& e) { e.SetDisplayStyle(1, 1); }, 1, 1},
      {"only the comp-cand side moved", [](CSkinEngine2& e) { e.GetDataCache()->BumpCompCandVersion(); }, 0, 0},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(Engine());
    Engine().UpdateStatus();
    EXPECT_EQ(status->GetUpdateFlag(), c.update);
    EXPECT_EQ(status->GetPlacementFlag(), c.placement);
  }
}

TEST_F(EngineTest, UnconsumedSkinChangeBumpsTheCacheVersionsAgain) {
  Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 0);
  int skinChanged = 0;
  int styleChanged = 0;
  // Read after the load, so the counts below measure only what CheckSkinChanged adds.
  const int status = Cache().statusVersion;
  const int compCand = Cache().compCandVersion;
  Engine().CheckSkinChanged(&skinChanged, &styleChanged);
  EXPECT_EQ(skinChanged, 1);
  EXPECT_EQ(styleChanged, 1);
  EXPECT_EQ(Cache().statusVersion, status + 1);
  EXPECT_EQ(Cache().compCandVersion, compCand + 1);
  // The changed answers are given once, but the versions move again: until both sides have synced,
  // each check adds one more, here from +1 to +2.
  Engine().CheckSkinChanged(&skinChanged, &styleChanged);
  EXPECT_EQ(skinChanged, 0);
  EXPECT_EQ(styleChanged, 0);
  EXPECT_EQ(Cache().statusVersion, status + 2);
  EXPECT_EQ(Cache().compCandVersion, compCand + 2);
  // Syncing the status side and the comp-cand side marks the change as consumed by both, so the
  // check that follows leaves both versions at +2.
  Engine().SyncStatusFlags();
  Engine().SyncCompCandFlags();
  Engine().CheckSkinChanged(&skinChanged, &styleChanged);
  EXPECT_EQ(Cache().statusVersion, status + 2);
  EXPECT_EQ(Cache().compCandVersion, compCand + 2);
}

TEST_F(EngineTest, ScreenContextIsTakenOnceAndKept) {
  HDC dc = Engine().GetGlobalDC();
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(Engine().GetGlobalDC(), dc);
}

TEST_F(EngineTest, DisplayStyleQueries) {
  int style = -1;
  EXPECT_EQ(Engine().QueryDisplayStyle(&style), 1);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(Engine().QueryDisplayStyle(nullptr), 0);
  Engine().SetDisplayStyle(1, 0);
  EXPECT_EQ(Engine().GetDisplayStyle(), 1);
}

// With a null global the engine still answers: the plain getter gives 2, a value outside the 0 and
// 1 seen with a global, while the query reports failure and leaves its output at -1. Loads and
// updates return 0 rather than touching the missing global.
TEST(EngineWithoutGlobalTest, AnswersAsWithoutAGlobal) {
  CSkinEngine2 engine(nullptr);
  EXPECT_EQ(engine.GetDisplayStyle(), 2);
  int style = -1;
  EXPECT_EQ(engine.QueryDisplayStyle(&style), 0);
  EXPECT_EQ(style, -1);
  EXPECT_EQ(engine.LoadSkinFile(nullptr, nullptr, 1, 0, 1), 0);
  EXPECT_EQ(engine.UpdateStatus(), 0);
  RECT rect{};
  EXPECT_EQ(engine.GetPrimaryMonitorWorkArea(&rect), 0);
}

}  // namespace
