/*
 * Checks the mapping between skin state or event names and their numbers in both directions. Each
 * table drives a name-to-number lookup on a map object and the static number-to-name lookup.
 * States and events are separate sets, so a name from one is unknown in the other.
 */
#include <gtest/gtest.h>

#include "controls/ZvSuEnMap.h"
#include "platform/WinString.h"

namespace {

struct NameCase {
  const char16_t* name;
  int value;
};

TEST(SuEnMapTest, StateNamesBothWays) {
  const NameCase cases[] = {
      {u"ZVCS_NORMAL", 0},   {u"ZVCS_MOUSEOVER", 1}, {u"ZVCS_PRESSED", 2}, {u"ZVCS_DISABLE", 3},
      {u"ZVCS_HASFOCUS", 4}, {u"ZVCS_LOSTFOCUS", 5}, {u"ZVCS_HIDDEN", 6},  {u"ZVCS_UNDIFINE", 7},
  };
  CZvSuEnMap map;
  for (const NameCase& c : cases) {
    EXPECT_EQ(map.GetStatusValue(c.name), c.value) << Utf16ToUtf8(c.name);
    EXPECT_TRUE(WcsEqual(CZvSuEnMap::GetStatusName(c.value), c.name)) << c.value;
  }
  EXPECT_EQ(CZvSuEnMap::GetStatusName(8), nullptr);
  EXPECT_EQ(CZvSuEnMap::GetStatusName(-1), nullptr);
}

TEST(SuEnMapTest, EventNamesBothWaysWithClickAt32) {
  // The event numbers have a gap between 5 and 32, so 6 must give null and not a neighbouring
  // name.
  const NameCase cases[] = {
      {u"KEV_INIT", 0},     {u"KEV_MOUSEIN", 1},   {u"KEV_MOUSEMOVE", 2},   {u"KEV_MOUSELEAVE", 3},
      {u"KEV_SETFOCUS", 4}, {u"KEV_KILLFOCUS", 5}, {u"KEV_BN_CLICKED", 32},
  };
  CZvSuEnMap map;
  for (const NameCase& c : cases) {
    EXPECT_EQ(map.GetEventValue(c.name), c.value) << Utf16ToUtf8(c.name);
    EXPECT_TRUE(WcsEqual(CZvSuEnMap::GetEventName(c.value), c.name)) << c.value;
  }
  EXPECT_EQ(CZvSuEnMap::GetEventName(6), nullptr);
}

TEST(SuEnMapTest, UnknownNamesAnswerMinusOne) {
  // Names must match exactly: lower case, a trailing space or the bare prefix gives -1, which no
  // listed name uses.
  const char16_t* unknown[] = {u"zvcs_normal", u"ZVCS_NORMAL ", u"ZVCS_UNDEFINED", u"", u"KEV_BN_CLICKED", u"ZVCS_"};
  CZvSuEnMap map;
  for (const char16_t* name : unknown) EXPECT_EQ(map.GetStatusValue(name), -1) << Utf16ToUtf8(name);
  EXPECT_EQ(map.GetStatusValue(nullptr), -1);
  const char16_t* unknownEvents[] = {u"kev_init", u"KEV_BN_CLICK", u"", u"ZVCS_NORMAL"};
  for (const char16_t* name : unknownEvents) EXPECT_EQ(map.GetEventValue(name), -1) << Utf16ToUtf8(name);
  EXPECT_EQ(map.GetEventValue(nullptr), -1);
}

}  // namespace
