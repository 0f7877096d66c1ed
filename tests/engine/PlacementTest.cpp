/*
 * Checks the geometry that puts the composition and candidate windows near the caret, keeps
 * windows inside a monitor's work area, scales a picture into a box and lines up candidates in a
 * grid. Most tests run a table of cases with hand-computed results through one function. Where
 * monitors matter, a TestDisplay is made current by a ScopedDisplay before any MonitorWorkAreas is
 * built, so that the work areas come from the test's layout and not from the machine. The
 * remaining functions work on plain rectangles and need no display.
 */
#include "engine/Placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/MonitorWorkAreas.h"
#include "engine/SharedRecords.h"
#include "tests/engine/DisplayFixture.h"

namespace {

using engine_test::RectText;
using engine_test::SameRect;
using engine_test::ScopedDisplay;
using engine_test::TestDisplay;

// Primary (0, 0, 1920, 1080) with its task bar at the bottom; a second monitor to its right.
std::vector<MonitorDesc> Layout() {
  // Each entry is the monitor's rect, then its work area. The bottoms differ, 1040 and 1024, so a
  // clamped result tells which monitor was used: a window 30 high ends up at 994 on the second
  // one.
  return {
      MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}},
      MonitorDesc{RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}},
  };
}

constexpr int kUnited = 0;
constexpr int kDivided = 1;
// Given as the line height, this means there is no caret line to keep clear of.
constexpr int kNoLine = -1;

// One call and its expected results. The cases use placement 0 for candidates below the
// composition, 1 for right, 2 for above and 3 for left.
struct PlaceCase {
  const char* name;
  int style;
  int placement;
  POINT caret;
  SIZE comp;
  SIZE cand;
  // Nonzero turns off moving clear of the caret line, but not the clamp to the work area: the
  // united case at y = 950 still goes to 810, where without keep it goes to 700.
  int keep;
  // The caret line runs from lineBottom - lineHeight to lineBottom. With 20 and 950 its top is
  // 930, so a united block 30 + 200 high moves up to 930 - 230 = 700.
  int lineHeight;
  int lineBottom;
  int offsetY;
  // False passes a null list, and the primary monitor's work area is used.
  bool withList;
  POINT wantComp;
  POINT wantCand;
  // Placement is also an output: when the divided style flips the candidates, 0 becomes 2 and 1
  // becomes 3. The united style moves both windows as one block and leaves it alone.
  int wantPlacement;
};

// At caret y = 950 the two styles part. Divided: candidates below would end at 950 + 30 + 200 =
// 1180, past 1040, so they flip to 950 - 200 = 750 and the composition stays. United: the block of
// 230 shifts up to 1040 - 230 = 810, with its candidates at 840. A flip needs room on the other
// side: candidates 1600 wide don't fit left of x = 200, so they stay on the right at 400.
const PlaceCase kPlaceCases[] = {
    // Divided style.
    {"divided below, fits", kDivided, 0, {100, 100}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0, true,
     {100, 100}, {100, 130}, 0},
    {"divided below, flips above near the bottom", kDivided, 0, {100, 950}, {200, 30}, {150, 200}, 0, kNoLine, 0,
     0, true, {100, 950}, {100, 750}, 2},
    {"divided below, no room above: stays below, clamped", kDivided, 0, {100, 150}, {200, 30}, {150, 1000}, 0,
     kNoLine, 0, 0, true, {100, 150}, {100, 180}, 0},
    {"divided right, flips left at the right edge", kDivided, 1, {1700, 100}, {200, 30}, {300, 200}, 0, kNoLine, 0,
     0, true, {1700, 100}, {1400, 100}, 3},
    {"divided right, composition clamped first", kDivided, 1, {1800, 100}, {200, 30}, {300, 200}, 0, kNoLine, 0,
     0, true, {1720, 100}, {1420, 100}, 3},
    {"divided right, no room left: stays right", kDivided, 1, {200, 100}, {200, 30}, {1600, 200}, 0, kNoLine, 0,
     0, true, {200, 100}, {400, 100}, 1},
    {"divided left, never moved", kDivided, 3, {10, 100}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0, true,
     {10, 100}, {-140, 100}, 3},
    {"divided below on the second monitor", kDivided, 0, {2000, 1000}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0,
     true, {2000, 994}, {2000, 794}, 2},
    {"divided below, caret line clear", kDivided, 0, {100, 100}, {200, 30}, {150, 200}, 0, 20, 100, 0, true,
     {100, 100}, {100, 130}, 0},
    {"divided below, offset reaches into the caret line", kDivided, 0, {100, 100}, {200, 30}, {150, 200}, 0, 20,
     100, 10, true, {100, 50}, {100, 80}, 0},
    {"divided below, keep switches the caret line off", kDivided, 0, {100, 100}, {200, 30}, {150, 200}, 1, 20,
     100, 10, true, {100, 100}, {100, 130}, 0},
    {"divided right, caret line moves the composition alone", kDivided, 1, {100, 100}, {200, 30}, {150, 200}, 0,
     20, 110, 0, true, {100, 60}, {300, 100}, 1},
    // United style.
    {"united below, fits: caret line not applied", kUnited, 0, {100, 100}, {200, 30}, {150, 200}, 0, 20, 110, 0,
     true, {100, 100}, {100, 130}, 0},
    {"united below, moved up at the bottom", kUnited, 0, {100, 950}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0, true,
     {100, 810}, {100, 840}, 0},
    {"united below, moved above the caret line", kUnited, 0, {100, 950}, {200, 30}, {150, 200}, 0, 20, 950, 0,
     true, {100, 700}, {100, 730}, 0},
    {"united below, keep", kUnited, 0, {100, 950}, {200, 30}, {150, 200}, 1, 20, 950, 0, true, {100, 810},
     {100, 840}, 0},
    {"united right, moved left at the right edge", kUnited, 1, {1800, 100}, {200, 30}, {150, 50}, 0, kNoLine, 0, 0,
     true, {1570, 100}, {1770, 100}, 1},
    {"united above, moved down at the top", kUnited, 2, {100, 50}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0, true,
     {100, 200}, {100, 0}, 2},
    {"united, beyond every monitor: nearest one", kUnited, 0, {5000, 100}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0,
     true, {3000, 100}, {3000, 130}, 0},
    {"united, no list: the primary work area", kUnited, 0, {1800, 1000}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0,
     false, {1720, 810}, {1720, 840}, 0},
    {"display style 2 places like the united style", 2, 0, {100, 950}, {200, 30}, {150, 200}, 0, kNoLine, 0, 0,
     true, {100, 810}, {100, 840}, 0},
};

TEST(PlacementTest, CompositionAndCandidatesNearTheCaret) {
  TestDisplay display(Layout());
  ScopedDisplay scope(&display);
  for (const PlaceCase& c : kPlaceCases) {
    // Built anew for each case, so no state is carried over from the one before.
    MonitorWorkAreas areas;
    // No case expects -1, so a point that the call leaves unwritten fails.
    POINT comp{-1, -1};
    POINT cand{-1, -1};
    int placement = c.placement;
    EXPECT_EQ(PlaceCompCandNearCaret(c.withList ? &areas : nullptr, &comp, &cand, &placement, c.keep,
                                     POINT{0, c.offsetY}, c.caret, c.comp, c.cand, c.style, c.lineHeight,
                                     c.lineBottom),
              1)
        << c.name;
    EXPECT_EQ(comp.x, c.wantComp.x) << c.name;
    EXPECT_EQ(comp.y, c.wantComp.y) << c.name;
    EXPECT_EQ(cand.x, c.wantCand.x) << c.name;
    EXPECT_EQ(cand.y, c.wantCand.y) << c.name;
    EXPECT_EQ(placement, c.wantPlacement) << c.name;
  }
}

// Only the starting rects, before any monitor is considered. The composition sits at the caret:
// placement 1 puts the candidates at 100 + 50 = 150, 2 at 200 - 40 = 160 above, 3 at 100 - 30 =
// 70. Placement 4, outside the known four, acts like 0. The union encloses both rects, whichever
// is taller or wider.
TEST(PlacementTest, InitialRectsByPlacement) {
  struct Case {
    int placement;
    RECT cand;
    RECT unionRect;
  };
  // Caret (100, 200), composition 50 x 20, candidates 30 x 40.
  const Case cases[] = {
      {0, {100, 220, 130, 260}, {100, 200, 150, 260}},
      {1, {150, 200, 180, 240}, {100, 200, 180, 240}},
      {2, {100, 160, 130, 200}, {100, 160, 150, 220}},
      {3, {70, 200, 100, 240}, {70, 200, 150, 240}},
      {4, {100, 220, 130, 260}, {100, 200, 150, 260}},
  };
  for (const Case& c : cases) {
    RECT comp{};
    RECT cand{};
    RECT unionRect{};
    InitialCompCandRects(&cand, &unionRect, POINT{100, 200}, &comp, SIZE{50, 20}, SIZE{30, 40}, c.placement);
    EXPECT_TRUE(SameRect(comp, RECT{100, 200, 150, 220})) << c.placement;
    EXPECT_TRUE(SameRect(cand, c.cand)) << c.placement << ": " << RectText(cand);
    EXPECT_TRUE(SameRect(unionRect, c.unionRect)) << c.placement << ": " << RectText(unionRect);
  }
}

TEST(PlacementTest, ClampRectIntoRect) {
  struct Case {
    RECT in;
    RECT want;
    int moved;
  };
  const RECT bounds{0, 0, 200, 200};
  // The size is kept and only the position changes: 180 to 220 passes the right bound by 20 and
  // becomes 160 to 200. Touching a bound isn't crossing it. A rect larger than the bounds is
  // aligned to the left and top and overhangs the other sides; it counts as moved even when it
  // already lay there.
  const Case cases[] = {
      {{10, 10, 50, 50}, {10, 10, 50, 50}, 0},
      {{160, 10, 200, 50}, {160, 10, 200, 50}, 0},
      {{180, 10, 220, 50}, {160, 10, 200, 50}, 1},
      {{10, 190, 50, 230}, {10, 160, 50, 200}, 1},
      {{-20, 10, 20, 50}, {0, 10, 40, 50}, 1},
      {{10, -5, 50, 35}, {10, 0, 50, 40}, 1},
      {{190, 190, 230, 230}, {160, 160, 200, 200}, 1},
      {{0, 0, 300, 300}, {0, 0, 300, 300}, 1},
      {{50, 50, 350, 350}, {0, 0, 300, 300}, 1},
      {{-400, -400, -100, -100}, {0, 0, 300, 300}, 1},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    // Starts at neither valid answer, so the function must also write the 0 for a rect that stays.
    int moved = -1;
    ClampRectIntoRect(&r, &moved, bounds);
    EXPECT_TRUE(SameRect(r, c.want)) << RectText(c.in) << " -> " << RectText(r);
    EXPECT_EQ(moved, c.moved) << RectText(c.in);
  }
}

TEST(PlacementTest, FitRectKeepAspect) {
  struct Case {
    // The box's width and height, then the content's.
    int a, b, c, d;
    RECT want;
    BOOL result;
  };
  // Content that is too large is scaled by its tighter side: 200 x 50 in a 100 x 50 box becomes
  // 100 x 25, with its top at 25 / 2 = 12 and its bottom at 37. Smaller content is never enlarged.
  // In the 3 x 1000 box the height is 0.003, and the expected 499 agrees with (1000 - 0.003) / 2
  // cut down; the rect is written there although the result is 0.
  const Case cases[] = {
      {100, 50, 40, 20, {30, 15, 70, 35}, 1},    // fits: centred, unscaled
      {101, 51, 40, 20, {30, 15, 70, 35}, 1},    // odd remainders truncate
      {10, 10, 10, 10, {0, 0, 10, 10}, 1},       // exact
      {100, 50, 200, 50, {0, 12, 100, 37}, 1},   // wider: full width
      {100, 50, 50, 100, {37, 0, 62, 50}, 1},    // taller: full height
      {100, 50, 200, 100, {0, 0, 100, 50}, 1},   // same aspect
      {100, 50, 0, 20, {0, 0, 0, 0}, 0},         // no content width
      {100, 50, 40, 0, {0, 0, 0, 0}, 0},
      {0, 50, 40, 20, {0, 0, 0, 0}, 0},          // no box
      {100, 0, 40, 20, {0, 0, 0, 0}, 0},
      {-5, 50, 40, 20, {0, 0, 0, 0}, 0},
      {1000, 2, 1000, 1000, {499, 0, 501, 2}, 1},  // tall content in a flat box
      {3, 1000, 1000, 1, {0, 499, 3, 499}, 0},  // height rounds to nothing
      // Negative heights pass the checks; the scaled edges saturate instead of overflowing.
      {1, -2000000000, 2000000000, -1, {INT32_MIN, 0, INT32_MAX, -2000000000}, 1},
  };
  for (const Case& c : cases) {
    // Filled with -1, so the zero rect of a rejected size must have been written by the call.
    RECT out{-1, -1, -1, -1};
    EXPECT_EQ(FitRectKeepAspect(&out, c.a, c.b, c.c, c.d), c.result) << c.a << "x" << c.b << " " << c.c << "x" << c.d;
    EXPECT_TRUE(SameRect(out, c.want)) << c.a << "x" << c.b << " " << c.c << "x" << c.d << ": " << RectText(out);
  }
}

TEST(PlacementTest, WindowInWorkAreaLetsTransparentMarginsOutside) {
  TestDisplay display(Layout());
  ScopedDisplay scope(&display);
  struct Case {
    const char* name;
    RECT margins;
    POINT in;
    SIZE size;
    POINT want;
  };
  // The window without its margins is what must lie in the work area. At x = -20 with a margin of
  // 10 the visible part starts at -10 and moves to 0, which puts the window at -10. On the right
  // and bottom the limits are 1920 - 200 + 10 = 1730 and 1040 - 100 + 10 = 950. In the last case
  // the visible corner, 1895 + 30 = 1925, lies on the second monitor, so the window stays though
  // its own corner is on the first.
  const Case cases[] = {
      {"inside", {10, 10, 10, 10}, {100, 100}, {200, 100}, {100, 100}},
      {"margin left of the area", {10, 10, 10, 10}, {-20, 100}, {200, 100}, {-10, 100}},
      {"margin below and right of the area", {10, 10, 10, 10}, {1800, 1000}, {200, 100}, {1730, 950}},
      {"no margins", {0, 0, 0, 0}, {-20, -20}, {200, 100}, {0, 0}},
      {"second monitor, by the visible corner", {30, 0, 0, 0}, {1895, 10}, {300, 40}, {1895, 10}},
  };
  for (const Case& c : cases) {
    MonitorWorkAreas areas;
    POINT out{};
    EXPECT_EQ(PlaceWindowInWorkArea(c.margins, &areas, &out, c.in, c.size), 1) << c.name;
    EXPECT_EQ(out.x, c.want.x) << c.name;
    EXPECT_EQ(out.y, c.want.y) << c.name;
  }
}

// An empty work area is never returned: the system's primary work area comes next, and if that is
// empty too, a fixed 800 x 600.
TEST(PlacementTest, EmptyWorkAreaAsksTheSystemThenUsesTheFixedArea) {
  struct Case {
    const char* name;
    RECT primary;
    RECT want;
  };
  const Case cases[] = {
      {"system work area", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
      {"nothing usable", {0, 0, 0, 0}, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    // One monitor whose work area is empty.
    TestDisplay display({MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 0, 0}}});
    display.primary = c.primary;
    ScopedDisplay scope(&display);
    MonitorWorkAreas areas;
    RECT work = GetPlacementWorkArea(&areas, POINT{100, 100});
    EXPECT_TRUE(SameRect(work, c.want)) << c.name << ": " << RectText(work);
    // Counted before the call without a list, so only the list's own enumerations are included.
    EXPECT_EQ(display.enumerations, 2) << c.name;  // the empty answer forced a refresh
    EXPECT_TRUE(SameRect(GetPlacementWorkArea(nullptr, POINT{100, 100}), c.want)) << c.name;
  }
}

// Items of a grid of three per row: label rect and text rect per item.
std::vector<std::unique_ptr<CandItem>> GridItems(const std::vector<std::pair<RECT, RECT>>& rects) {
  std::vector<std::unique_ptr<CandItem>> items;
  for (const auto& [label, text] : rects) {
    items.push_back(std::make_unique<CandItem>());
    items.back()->labelRect = label;
    items.back()->textRect = text;
    // Every item gets the same distinctive rect, which lets the column test see that aligning
    // leaves icons alone.
    items.back()->iconRect = RECT{1, 2, 3, 4};
  }
  return items;
}

TEST(PlacementTest, AlignGridColumnsSharesLeftEdgesAndShiftsTheRow) {
  // Two rows; the second row's items start further left.
  auto items = GridItems({
      {{0, 0, 10, 10}, {10, 0, 40, 10}},
      {{50, 0, 60, 10}, {60, 0, 90, 10}},
      {{100, 0, 110, 10}, {110, 0, 140, 10}},
      {{0, 20, 10, 30}, {10, 20, 40, 30}},
      {{45, 20, 55, 30}, {55, 20, 85, 30}},
      {{97, 20, 107, 30}, {107, 20, 137, 30}},
  });
  // Columns must be handled from left to right, because moving an item also moves the rest of its
  // row. Were column 2 aligned first, item 5 would go from 97 to 100 and then, with column 1's
  // shift of 5, to 105, away from item 2.
  AlignGridColumns(items, 1);
  // Column 1 moves item 4 and item 5 right by 5; column 2 then moves item 2 right by 2.
  const int wantLabelLeft[] = {0, 50, 102, 0, 50, 102};
  const int wantTextLeft[] = {10, 60, 112, 10, 60, 112};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->labelRect.left, wantLabelLeft[i]) << i;
    EXPECT_EQ(items[i]->textRect.left, wantTextLeft[i]) << i;
    // Labels are moved, not stretched, so their width stays 10.
    EXPECT_EQ(items[i]->labelRect.right - items[i]->labelRect.left, 10) << i;
    EXPECT_TRUE(SameRect(items[i]->iconRect, RECT{1, 2, 3, 4})) << i;
  }
  // Without labels the text rects are the keys and the label rects stay.
  auto plain = GridItems({
      {{0, 0, 0, 0}, {0, 0, 30, 10}},
      {{0, 0, 0, 0}, {40, 0, 70, 10}},
      {{0, 0, 0, 0}, {80, 0, 110, 10}},
      {{0, 0, 0, 0}, {0, 20, 30, 30}},
      {{0, 0, 0, 0}, {52, 20, 82, 30}},
      {{0, 0, 0, 0}, {80, 20, 110, 30}},
  });
  AlignGridColumns(plain, 0);
  // Here the first row moves: item 1 goes from 40 to 52 and takes item 2 from 80 to 92, and item 5
  // then follows to 92.
  const int wantPlainLeft[] = {0, 52, 92, 0, 52, 92};
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i]->textRect.left, wantPlainLeft[i]) << i;
    EXPECT_EQ(plain[i]->labelRect.left, 0) << i;
  }
}

// Four rows of three, of which only the first three rows take part.
TEST(PlacementTest, AlignGridColumnsTouchesOnlyTheFirstNine) {
  std::vector<std::pair<RECT, RECT>> rects;
  for (int i = 0; i < 12; ++i) {
    int column = i % 3;
    // Item 0 starts at 5 while the other column starts are 0, 50 and 100, so the first column's
    // shared edge is 5. Item 9 has left edge 0 and would move to 5 if it were included.
    int left = column * 50 + (i == 9 ? 0 : (i == 0 ? 5 : 0));
    rects.push_back({RECT{0, 0, 0, 0}, RECT{left, 0, left + 20, 10}});
  }
  auto items = GridItems(rects);
  std::vector<CandItem*> raw;
  // The function also takes plain pointers; the items stay owned by the vector above.
  for (auto& item : items) raw.push_back(item.get());
  AlignGridColumns(raw, 0);
  EXPECT_EQ(items[3]->textRect.left, 5);   // row 2 follows item 0
  EXPECT_EQ(items[4]->textRect.left, 55);  // and its row shifted
  EXPECT_EQ(items[9]->textRect.left, 0);   // the tenth item stays
}

TEST(PlacementTest, AlignGridRowsSharesBottomsAndCentresTextOnTallLabels) {
  auto items = GridItems({
      {{0, 0, 10, 12}, {10, 2, 40, 10}},    // label taller than text
      {{50, 0, 60, 8}, {60, 0, 90, 15}},    // text is the row's bottom
      {{100, 0, 110, 5}, {110, 0, 140, 5}},
      {{0, 20, 10, 26}, {10, 20, 40, 30}},  // second row
  });
  // A row's bottom is the lowest edge of any label or text in it, and shorter rects drop to it
  // without changing height.
  AlignGridRows(items, 1);
  // Row bottom 15; item 0: label (0, 3, 10, 15), text centred on it: (3 + 15 - 8) / 2 = 5.
  EXPECT_TRUE(SameRect(items[0]->labelRect, RECT{0, 3, 10, 15})) << RectText(items[0]->labelRect);
  EXPECT_TRUE(SameRect(items[0]->textRect, RECT{10, 5, 40, 13})) << RectText(items[0]->textRect);
  // Item 1's text already ends at 15 and stays; its label, 8 high, drops to 7.
  EXPECT_TRUE(SameRect(items[1]->labelRect, RECT{50, 7, 60, 15}));
  EXPECT_TRUE(SameRect(items[1]->textRect, RECT{60, 0, 90, 15}));
  EXPECT_TRUE(SameRect(items[2]->textRect, RECT{110, 10, 140, 15}));
  // An incomplete row is aligned by itself: its bottom is 30, so the label, 6 high, starts at 24.
  EXPECT_TRUE(SameRect(items[3]->labelRect, RECT{0, 24, 10, 30}));
  EXPECT_TRUE(SameRect(items[3]->textRect, RECT{10, 20, 40, 30}));

  auto plain = GridItems({
      {{0, 0, 10, 40}, {10, 2, 40, 10}},
      {{50, 0, 60, 8}, {60, 0, 90, 15}},
  });
  // With labels off the bottom comes from the texts alone: 15, not the 40 of the first label. The
  // text, 8 high, then sits on it at 7 and isn't centred on its label.
  AlignGridRows(plain, 0);
  EXPECT_TRUE(SameRect(plain[0]->labelRect, RECT{0, 0, 10, 40}));  // labels ignored
  EXPECT_TRUE(SameRect(plain[0]->textRect, RECT{10, 7, 40, 15}));
}

}  // namespace
