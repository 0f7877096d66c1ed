/*
 * Drives the engine's data cache directly, without attaching the library, and checks when its two
 * change counters move. Each setter compares the new value with the stored one; compCandVersion
 * rises for composition, candidate, frame, caret and paging changes, statusVersion for status
 * buttons. The setters mostly answer 1 whether or not anything changed, so the counters are what
 * the tests go by. Many tests run a table of steps against one cache, where each row is compared
 * with the state the row before it left, so rows can't be reordered or removed without recomputing
 * the expected versions.
 */
#include "engine/EngDataCache2.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/ZvButton.h"
#include "controls/ZvImageBox.h"
#include "platform/WinString.h"

namespace {

// A null text prints as "<null>", so that a failed comparison tells it apart from an empty string.
std::string Text(const OwnedText& text) { return text ? Utf16ToUtf8(text.get()) : std::string("<null>"); }

std::unique_ptr<CompSegment> Segment(const WCHAR* text, int kind) {
  auto segment = std::make_unique<CompSegment>();
  segment->Set(text, kind);
  return segment;
}

// The view only borrows the segments: the vector passed in must outlive the call that uses the
// view.
std::vector<const CompSegment*> View(const std::vector<std::unique_ptr<CompSegment>>& segments) {
  std::vector<const CompSegment*> view;
  for (const auto& s : segments) view.push_back(s.get());
  return view;
}

TEST(DataCacheTest, ConstructedState) {
  CEngDataCache2 cache;
  EXPECT_EQ(cache.pageUpDisabled, 1);
  EXPECT_EQ(cache.pageDownDisabled, 1);
  EXPECT_EQ(cache.candLayout, 3);
  EXPECT_EQ(cache.caretIndex, 0xFF00FF);
  EXPECT_EQ(cache.tipStyle, 1);
  EXPECT_EQ(cache.highlightIndex, -1);
  EXPECT_EQ(cache.labelsShown, 1);
  EXPECT_EQ(cache.candForced, 1);
  EXPECT_EQ(cache.hoverButton, 16);
  EXPECT_EQ(cache.pressedButton, 16);
  EXPECT_EQ(cache.caretShown, 1);
  EXPECT_EQ(cache.statusVersion, 0);
  EXPECT_EQ(cache.compCandVersion, 0);
  // A fresh entry is all zero, which is why SetStatusButton(3, 0, 0) later counts as no change.
  // The four fields are added up so that one comparison covers an entry.
  for (const ElementStateEntry& e : cache.statusButtons) EXPECT_EQ(e.enabled + e.visible + e.state + e.rect.right, 0);
}

TEST(DataCacheTest, CompositionSegmentsBumpOnlyOnChange) {
  CEngDataCache2 cache;
  std::vector<std::unique_ptr<CompSegment>> source;
  source.push_back(Segment(u"Havrel", 1));
  source.push_back(Segment(u"ke'lun", 0));
  // The rectangle is made non-zero so that a copied one would show: the stored right edge would
  // then be 50 instead of 0.
  source[0]->rect = RECT{5, 5, 50, 20};

  EXPECT_EQ(cache.SetCompSegments(View(source)), 1);
  // Two new segments raise the version by one: it counts calls that changed something, not
  // segments.
  EXPECT_EQ(cache.compCandVersion, 1);
  ASSERT_EQ(cache.compSegments.size(), 2u);
  EXPECT_EQ(Text(cache.compSegments[0]->text), "Havrel");
  EXPECT_EQ(cache.compSegments[1]->kind, 0);
  EXPECT_EQ(cache.compSegments[0]->rect.right, 0);  // the source's rect is not copied
  // Different addresses prove that the cache holds its own copy of the text.
  EXPECT_NE(cache.compSegments[0]->text.get(), source[0]->text.get());

  struct Step {
    const char* name;
    std::vector<std::pair<const WCHAR*, int>> segments;
    int wantVersion;
  };
  // The version stands at 1 when the steps begin. Each row changes one thing against the row
  // before: "kind changed" turns only the first kind from 1 to 2 and gives version 2, then "text
  // changed" alters only the second text and gives 3. Dropping all three segments is one change,
  // from 5 to 6, and a second empty list adds nothing.
  const Step steps[] = {
      {"same again", {{u"Havrel", 1}, {u"ke'lun", 0}}, 1},
      {"kind changed", {{u"Havrel", 2}, {u"ke'lun", 0}}, 2},
      {"text changed", {{u"Havrel", 2}, {u"ke'lum", 0}}, 3},
      {"one segment more", {{u"Havrel", 2}, {u"ke'lum", 0}, {u"x", 0}}, 4},
      {"empty text", {{u"Havrel", 2}, {u"", 0}, {u"x", 0}}, 5},
      {"null text equals empty", {{u"Havrel", 2}, {nullptr, 0}, {u"x", 0}}, 5},
      {"no segments", {}, 6},
      {"still none", {}, 6},
  };
  for (const Step& step : steps) {
    // These segments are destroyed at the end of each pass, so the next step can only be compared
    // with what the cache copied.
    std::vector<std::unique_ptr<CompSegment>> next;
    for (const auto& [text, kind] : step.segments) next.push_back(Segment(text, kind));
    EXPECT_EQ(cache.SetCompSegments(View(next)), 1) << step.name;
    EXPECT_EQ(cache.compCandVersion, step.wantVersion) << step.name;
    EXPECT_EQ(cache.compSegments.size(), step.segments.size()) << step.name;
  }
  EXPECT_EQ(cache.statusVersion, 0);
}

TEST(DataCacheTest, CandidatesRebuildWhenForcedOrChanged) {
  CEngDataCache2 cache;
  const std::vector<const WCHAR*> five{u"柯仑", u"品", u"拼", u"频", u"聘"};
  // Forced at construction: the first list always rebuilds.
  EXPECT_EQ(cache.SetCandidates(five), 1);
  EXPECT_EQ(cache.compCandVersion, 1);
  // The rebuild uses up the force flag; left set, it would make the equal list below rebuild
  // again.
  EXPECT_EQ(cache.candForced, 0);
  ASSERT_EQ(cache.candItems.size(), 5u);
  const char* labels[] = {"1.", "2.", "3.", "4.", "5."};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Text(cache.candItems[i]->label), labels[i]);
  EXPECT_EQ(Text(cache.candItems[0]->text), "柯仑");

  EXPECT_EQ(cache.SetCandidates(five), 1);
  EXPECT_EQ(cache.compCandVersion, 1);

  // An empty list answers 0 and keeps what is stored.
  EXPECT_EQ(cache.SetCandidates({}), 0);
  EXPECT_EQ(cache.candItems.size(), 5u);
  EXPECT_EQ(cache.compCandVersion, 1);

  // The label style alone rebuilds nothing; the next real change uses it.
  cache.labelStyle = 1;
  EXPECT_EQ(cache.SetCandidates(five), 1);
  EXPECT_EQ(cache.compCandVersion, 1);
  // The equal list kept the old items, so the third label still has the digit form despite the new
  // style.
  EXPECT_EQ(Text(cache.candItems[2]->label), "3.");
  EXPECT_EQ(cache.SetCandidates({u"柯仑", u"品", u"拚"}), 1);
  EXPECT_EQ(cache.compCandVersion, 2);
  // The list went from five items to three with a new third text, so it was rebuilt, and the third
  // label now takes its letter from the new style.
  EXPECT_EQ(Text(cache.candItems[2]->label), "c.");

  // Forcing again rebuilds an equal list.
  cache.candForced = 1;
  EXPECT_EQ(cache.SetCandidates({u"柯仑", u"品", u"拚"}), 1);
  // The list equals the stored one, so the step from 2 to 3 comes from the force flag alone.
  EXPECT_EQ(cache.compCandVersion, 3);
}

TEST(DataCacheTest, ReplaceCandItemsComparesEveryCarriedValue) {
  CEngDataCache2 cache;
  // Each item is set with the same 9 and 1, and the cache still labels the first one "1.", so the
  // label is not taken from the source item.
  auto make = [](const WCHAR* text, int kind, int a, int b, int icon) {
    auto item = std::make_unique<CandItem>();
    item->Set(text, 9, 1, kind, a, b, icon);
    return item;
  };
  auto base = make(u"品", 4, 1, 2, 3);
  ASSERT_EQ(cache.ReplaceCandItems({base.get()}), 1);
  ASSERT_EQ(cache.compCandVersion, 1);
  EXPECT_EQ(Text(cache.candItems[0]->label), "1.");  // renumbered in the cache's style
  EXPECT_EQ(cache.candItems[0]->iconId, 3);

  struct Case {
    const char* name;
    std::unique_ptr<CandItem> item;
    bool bumps;
  };
  // Each row differs from the row before in one value, so a bump can be blamed on that value
  // alone. Value A goes from 1 to 0, value B from 2 to 0, the icon id from 3 to 0. Five of the
  // seven rows bump, taking the version from 1 to 6.
  Case cases[] = {
      {"equal", make(u"品", 4, 1, 2, 3), false},
      {"kind", make(u"品", 5, 1, 2, 3), true},
      {"value A", make(u"品", 5, 0, 2, 3), true},
      {"value B", make(u"品", 5, 0, 0, 3), true},
      {"icon id", make(u"品", 5, 0, 0, 0), true},
      {"text", make(u"拼", 5, 0, 0, 0), true},
      {"equal again", make(u"拼", 5, 0, 0, 0), false},
  };
  int version = cache.compCandVersion;
  for (Case& c : cases) {
    // The mark shows whether the item was rebuilt: a kept item still has 1 after the call, a
    // rebuilt one starts again at 0. It is set anew on each pass because a rebuild clears it.
    cache.candItems[0]->laidOut = 1;
    EXPECT_EQ(cache.ReplaceCandItems({c.item.get()}), 1) << c.name;
    if (c.bumps) ++version;
    EXPECT_EQ(cache.compCandVersion, version) << c.name;
    EXPECT_EQ(cache.candItems[0]->laidOut, c.bumps ? 0 : 1) << c.name;
  }
}

TEST(DataCacheTest, PicFrameEntries) {
  CEngDataCache2 cache;
  const RECT r{1, 2, 3, 4};
  struct Step {
    const char* name;
    int index;
    const RECT* rect;
    int enabled;
    int visible;
    int wantVersion;
  };
  // Differs from r in the bottom edge only, 5 instead of 4, so one changed coordinate must be
  // enough to bump.
  const RECT other{1, 2, 3, 5};
  // A refused index still answers 1 and shows only in the unchanged version. A null rectangle
  // leaves the stored one out of the comparison: with flags 1, 1 the version stays at 1, with
  // flags 0, 1 it goes from 2 to 3.
  const Step steps[] = {
      {"index 2 is refused", 2, &r, 1, 1, 0},
      {"negative index is refused", -1, &r, 1, 1, 0},
      {"all zero equals the fresh entry", 0, nullptr, 0, 0, 0},
      {"flags and rect", 0, &r, 1, 1, 1},
      {"same", 0, &r, 1, 1, 1},
      {"null rect compares the flags only", 0, nullptr, 1, 1, 1},
      {"rect differs", 0, &other, 1, 1, 2},
      {"null rect, flags differ", 0, nullptr, 0, 1, 3},
      {"second entry", 1, &r, 1, 0, 4},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(cache.SetPicFrameEntry(s.index, s.rect, s.enabled, s.visible), 1) << s.name;
    EXPECT_EQ(cache.compCandVersion, s.wantVersion) << s.name;
  }
  EXPECT_EQ(cache.picFrameEntries[0].rect.bottom, 5);  // kept by the null-rect write
  EXPECT_EQ(cache.picFrameEntries[0].enabled, 0);
  EXPECT_EQ(cache.picFrameEntries[1].enabled, 1);
  EXPECT_EQ(cache.statusVersion, 0);
}

TEST(DataCacheTest, StatusButtonsAndCaret) {
  CEngDataCache2 cache;
  EXPECT_EQ(cache.SetStatusButton(3, 0, 0), 1);  // equal to the fresh entry
  EXPECT_EQ(cache.statusVersion, 0);
  EXPECT_EQ(cache.SetStatusButton(3, 1, 1), 1);
  EXPECT_EQ(cache.statusVersion, 1);
  EXPECT_EQ(cache.SetStatusButton(3, 1, 1), 1);
  EXPECT_EQ(cache.statusVersion, 1);
  EXPECT_EQ(cache.SetStatusButton(3, 1, 0), 1);
  EXPECT_EQ(cache.statusVersion, 2);
  // Indexes 16 and -1 lie outside the table: the calls answer 1 but change nothing, so the version
  // stays at 2.
  EXPECT_EQ(cache.SetStatusButton(16, 1, 1), 1);
  EXPECT_EQ(cache.SetStatusButton(-1, 1, 1), 1);
  EXPECT_EQ(cache.statusVersion, 2);
  EXPECT_EQ(cache.compCandVersion, 0);

  // The caret starts at 0xFF00FF, so 9 is a change, and it counts for the composition and
  // candidate version rather than the status one.
  EXPECT_EQ(cache.SetCaret(9), 1);
  EXPECT_EQ(cache.caretIndex, 9);
  EXPECT_EQ(cache.compCandVersion, 1);
  EXPECT_EQ(cache.SetCaret(9), 1);
  EXPECT_EQ(cache.compCandVersion, 1);
  cache.caretShown = 0;  // a hidden caret is shown again even at the same index
  EXPECT_EQ(cache.SetCaret(9), 1);
  EXPECT_EQ(cache.caretShown, 1);
  EXPECT_EQ(cache.compCandVersion, 2);
}

TEST(DataCacheTest, EngineFlagWritesBumpOnlyOnChange) {
  struct Flag {
    const char* name;
    // Each setter is paired with the field it writes, so one loop body can check all of them.
    int (CEngDataCache2::*set)(int);
    int CEngDataCache2::*field;
  };
  const Flag flags[] = {
      {"highlight", &CEngDataCache2::SetHighlightIndex, &CEngDataCache2::highlightIndex},
      {"composition shown", &CEngDataCache2::SetCompShown, &CEngDataCache2::compShown},
      {"candidates shown", &CEngDataCache2::SetCandShown, &CEngDataCache2::candShown},
      {"page up disabled", &CEngDataCache2::SetPageUpDisabled, &CEngDataCache2::pageUpDisabled},
      {"page down disabled", &CEngDataCache2::SetPageDownDisabled, &CEngDataCache2::pageDownDisabled},
  };
  for (const Flag& f : flags) {
    // A new cache for each flag lets the expected versions be plain 0 and 1.
    CEngDataCache2 cache;
    // The starting value is read, not assumed, since the defaults differ: the highlight goes from
    // -1 to 0, page up disabled from 1 to 2. The 2 must be stored as it is, not reduced to a yes
    // or no.
    int current = cache.*f.field;
    EXPECT_EQ((cache.*f.set)(current), 1) << f.name;
    EXPECT_EQ(cache.compCandVersion, 0) << f.name;
    EXPECT_EQ((cache.*f.set)(current + 1), 1) << f.name;
    EXPECT_EQ(cache.*f.field, current + 1) << f.name;
    EXPECT_EQ(cache.compCandVersion, 1) << f.name;
    EXPECT_EQ(cache.statusVersion, 0) << f.name;
  }
}

TEST(DataCacheTest, TipTextLink) {
  struct Case {
    const WCHAR* tip;
    int style;
    BOOL link;
  };
  // A link needs both style 4 and a text that isn't empty: the same "http" is no link under style
  // 1, and style 4 doesn't help an empty or null text.
  const Case cases[] = {
      {u"http", 4, 1}, {u"http", 1, 0}, {u"", 4, 0}, {nullptr, 4, 0},
  };
  for (const Case& c : cases) {
    CEngDataCache2 cache;
    cache.tipText = CopyOwnedText(c.tip);
    cache.tipStyle = c.style;
    EXPECT_EQ(cache.IsTipTextLink(), c.link) << c.style;
  }
}

}  // namespace

namespace {

// A plain image box, a repeated button and null all answer 1 but are not listed. The list keeps
// the order of first adding and holds the addresses passed in, so the controls stay the caller's
// to keep alive.
TEST(DataCacheTest, HotButtonsAreButtonsListedOnce) {
  CEngDataCache2 cache;
  CZvButton first;
  CZvButton second;
  CZvImageBox plain;
  EXPECT_EQ(cache.AddHotButton(&first), 1);
  EXPECT_EQ(cache.AddHotButton(&plain), 1);
  EXPECT_EQ(cache.AddHotButton(&second), 1);
  EXPECT_EQ(cache.AddHotButton(&first), 1);
  EXPECT_EQ(cache.AddHotButton(nullptr), 1);
  ASSERT_EQ(cache.hotButtons.size(), 2u);
  EXPECT_EQ(cache.hotButtons[0], &first);
  EXPECT_EQ(cache.hotButtons[1], &second);
}

}  // namespace
