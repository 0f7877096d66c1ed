/*
 * Translates in both directions between the state and event words of skin XML and their numbers,
 * by linear search of two constant tables. The class methods only pick the table and call one of
 * two shared templates, so a new word needs its enumerator and one table row, with no change to
 * the search.
 */
#include "controls/ZvSuEnMap.h"

#include "platform/WinString.h"

namespace {

struct NamedValue {
  const WCHAR* name;
  int value;
};

constexpr NamedValue kStates[] = {
    {u"ZVCS_NORMAL", ZVCS_NORMAL},       {u"ZVCS_MOUSEOVER", ZVCS_MOUSEOVER},
    {u"ZVCS_PRESSED", ZVCS_PRESSED},     {u"ZVCS_DISABLE", ZVCS_DISABLE},
    {u"ZVCS_HASFOCUS", ZVCS_HASFOCUS},   {u"ZVCS_LOSTFOCUS", ZVCS_LOSTFOCUS},
    {u"ZVCS_HIDDEN", ZVCS_HIDDEN},       {u"ZVCS_UNDIFINE", ZVCS_UNDIFINE},
};

// The numbers jump from 5 to 32, so a row is found by comparing its value; a row's position is not
// its number.
constexpr NamedValue kEvents[] = {
    {u"KEV_INIT", KEV_INIT},           {u"KEV_MOUSEIN", KEV_MOUSEIN},
    {u"KEV_MOUSEMOVE", KEV_MOUSEMOVE}, {u"KEV_MOUSELEAVE", KEV_MOUSELEAVE},
    {u"KEV_SETFOCUS", KEV_SETFOCUS},   {u"KEV_KILLFOCUS", KEV_KILLFOCUS},
    {u"KEV_BN_CLICKED", KEV_BN_CLICKED},
};

template <size_t N>
int ValueOf(const NamedValue (&table)[N], const WCHAR* name) {
  if (!name || !*name) return -1;
  for (const NamedValue& entry : table) {
    if (WcsEqual(entry.name, name)) return entry.value;
  }
  return -1;
}

// The result points at a string literal of the table, so the caller must not free it.
template <size_t N>
const WCHAR* NameOf(const NamedValue (&table)[N], int value) {
  for (const NamedValue& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return nullptr;
}

}  // namespace

int CZvSuEnMap::GetStatusValue(const WCHAR* name) const { return ValueOf(kStates, name); }

int CZvSuEnMap::GetEventValue(const WCHAR* name) const { return ValueOf(kEvents, name); }

const WCHAR* CZvSuEnMap::GetStatusName(int value) { return NameOf(kStates, value); }

const WCHAR* CZvSuEnMap::GetEventName(int value) { return NameOf(kEvents, value); }
