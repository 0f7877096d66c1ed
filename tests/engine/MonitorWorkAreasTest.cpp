#include "engine/MonitorWorkAreas.h"

#include <gtest/gtest.h>

#include "LibraryAttach.h"
#include "tests/engine/DisplayFixture.h"

namespace {

using engine_test::RectText;
using engine_test::ScopedDisplay;
using engine_test::TestDisplay;

// Left monitor at negative coordinates (task bar at its bottom), primary monitor at (0, 0) with
// its task bar at the top.
std::vector<MonitorDesc> TwoMonitorLayout() {
  return {
      MonitorDesc{RECT{-1280, 0, 0, 1024}, RECT{-1280, 0, 0, 984}},
      MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080}},
  };
}

struct FromPointCase {
  const char* name;
  POINT point;
  int fallback;
  BOOL result;
  RECT out;  // expected; kUntouched when out must stay as it was
};

constexpr RECT kUntouched{-7, -7, -7, -7};

TEST(MonitorWorkAreasTest, FromPointWithEachFallback) {
  TestDisplay display(TwoMonitorLayout());
  ScopedDisplay scope(&display);
  const FromPointCase cases[] = {
      {"inside the primary", {100, 100}, 0, 1, {0, 40, 1920, 1080}},
      {"inside the left monitor", {-10, 983}, 0, 1, {-1280, 0, 0, 984}},
      {"left and top edges are inside", {-1280, 0}, 0, 1, {-1280, 0, 0, 984}},
      {"right edge, no fallback", {1920, 100}, 0, 0, {0, 0, 0, 0}},
      {"task bar band, no fallback", {100, 10}, 0, 0, {0, 0, 0, 0}},
      {"right edge, primary fallback", {1920, 100}, 1, 1, {0, 40, 1920, 1080}},
      {"right edge, nearest fallback", {1920, 100}, 2, 1, {0, 40, 1920, 1080}},
      {"task bar band, nearest is its own monitor", {100, 10}, 2, 1, {0, 40, 1920, 1080}},
      {"far left, nearest fallback", {-5000, 500}, 2, 1, {-1280, 0, 0, 984}},
      {"below the left monitor, nearest fallback", {-100, 1030}, 2, 1, {-1280, 0, 0, 984}},
      {"unknown fallback", {5000, 5000}, 3, 0, kUntouched},
      {"negative fallback", {5000, 5000}, -1, 0, kUntouched},
  };
  MonitorWorkAreas areas;
  for (const FromPointCase& c : cases) {
    RECT out = kUntouched;
    EXPECT_EQ(areas.FromPoint(&out, c.fallback, c.point), c.result) << c.name;
    EXPECT_TRUE(engine_test::SameRect(out, c.out)) << c.name << ": " << RectText(out);
  }
  EXPECT_EQ(display.enumerations, 1);  // filled once, lazily
}

TEST(MonitorWorkAreasTest, NearestFallbackWithoutAnyMonitorLeavesOutUnchanged) {
  TestDisplay display(TwoMonitorLayout());
  display.nearestAvailable = false;
  ScopedDisplay scope(&display);
  MonitorWorkAreas areas;
  RECT out = kUntouched;
  EXPECT_EQ(areas.FromPoint(&out, 2, POINT{5000, 5000}), 0);
  EXPECT_TRUE(engine_test::SameRect(out, kUntouched));
}

struct PrimaryCase {
  const char* name;
  std::vector<MonitorDesc> layout;
  BOOL result;
  RECT out;
};

TEST(MonitorWorkAreasTest, PrimaryIsTheLastAreaTouchingAnAxis) {
  const PrimaryCase cases[] = {
      {"single monitor, task bar at the top",
       {{RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080}}},
       1,
       {0, 40, 1920, 1080}},
      {"single monitor, task bar at the left",
       {{RECT{0, 0, 1920, 1080}, RECT{60, 0, 1920, 1080}}},
       1,
       {60, 0, 1920, 1080}},
      {"side by side, the one enumerated last",
       {{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}, {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}},
       1,
       {1920, 0, 3200, 1024}},
      // The rule takes the last match even where it is a secondary monitor below the primary.
      {"stacked vertically",
       {{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}, {RECT{0, 1080, 1920, 2160}, RECT{0, 1080, 1920, 2160}}},
       1,
       {0, 1080, 1920, 2160}},
      {"no area on an axis",
       {{RECT{-1920, -100, 0, 980}, RECT{-1920, -100, -10, 980}}},
       0,
       kUntouched},
  };
  for (const PrimaryCase& c : cases) {
    TestDisplay display(c.layout);
    ScopedDisplay scope(&display);
    MonitorWorkAreas areas;
    RECT out = kUntouched;
    EXPECT_EQ(areas.GetPrimary(&out), c.result) << c.name;
    EXPECT_TRUE(engine_test::SameRect(out, c.out)) << c.name << ": " << RectText(out);
  }
}

TEST(MonitorWorkAreasTest, DefaultDisplayAnswersItsPrimaryArea) {
  SetDisplayProvider(nullptr);
  MonitorWorkAreas areas;
  RECT out{};
  ASSERT_EQ(areas.GetPrimary(&out), 1);
  EXPECT_TRUE(engine_test::SameRect(out, RECT{0, 0, 1920, 1040})) << RectText(out);
  ASSERT_EQ(areas.FromPoint(&out, 0, POINT{1919, 1039}), 1);
  EXPECT_TRUE(engine_test::SameRect(out, RECT{0, 0, 1920, 1040}));
  EXPECT_EQ(areas.FromPoint(&out, 0, POINT{500, 1050}), 0);  // in the task bar band
  ASSERT_EQ(areas.FromPoint(&out, 2, POINT{500, 1050}), 1);
  EXPECT_TRUE(engine_test::SameRect(out, RECT{0, 0, 1920, 1040}));
}

TEST(MonitorWorkAreasTest, FailedEnumerationFallsBackAndRetries) {
  TestDisplay display(TwoMonitorLayout());
  display.enumerationFails = true;
  display.primary = RECT{0, 0, 1600, 860};
  ScopedDisplay scope(&display);
  MonitorWorkAreas areas;
  areas.Refresh(0);
  EXPECT_EQ(areas.Failed(), 1);
  ASSERT_EQ(areas.Areas().size(), 1u);
  EXPECT_TRUE(engine_test::SameRect(areas.Areas()[0], RECT{0, 0, 1600, 860}));
  // Every query tries again while the flag is set.
  RECT out{};
  EXPECT_EQ(areas.FromPoint(&out, 0, POINT{10, 10}), 1);
  EXPECT_EQ(display.enumerations, 2);
  display.enumerationFails = false;
  EXPECT_EQ(areas.FromPoint(&out, 0, POINT{-10, 10}), 1);
  EXPECT_EQ(display.enumerations, 3);
  EXPECT_EQ(areas.Failed(), 0);
  EXPECT_EQ(areas.Areas().size(), 2u);
  // Now settled: no enumeration unless forced or cleared.
  areas.Refresh(0);
  EXPECT_EQ(display.enumerations, 3);
  areas.Refresh(1);
  EXPECT_EQ(display.enumerations, 4);
  areas.Clear();
  EXPECT_TRUE(areas.Areas().empty());
  EXPECT_EQ(areas.GetPrimary(&out), 1);
  EXPECT_EQ(display.enumerations, 5);
}

TEST(MonitorWorkAreasTest, NoMonitorAndNoWorkAreaGiveTheFixedArea) {
  struct Setup {
    const char* name;
    bool enumerationFails;
    bool hasPrimary;
    RECT primary;
  };
  const Setup setups[] = {
      {"no monitor, no work area", false, false, {}},
      {"failed enumeration, no work area", true, false, {}},
      {"no monitor, empty work area", false, true, {0, 0, 0, 600}},
      {"failed enumeration, inverted work area", true, true, {100, 100, 50, 200}},
  };
  const RECT fixed{0, 0, 1440, 1080};
  for (const Setup& s : setups) {
    TestDisplay display;
    display.enumerationFails = s.enumerationFails;
    display.hasPrimary = s.hasPrimary;
    display.primary = s.primary;
    display.nearestAvailable = false;
    ScopedDisplay scope(&display);
    MonitorWorkAreas areas;
    RECT out{};
    EXPECT_EQ(areas.FromPoint(&out, 0, POINT{10, 10}), 1) << s.name;
    EXPECT_TRUE(engine_test::SameRect(out, fixed)) << s.name;
    EXPECT_EQ(areas.GetPrimary(&out), 1) << s.name;
    EXPECT_TRUE(engine_test::SameRect(out, fixed)) << s.name;
    EXPECT_EQ(areas.FromPoint(&out, 1, POINT{5000, 10}), 1) << s.name;
    EXPECT_TRUE(engine_test::SameRect(out, fixed)) << s.name;
    EXPECT_EQ(areas.Failed(), 1) << s.name;
    EXPECT_EQ(areas.Areas().size(), 1u) << s.name;
  }
}

}  // namespace

namespace {

// The host's query through the export, on a display installed before the library attaches.
TEST(MonitorWorkAreasTest, ExportAnswersWithEachFallback) {
  TestDisplay display(TwoMonitorLayout());
  ScopedDisplay scope(&display);
  LibraryAttach attach;
  struct Case {
    POINT point;
    int fallback;
    BOOL result;
    RECT out;
  };
  const Case cases[] = {
      {{-640, 500}, 0, 1, {-1280, 0, 0, 984}},
      {{100, 20}, 0, 0, {0, 0, 0, 0}},
      {{100, 20}, 1, 1, {0, 40, 1920, 1080}},
      {{100, 20}, 2, 1, {0, 40, 1920, 1080}},
      {{-640, 1000}, 2, 1, {-1280, 0, 0, 984}},
      {{9000, 9000}, 2, 1, {0, 40, 1920, 1080}},
      {{9000, 9000}, 5, 0, kUntouched},
  };
  for (const Case& c : cases) {
    RECT out = kUntouched;
    EXPECT_EQ(OndrixSknEng_GetVirtualWorkAreaContainPt(&out, &c.point, c.fallback), c.result)
        << c.point.x << ", " << c.point.y << " fallback " << c.fallback;
    EXPECT_TRUE(engine_test::SameRect(out, c.out)) << RectText(out);
  }
  RECT primary{};
  ASSERT_EQ(OndrixSknEng_GetPrimaryMonitorWorkArea(&primary), 1);
  EXPECT_TRUE(engine_test::SameRect(primary, RECT{0, 40, 1920, 1080})) << RectText(primary);
}

}  // namespace
