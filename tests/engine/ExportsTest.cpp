/*
 * Checks what the exported C functions answer without an engine, with null arguments, and in
 * ordinary use. Outputs are preset to recognizable values, so a call that fails but still writes
 * is caught as well as one that returns the wrong number. The ordinary cases compare the exports
 * with the state of the global and the engine behind them, which exist only while a LibraryAttach
 * is in scope.
 */
#include <gtest/gtest.h>

#include "LibraryAttach.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "include/skneng.h"

namespace {

// Calls every export with outputs preset to a sentinel; answers how many returned non-zero and
// whether any output changed.
struct ExportOutputs {
  // Lends its address to the sentinel, giving a non-null pointer that no new sprite can share. It
  // is only compared, never dereferenced or deleted. The member order matters, since sentinel is
  // initialized from this address and sprites from sentinel.
  int sentinelStorage = 0;
  CMemDIBSprite* sentinel = reinterpret_cast<CMemDIBSprite*>(&sentinelStorage);
  CMemDIBSprite* sprites[5] = {sentinel, sentinel, sentinel, sentinel, sentinel};
  int skinOk[3] = {-7, -7, -7};
  RECT areas[2] = {{-1, -2, -3, -4}, {-1, -2, -3, -4}};

  // Each comparison adds 0 or 1, so the result lies between 0 and 6; SetDisplayStyle returns
  // nothing and is called without being counted. Every output has its own slot, so one export
  // cannot hide what another wrote.
  int CallAll() {
    int nonZero = 0;
    const POINT point{10, 10};
    nonZero += OndrixSknEng_GetCompCandPreview(&sprites[0], &sprites[1], &sprites[2], &skinOk[0], 1, 1, 0) != 0;
    nonZero += OndrixSknEng_GetSkinPreview(&sprites[3], &skinOk[1], 0, 5, 1) != 0;
    nonZero += OndrixSknEng_GetStatusBarPreview(&sprites[4], &skinOk[2], 1, 1, 0) != 0;
    nonZero += OndrixSknEng_GetPrimaryMonitorWorkArea(&areas[0]) != 0;
    nonZero += OndrixSknEng_GetVirtualWorkAreaContainPt(&areas[1], &point, 1) != 0;
    nonZero += OndrixSknEng_LoadSkinFile(nullptr, 1, 0, 1) != 0;
    OndrixSknEng_SetDisplayStyle(1, 1);
    return nonZero;
  }
  bool Untouched() const {
    for (CMemDIBSprite* s : sprites) {
      if (s != sentinel) return false;
    }
    for (int ok : skinOk) {
      if (ok != -7) return false;
    }
    for (const RECT& r : areas) {
      if (r.left != -1 || r.top != -2 || r.right != -3 || r.bottom != -4) return false;
    }
    return true;
  }
};

TEST(ExportsTest, WithoutEngineEveryExportAnswersZeroAndWritesNothing) {
  // The test depends on no earlier test having left the library attached; otherwise the zero
  // answers would prove nothing.
  ASSERT_EQ(GetSkinEngine(), nullptr);
  ExportOutputs before;
  EXPECT_EQ(before.CallAll(), 0);
  EXPECT_TRUE(before.Untouched());

  { LibraryAttach attach; }  // attached once, then detached again
  // A fresh set of sentinels, because the state after a detach has to be judged independently of
  // the first round.
  ExportOutputs after;
  EXPECT_EQ(after.CallAll(), 0);
  EXPECT_TRUE(after.Untouched());
}

TEST(ExportsTest, NullOutPointersAndPointAnswerZero) {
  LibraryAttach attach;
  CMemDIBSprite* sprite = nullptr;
  int skinOk = -1;
  RECT area{};
  const POINT point{1, 1};
  // Each call below passes exactly one null and keeps its other arguments valid, so a zero can
  // only come from the check of that one argument.
  EXPECT_EQ(OndrixSknEng_GetPrimaryMonitorWorkArea(nullptr), 0);
  EXPECT_EQ(OndrixSknEng_GetVirtualWorkAreaContainPt(nullptr, &point, 1), 0);
  EXPECT_EQ(OndrixSknEng_GetVirtualWorkAreaContainPt(&area, nullptr, 1), 0);
  EXPECT_EQ(OndrixSknEng_GetStatusBarPreview(nullptr, &skinOk, 1, 1, 0), 0);
  EXPECT_EQ(OndrixSknEng_GetStatusBarPreview(&sprite, nullptr, 1, 1, 0), 0);
  EXPECT_EQ(OndrixSknEng_GetSkinPreview(nullptr, &skinOk, 0, 5, 1), 0);
  EXPECT_EQ(OndrixSknEng_GetSkinPreview(&sprite, nullptr, 0, 5, 1), 0);
  EXPECT_EQ(OndrixSknEng_GetCompCandPreview(nullptr, &sprite, &sprite, &skinOk, 1, 1, 0), 0);
  EXPECT_EQ(OndrixSknEng_GetCompCandPreview(&sprite, nullptr, &sprite, &skinOk, 1, 1, 0), 0);
  EXPECT_EQ(OndrixSknEng_GetCompCandPreview(&sprite, &sprite, nullptr, &skinOk, 1, 1, 0), 0);
  EXPECT_EQ(OndrixSknEng_GetCompCandPreview(&sprite, &sprite, &sprite, nullptr, 1, 1, 0), 0);
  // The valid outputs passed beside a null must stay as they were too: arguments are checked
  // before anything is written.
  EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(skinOk, -1);
}

TEST(ExportsTest, WorkAreaExportsForwardToTheWorkAreas) {
  LibraryAttach attach;
  RECT primary{};
  ASSERT_EQ(OndrixSknEng_GetPrimaryMonitorWorkArea(&primary), 1);
  EXPECT_EQ(primary.left, 0);
  EXPECT_GT(primary.right, primary.left);
  EXPECT_GT(primary.bottom, primary.top);
  RECT holding{};
  // One pixel in from the top left corner, so the point lies inside the primary area and the
  // lookup by point must find the same left and right edges.
  const POINT inside{primary.left + 1, primary.top + 1};
  ASSERT_EQ(OndrixSknEng_GetVirtualWorkAreaContainPt(&holding, &inside, 0), 1);
  EXPECT_EQ(holding.left, primary.left);
  EXPECT_EQ(holding.right, primary.right);
}

TEST(ExportsTest, LoadSkinFileAnswersOneAlsoWhenItFallsBack) {
  LibraryAttach attach;
  CSkinEngGlobal* global = GetSkinEngGlobal();
  ASSERT_NE(global, nullptr);

  // The answer 1 does not mean that the requested skin was loaded; only IsFellBack tells. A path
  // that cannot be used gives the default kind with the mark set, and the null path below gives
  // the same kind with the mark cleared.
  EXPECT_EQ(OndrixSknEng_LoadSkinFile(u"/no/such/folder/blue.skn", 1, 0, 0), 1);
  EXPECT_EQ(global->GetSkinKind(), SKIN_KIND_DEFAULT);
  EXPECT_EQ(global->IsFellBack(), 1);

  EXPECT_EQ(OndrixSknEng_LoadSkinFile(nullptr, 1, 0, 0), 1);
  EXPECT_EQ(global->GetSkinKind(), SKIN_KIND_DEFAULT);
  EXPECT_EQ(global->IsFellBack(), 0);
}

TEST(ExportsTest, SetDisplayStyleReachesTheGlobal) {
  LibraryAttach attach;
  OndrixSknEng_SetDisplayStyle(1, 1);
  // The second argument arrives as the candidate placement, and the engine reports the same style
  // as the global.
  EXPECT_EQ(GetSkinEngGlobal()->GetDisplayStyle(), 1);
  EXPECT_EQ(GetSkinEngGlobal()->GetCandPlacement(), 1);
  EXPECT_EQ(GetSkinEngine()->GetDisplayStyle(), 1);
}

}  // namespace
