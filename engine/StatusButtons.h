// The sixteen status-bar buttons, the names by which a skin names their controls, and the ten
// groups whose members are alternative faces of one switch sharing one place on the bar.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

enum class StatusButtonId : int {
  ChineseMode = 0,
  EnglishMode = 1,
  CapsLock = 2,
  Simplified = 3,
  Traditional = 4,
  FullWidth = 5,
  HalfWidth = 6,
  ChinesePunct = 7,
  EnglishPunct = 8,
  SoftKeyboard = 9,
  AccountUnbound = 10,
  AccountBound = 11,
  Settings = 12,
  SkinChange = 13,
  Minimize = 14,
  Menu = 15,
  None = 16,
};

enum class StatusButtonGroup : int {
  InputMode = 0,
  Script = 1,
  CharWidth = 2,
  Punctuation = 3,
  SoftKeyboard = 4,
  Account = 5,
  Settings = 6,
  SkinChange = 7,
  Minimize = 8,
  Menu = 9,
};

constexpr int kStatusButtonCount = 16;
constexpr int kStatusButtonNone = 16;
constexpr int kStatusButtonGroupCount = 10;

// The control name a skin's status window gives the button; null outside 0 to 15.
const WCHAR* GetStatusButtonName(int id);

// The group holding id and id's position in it; both -1 and 0 when no group holds it.
BOOL FindStatusButtonGroup(int* group, int* position, int id);
// The first id of id's group; headId 16 and 0 when no group holds it.
BOOL GetStatusButtonGroupHead(int id, int* headId);
// Empties list and appends the ids of group in order; 1 when the list is then non-empty.
BOOL GetStatusButtonGroupIds(std::vector<int>* list, int group);
// Empties list and appends every id of id's group, id included; 1 when non-empty.
BOOL GetStatusButtonSiblingIds(std::vector<int>* list, int id);
// Number of groups in the table (10).
int GetStatusButtonGroupCount();
// Empties list and appends the first id of every group in group order; answers 1.
int GetDefaultStatusButtons(std::vector<int>* list);

// The flag of id's group in flags; 0 when no group holds id or the group lies beyond the list.
int GetStatusButtonFlag(int id, const std::vector<int>& flags);
// One flag per group: 1 where a listed id belongs to that group (ids of no group are skipped).
std::vector<int> BuildStatusButtonFlags(const std::vector<int>& shownIds);
// Copies fresh over stored index by index (stored grows to fresh's size); true when any stored
// flag changed.
bool CopyStatusButtonFlags(std::vector<int>* stored, const std::vector<int>& fresh);
