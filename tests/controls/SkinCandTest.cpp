// The candidate window of the two-window style: width rounding, the height that never shrinks in
// one display style, the tip text below the candidates and the help image beside kind 4.
#include <gtest/gtest.h>

#include "controls/ZvSkinCand.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

class SkinCandTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    SetStyle(1);
    cand.SetTextOutMargin(5, 5, 5, 5);
    cand.SetSkinEngine(engine);
  }
  void Update() {
    cand.UpdateData(1);
    cand.UpdateLayout(0);
  }
  CZvSkinCand cand;
};

TEST_F(SkinCandTest, WidthIsAtLeast120AndRoundedUpToEight) {
  struct Case {
    int chars;  // 8 pixels each, margins 5 + 5
    int width;
  } cases[] = {{12, 120}, {18, 160}, {19, 168}, {1, 120}};
  for (const Case& c : cases) {
    SetCands({{std::u16string(static_cast<size_t>(c.chars), u'a')}});
    Update();
    EXPECT_EQ(cand.GetWindowWidth(), c.width) << c.chars;
  }
}

TEST_F(SkinCandTest, HeightNeverShrinksUntilTheStyleOrTheFontChanges) {
  SetCands({{u"a"}, {u"b"}, {u"c"}});
  Update();
  const int tall = cand.GetWindowHeight();
  EXPECT_EQ(tall, 5 + 5 + 16 * 3 + 5 * 2);
  SetCands({{u"a"}});
  Update();
  EXPECT_EQ(cand.GetWindowHeight(), tall);
  cand.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);
  Update();
  EXPECT_EQ(cand.GetWindowHeight(), 5 + 5 + 16);
}

TEST_F(SkinCandTest, TipTextStandsBelowTheColumnOrTheGrid) {
  cand.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);
  cache->tipText = CopyOwnedText(u"tip");
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  // Column: the position after the last line is 5 below it (y 42), the tip 5 lower, plus margins.
  EXPECT_EQ(cache->tipRect.top, 42 + 5 + 5);
  EXPECT_EQ(cache->tipRect.left, 5);
  cache->candLayout = 1;
  Update();
  EXPECT_EQ(cache->tipRect.top, 16 + 8 + 5);
}

TEST_F(SkinCandTest, KindFourGetsTheHelpImageTenPixelsRight) {
  SetCands({{u"ab"}, {u"help", 4}});
  Update();
  StateImageSet* help = cand.GetHelpImage();
  ASSERT_NE(help->images[0], nullptr);
  EXPECT_TRUE(help->visible);
  const CandItem& item = *cache->candItems[1];
  EXPECT_EQ(help->position.left, item.textRect.right + 10);
  EXPECT_NEAR(help->position.top + help->position.bottom, item.textRect.top + item.textRect.bottom, 1);
  POINT inside{help->position.left + 1, help->position.top + 1};
  EXPECT_TRUE(cand.HitTestHelpImage(&inside, 0));
  SetStyle(0);
  EXPECT_FALSE(cand.HitTestHelpImage(&inside, 0));
}

TEST_F(SkinCandTest, HiddenCandidatesDrawNoCanvas) {
  SetCands({{u"ab"}});
  Update();
  cache->SetCandShown(0);
  cand.UpdateCanvas(nullptr);
  EXPECT_EQ(cand.GetCanvas(), nullptr);
  cache->SetCandShown(1);
  cand.UpdateCanvas(nullptr);
  ASSERT_NE(cand.GetCanvas(), nullptr);
  EXPECT_EQ(cand.GetCanvas()->GetWidth(), cand.GetWindowWidth());
}

}  // namespace

namespace {

TEST_F(SkinCandTest, HitTestsFindTheCandidateAndTheCharacterUnderThePoint) {
  SetCands({{u"abcd"}, {u"efgh"}});
  Update();
  const CandItem& second = *cache->candItems[1];
  int part = 1;
  POINT edge{second.textRect.left, second.textRect.top};
  EXPECT_EQ(cand.HitTestItem(&edge, &part), 1);
  int item = -1, character = -1;
  EXPECT_TRUE(cand.HitTestCharPos(&item, &character, &edge, &part));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(character, 0);
  POINT third{second.textRect.left + 2 * 8 + 3, second.textRect.top + 1};
  EXPECT_TRUE(cand.HitTestCharPos(&item, &character, &third, &part));
  EXPECT_EQ(character, 2);
  int otherPart = 0;
  EXPECT_EQ(cand.HitTestItem(&edge, &otherPart), -1);
  RECT rect{};
  EXPECT_FALSE(cand.GetItemRect(&rect, 5, &part));
}

}  // namespace
