/*
 * Checks what the engine writes into its data cache when it fills in sample contents, and what the
 * previews return while no windows exist. Tests call the engine, then read the cache directly; its
 * version counters show whether a call changed anything. Tests that need windows must load a skin
 * first, because without one the sample texts are not written.
 */
#include <gtest/gtest.h>

#include <string>

#include "LibraryAttach.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "platform/WinString.h"

namespace {

class PreviewSamplesTest : public ::testing::Test {
 protected:
  // Dereferenced without a null check, so it relies on attach_ having been constructed.
  CSkinEngine2& Engine() { return *GetSkinEngine(); }
  CEngDataCache2& Cache() { return *Engine().GetDataCache(); }

  // Expected after each sample composition call, with or without windows and whatever the
  // candidate count.
  void ExpectSampleFlags() {
    EXPECT_EQ(Cache().highlightIndex, 0);
    EXPECT_EQ(Cache().compShown, 1);
    EXPECT_EQ(Cache().candShown, 1);
    EXPECT_EQ(Cache().pageUpDisabled, 1);
    EXPECT_EQ(Cache().pageDownDisabled, 0);
  }

  // Copies the texts in cache order as UTF-8, so one comparison covers content, order and count.
  std::vector<std::string> Candidates() {
    std::vector<std::string> texts;
    for (const auto& item : Cache().candItems) texts.push_back(Utf16ToUtf8(item->text.get()));
    return texts;
  }

  // Built anew for each test, which is why tests can expect exact counter values such as 0 or 4.
  LibraryAttach attach_;
};

TEST_F(PreviewSamplesTest, SampleStatusButtonsShowOneFacePerGroup) {
  Engine().SetSampleStatusButtons();
  // Indexed by button id; enabled and visible must both match, so ids 0 and 3 are on while 1 and 2
  // are off.
  const int shown[16] = {1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1};
  for (int id = 0; id < 16; ++id) {
    EXPECT_EQ(Cache().statusButtons[id].enabled, shown[id]) << id;
    EXPECT_EQ(Cache().statusButtons[id].visible, shown[id]) << id;
  }
  const int version = Cache().statusVersion;
  EXPECT_GT(version, 0);
  Engine().SetSampleStatusButtons();
  // Writing equal values again must not raise the version.
  EXPECT_EQ(Cache().statusVersion, version);
  EXPECT_EQ(Cache().compCandVersion, 0);
}

TEST_F(PreviewSamplesTest, WithoutWindowsOnlyTheFlagsAreWritten) {
  Engine().SetSampleCompCand(12);
  EXPECT_TRUE(Cache().compSegments.empty());
  EXPECT_TRUE(Cache().candItems.empty());
  EXPECT_EQ(Cache().caretIndex, CEngDataCache2::kNoCaret);
  ExpectSampleFlags();
  const int version = Cache().compCandVersion;
  EXPECT_EQ(version, 4);  // highlight, two shown flags, page down; page up was already disabled
  Engine().SetSampleCompCand(12);
  EXPECT_EQ(Cache().compCandVersion, version);
}

TEST_F(PreviewSamplesTest, PreviewsWithoutWindowsGiveNoPicture) {
  // A non-null start value, never dereferenced, proves that the failing call itself clears the
  // output.
  CMemDIBSprite* status = reinterpret_cast<CMemDIBSprite*>(1);
  int skinOk = -1;
  EXPECT_EQ(Engine().GetStatusBarPreview(&status, &skinOk, 1, 1, 0xFFFFFFFF), 0);
  EXPECT_EQ(status, nullptr);
  EXPECT_EQ(skinOk, 1);  // nothing fell back

  CMemDIBSprite* comp = reinterpret_cast<CMemDIBSprite*>(1);
  CMemDIBSprite* cand = comp;
  CMemDIBSprite* combined = comp;
  skinOk = -1;
  EXPECT_EQ(Engine().GetCompCandPreview(&comp, &cand, &combined, &skinOk, 1, 1, 0), 0);
  EXPECT_EQ(comp, nullptr);
  EXPECT_EQ(cand, nullptr);
  EXPECT_EQ(combined, nullptr);
  EXPECT_EQ(skinOk, 1);

  CMemDIBSprite* preview = comp;
  EXPECT_EQ(Engine().GetSkinPreview(&preview, &skinOk, 0, 9, 1), 0);
  EXPECT_EQ(preview, nullptr);
  EXPECT_EQ(Engine().GetSkinPreview(&preview, &skinOk, 0, 9, 0), 0);
  // Null output pointers are accepted and still give 0.
  EXPECT_EQ(Engine().GetSkinPreview(nullptr, nullptr, 0, 9, 0), 0);
}

TEST_F(PreviewSamplesTest, BuiltinWindowsGetSamplesOnceIntoEmptySides) {
  ASSERT_EQ(Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 1), 1);
  ASSERT_NE(Engine().GetDefaultCompCand(), nullptr);
  Engine().SetSampleCompCand(12);
  ASSERT_EQ(Cache().compSegments.size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(Cache().compSegments[0]->text.get()), "Havrel");
  EXPECT_EQ(Cache().compSegments[0]->kind, 1);
  EXPECT_EQ(Utf16ToUtf8(Cache().compSegments[1]->text.get()), "ke'lun");
  EXPECT_EQ(Cache().compSegments[1]->kind, 0);
  // Beyond either six-letter segment alone, so it counts across both: 6 + 3 puts the caret after
  // "ke'".
  EXPECT_EQ(Cache().caretIndex, 9);
  // Twelve were requested, but the samples stop at nine.
  EXPECT_EQ(Candidates(), (std::vector<std::string>{"柯仑", "品", "拼", "频", "聘", "贫", "拚", "颦", "榀"}));
  EXPECT_EQ(Utf16ToUtf8(Cache().candItems[8]->label.get()), "9.");
  ExpectSampleFlags();

  // The sides are no longer empty: a smaller count changes nothing (once the windows have taken
  // the skin change).
  Engine().UpdateCompCand();
  const int version = Cache().compCandVersion;
  Engine().SetSampleCompCand(3);
  EXPECT_EQ(Candidates().size(), 9u);
  EXPECT_EQ(Cache().compCandVersion, version);
}

TEST_F(PreviewSamplesTest, CandidateCountsBelowOneWriteNoCandidates) {
  ASSERT_EQ(Engine().LoadSkinFile(nullptr, nullptr, 1, 0, 1), 1);
  for (int count : {0, -3}) {
    Engine().SetSampleCompCand(count);
    EXPECT_TRUE(Cache().candItems.empty()) << count;
    EXPECT_EQ(Cache().compSegments.size(), 2u) << count;
    ExpectSampleFlags();
  }
  // The candidate side is still empty after 0 and -3, so this call can fill it.
  Engine().SetSampleCompCand(2);
  EXPECT_EQ(Candidates(), (std::vector<std::string>{"柯仑", "品"}));
}

}  // namespace
