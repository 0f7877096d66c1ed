/*
 * Answers questions about status buttons from one constant table, where a row is a group and the
 * row number is the group's index. Most lookups go from a button id to its row with
 * FindStatusButtonGroup() and read the rest from there. Flag vectors are indexed by group, not by
 * button id.
 */
#include "engine/StatusButtons.h"

#include <cstdint>

namespace {

// Room for seven ids and the closing -1. Zeros after the -1 are padding, not button 0.
constexpr int kRowWidth = 8;

// Each row lists its group's ids in order and ends with -1; a row starting with -1 ends the table.
constexpr int32_t kGroupTable[][kRowWidth] = {
    {0, 1, 2, -1, 0, 0, 0, 0},  // InputMode
    {3, 4, -1, 0, 0, 0, 0, 0},  // Script
    {5, 6, -1, 0, 0, 0, 0, 0},  // CharWidth
    {7, 8, -1, 0, 0, 0, 0, 0},  // Punctuation
    {9, -1, 0, 0, 0, 0, 0, 0},  // SoftKeyboard
    {10, 11, -1, 0, 0, 0, 0, 0},  // Account
    {12, -1, 0, 0, 0, 0, 0, 0},  // Settings
    {13, -1, 0, 0, 0, 0, 0, 0},  // SkinChange
    {14, -1, 0, 0, 0, 0, 0, 0},  // Minimize
    {15, -1, 0, 0, 0, 0, 0, 0},  // Menu
    {-1, 0, 0, 0, 0, 0, 0, 0},
};

// Indexed by button id, so the order must follow the ids in kGroupTable.
const WCHAR* const kButtonNames[kStatusButtonCount] = {
    u"中文按钮", u"英文按钮", u"大写锁定按钮", u"简体", u"繁体", u"全角", u"半角", u"中文标点",
    u"英文标点", u"软件盘", u"未邦定Vukto帐号", u"Vukto帐号绑定成功", u"属性设置", u"换肤按钮",
    u"最小化按钮", u"菜单按钮",
};

bool IsEndRow(int row) { return kGroupTable[row][0] == -1; }

void AppendRow(std::vector<int>* list, int row) {
  for (int i = 0; i < kRowWidth && kGroupTable[row][i] != -1; ++i) list->push_back(kGroupTable[row][i]);
}

}  // namespace

const WCHAR* GetStatusButtonName(int id) {
  if (id < 0 || id >= kStatusButtonCount) return nullptr;
  return kButtonNames[id];
}

// Id 8 gives group 3, position 1. An unknown id gives -1 for both, and either pointer may be null.
BOOL FindStatusButtonGroup(int* group, int* position, int id) {
  for (int row = 0; !IsEndRow(row); ++row) {
    for (int i = 0; i < kRowWidth && kGroupTable[row][i] != -1; ++i) {
      if (kGroupTable[row][i] != id) continue;
      if (group) *group = row;
      if (position) *position = i;
      return 1;
    }
  }
  if (group) *group = -1;
  if (position) *position = -1;
  return 0;
}

BOOL GetStatusButtonGroupHead(int id, int* headId) {
  int group = -1;
  int found = FindStatusButtonGroup(&group, nullptr, id);
  // The table is indexed only after a hit, since group is -1 otherwise. Id 8 gives head 7.
  if (headId) *headId = found ? kGroupTable[group][0] : kStatusButtonNone;
  return found;
}

BOOL GetStatusButtonGroupIds(std::vector<int>* list, int group) {
  list->clear();
  // A negative group is rejected like one beyond the table.
  if (group < 0 || group >= GetStatusButtonGroupCount()) return 0;
  AppendRow(list, group);
  return list->empty() ? 0 : 1;
}

// The list includes id itself: 4 gives 3, 4.
BOOL GetStatusButtonSiblingIds(std::vector<int>* list, int id) {
  list->clear();
  int group = -1;
  if (!FindStatusButtonGroup(&group, nullptr, id)) return 0;
  AppendRow(list, group);
  return list->empty() ? 0 : 1;
}

int GetStatusButtonGroupCount() {
  int count = 0;
  while (!IsEndRow(count)) ++count;
  return count;
}

// Picks the first id of every group: 0, 3, 5, 7, 9 and so on.
int GetDefaultStatusButtons(std::vector<int>* list) {
  list->clear();
  for (int row = 0; !IsEndRow(row); ++row) list->push_back(kGroupTable[row][0]);
  return 1;
}

int GetStatusButtonFlag(int id, const std::vector<int>& flags) {
  int group = -1;
  if (!FindStatusButtonGroup(&group, nullptr, id)) return 0;
  // The caller's vector may be shorter than the table; a missing entry counts as 0.
  if (static_cast<size_t>(group) >= flags.size()) return 0;
  return flags[group];
}

// Ids 1 and 8 set entries 0 and 3. Unknown ids are skipped, and repeats change nothing.
std::vector<int> BuildStatusButtonFlags(const std::vector<int>& shownIds) {
  std::vector<int> flags(GetStatusButtonGroupCount(), 0);
  for (int id : shownIds) {
    int group = -1;
    if (FindStatusButtonGroup(&group, nullptr, id)) flags[group] = 1;
  }
  return flags;
}

// Returns whether a value changed. Growth alone does not count: {1} against {1, 0} becomes {1, 0}
// and gives false. Stored entries beyond the end of fresh are kept.
bool CopyStatusButtonFlags(std::vector<int>* stored, const std::vector<int>& fresh) {
  bool changed = false;
  if (stored->size() < fresh.size()) stored->resize(fresh.size(), 0);
  for (size_t i = 0; i < fresh.size(); ++i) {
    if ((*stored)[i] == fresh[i]) continue;
    (*stored)[i] = fresh[i];
    changed = true;
  }
  return changed;
}
