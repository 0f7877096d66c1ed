/*
 * Pins down the fixed table of sixteen status buttons, ids 0 to 15, in ten groups, and the flag
 * lists built from it. A flag list has one entry per group, so buttons of the same group, such as
 * the two punctuation modes, share a flag. The last test follows these flags into the engine's
 * global state, where only a real change may raise the style generation.
 */
#include "engine/StatusButtons.h"

#include <gtest/gtest.h>

#include <string>

#include "LibraryAttach.h"
#include "engine/SkinEngGlobal.h"
#include "platform/WinString.h"

namespace {

TEST(StatusButtonsTest, EveryIdHasItsGroupPositionHeadAndName) {
  struct Row {
    int id;
    int group;
    int position;
    int head;
    const char* name;
  };
  const Row rows[] = {
      {0, 0, 0, 0, "中文按钮"},        {1, 0, 1, 0, "英文按钮"},
      {2, 0, 2, 0, "大写锁定按钮"},    {3, 1, 0, 3, "简体"},
      {4, 1, 1, 3, "繁体"},            {5, 2, 0, 5, "全角"},
      {6, 2, 1, 5, "半角"},            {7, 3, 0, 7, "中文标点"},
      {8, 3, 1, 7, "英文标点"},        {9, 4, 0, 9, "软件盘"},
      {10, 5, 0, 10, "未邦定Vukto帐号"}, {11, 5, 1, 10, "Vukto帐号绑定成功"},
      {12, 6, 0, 12, "属性设置"},      {13, 7, 0, 13, "换肤按钮"},
      {14, 8, 0, 14, "最小化按钮"},    {15, 9, 0, 15, "菜单按钮"},
  };
  for (const Row& r : rows) {
    // The outputs start at 99, which no row expects, so a value that was never written is noticed.
    int group = 99;
    int position = 99;
    EXPECT_EQ(FindStatusButtonGroup(&group, &position, r.id), 1) << r.id;
    EXPECT_EQ(group, r.group) << r.id;
    EXPECT_EQ(position, r.position) << r.id;
    int head = 99;
    // The head is the first id of the group: 4 belongs to the group of 3 and 4, so its head is 3.
    EXPECT_EQ(GetStatusButtonGroupHead(r.id, &head), 1) << r.id;
    EXPECT_EQ(head, r.head) << r.id;
    EXPECT_EQ(Utf16ToUtf8(GetStatusButtonName(r.id)), r.name) << r.id;
  }
  EXPECT_EQ(static_cast<int>(StatusButtonId::AccountBound), 11);
  EXPECT_EQ(static_cast<int>(StatusButtonGroup::Menu), 9);
}

// Unknown ids fail with defined outputs: group and position become -1, the head becomes 16, one
// past the last id, and the list is emptied.
TEST(StatusButtonsTest, IdsOutsideEveryGroup) {
  for (int id : {16, -1, 17, 1000}) {
    int group = 99;
    int position = 99;
    EXPECT_EQ(FindStatusButtonGroup(&group, &position, id), 0) << id;
    EXPECT_EQ(group, -1) << id;
    EXPECT_EQ(position, -1) << id;
    int head = 99;
    EXPECT_EQ(GetStatusButtonGroupHead(id, &head), 0) << id;
    EXPECT_EQ(head, 16) << id;
    std::vector<int> list{42};
    EXPECT_EQ(GetStatusButtonSiblingIds(&list, id), 0) << id;
    EXPECT_TRUE(list.empty()) << id;
    EXPECT_EQ(GetStatusButtonName(id), nullptr) << id;
  }
}

TEST(StatusButtonsTest, GroupAndSiblingLists) {
  struct Case {
    int group;
    BOOL result;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {0, 1, {0, 1, 2}}, {1, 1, {3, 4}},   {2, 1, {5, 6}}, {3, 1, {7, 8}}, {4, 1, {9}},
      {5, 1, {10, 11}},  {6, 1, {12}},     {7, 1, {13}},   {8, 1, {14}},   {9, 1, {15}},
      {10, 0, {}},       {-1, 0, {}},      {-100, 0, {}},
  };
  for (const Case& c : cases) {
    // The list starts with an entry to show that the call replaces the contents rather than adding
    // to them, also when the group is invalid.
    std::vector<int> list{42};
    EXPECT_EQ(GetStatusButtonGroupIds(&list, c.group), c.result) << c.group;
    EXPECT_EQ(list, c.ids) << c.group;
  }
  std::vector<int> siblings;
  EXPECT_EQ(GetStatusButtonSiblingIds(&siblings, 4), 1);
  EXPECT_EQ(siblings, (std::vector<int>{3, 4}));
  EXPECT_EQ(GetStatusButtonSiblingIds(&siblings, 9), 1);
  EXPECT_EQ(siblings, (std::vector<int>{9}));
  EXPECT_EQ(GetStatusButtonGroupCount(), 10);
  std::vector<int> defaults{1, 2};
  EXPECT_EQ(GetDefaultStatusButtons(&defaults), 1);
  // One button for each group, in group order, and each is the first of its group.
  EXPECT_EQ(defaults, (std::vector<int>{0, 3, 5, 7, 9, 10, 12, 13, 14, 15}));
}

TEST(StatusButtonsTest, GroupFlags) {
  // Id 1 sets group 0 and id 6 sets group 2; 16 and -3 belong to no group and are ignored.
  std::vector<int> flags = BuildStatusButtonFlags({1, 6, 16, -3});
  EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // The built-in description's shown buttons.
  EXPECT_EQ(BuildStatusButtonFlags({0, 5, 7, 9, 10, 12}), (std::vector<int>{1, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(BuildStatusButtonFlags({}), std::vector<int>(10, 0));

  std::vector<int> stored(10, 0);
  EXPECT_TRUE(CopyStatusButtonFlags(&stored, flags));
  EXPECT_EQ(stored, flags);
  // The result tells whether anything changed. Ids 1 and 6 give the flags already stored, so it is
  // false, while id 2 alone clears group 2 and gives true.
  EXPECT_FALSE(CopyStatusButtonFlags(&stored, BuildStatusButtonFlags({1, 6})));
  EXPECT_TRUE(CopyStatusButtonFlags(&stored, BuildStatusButtonFlags({2})));
  EXPECT_EQ(stored, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stored.size(), 10u);

  EXPECT_EQ(GetStatusButtonFlag(1, flags), 1);
  EXPECT_EQ(GetStatusButtonFlag(5, flags), 1);
  EXPECT_EQ(GetStatusButtonFlag(3, flags), 0);
  EXPECT_EQ(GetStatusButtonFlag(16, flags), 0);
  // Id 15 is in group 9, but the list ends at group 2, so the flag reads as 0 instead of running
  // past the end.
  EXPECT_EQ(GetStatusButtonFlag(15, std::vector<int>{1, 1, 1}), 0);  // group beyond the list
  EXPECT_EQ(GetStatusButtonFlag(4, std::vector<int>{0, 1}), 1);
}

}  // namespace

namespace {

TEST(StatusButtonsTest, GlobalFlagsBumpTheStyleOnlyOnChange) {
  // The attachment has to stay alive for the whole test, since the global object is fetched after
  // it.
  LibraryAttach attach;
  CSkinEngGlobal* global = GetSkinEngGlobal();
  ASSERT_NE(global, nullptr);
  std::vector<int> flags{7};
  EXPECT_EQ(global->GetStatusButtonFlags(&flags), 1);
  EXPECT_EQ(flags, std::vector<int>(10, 0));

  const int style = global->GetStyleGeneration();
  global->UpdateStatusButtonFlags({1, 6});
  EXPECT_EQ(global->GetStyleGeneration(), style + 1);
  global->GetStatusButtonFlags(&flags);
  EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // Ids 0 and 2 both fall in group 0 and 6 in group 2, so the flags equal the stored ones and the
  // generation stays put.
  global->UpdateStatusButtonFlags({6, 0, 2});  // other ids of the same groups
  EXPECT_EQ(global->GetStyleGeneration(), style + 1);
  global->UpdateStatusButtonFlags({});
  EXPECT_EQ(global->GetStyleGeneration(), style + 2);
  // Loads with and without a file name must leave the list at ten entries, one per group.
  for (int i = 0; i < 3; ++i) global->LoadSkinFile(nullptr, i % 2 ? u"x.skn" : nullptr, 1, i);
  global->GetStatusButtonFlags(&flags);
  EXPECT_EQ(flags.size(), 10u);
}

}  // namespace
