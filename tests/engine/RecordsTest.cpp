#include "engine/SharedRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/WinString.h"

namespace {

std::string Text(const OwnedText& text) { return text ? Utf16ToUtf8(text.get()) : std::string("<null>"); }

TEST(RecordsTest, OwnedTextCopies) {
  EXPECT_EQ(CopyOwnedText(nullptr), nullptr);
  OwnedText empty = CopyOwnedText(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  const WCHAR source[] = u"拼音";
  OwnedText copy = CopyOwnedText(source);
  ASSERT_NE(copy.get(), source);
  EXPECT_TRUE(WcsEqual(copy.get(), source));
  EXPECT_EQ(copy[2], 0);
  FreeAndNull(&copy);
  EXPECT_EQ(copy, nullptr);
  FreeAndNull(&copy);
  FreeAndNull(nullptr);
}

TEST(RecordsTest, CompSegmentSet) {
  struct Case {
    const WCHAR* text;
    int kind;
    const char* wantText;
    int wantHasText;
  };
  const Case cases[] = {
      {u"ke'lun", 0, "ke'lun", 1},
      {u"柯仑", 1, "柯仑", 1},
      {u"", 2, "<null>", 0},
      {nullptr, 0, "<null>", 0},
  };
  for (const Case& c : cases) {
    CompSegment segment;
    segment.Set(u"old", 1);
    segment.rect = RECT{1, 2, 3, 4};
    segment.Set(c.text, c.kind);
    EXPECT_EQ(Text(segment.text), c.wantText);
    EXPECT_EQ(segment.hasText, c.wantHasText) << c.wantText;
    EXPECT_EQ(segment.kind, c.kind) << c.wantText;
    EXPECT_EQ(segment.rect.right, 3);  // the layout rect is the windows'
  }
}

TEST(RecordsTest, CandItemLabels) {
  struct Case {
    int index;
    int style;
    const char* label;
  };
  const Case cases[] = {
      {1, 0, "1."},  {3, 0, "3."},  {12, 0, "12."}, {-4, 0, "-4."}, {123456789, 0, "123456789"},
      {1, 1, "a."},  {3, 1, "c."},  {26, 1, "z."},  {5, 2, "5."},   {5, -1, "5."},
  };
  for (const Case& c : cases) {
    CandItem item;
    item.laidOut = 1;
    item.Set(u"品", c.index, c.style, 4, 7, 8, 9);
    EXPECT_EQ(Text(item.label), c.label) << c.index << "/" << c.style;
    EXPECT_EQ(Text(item.text), "品");
    EXPECT_EQ(item.kind, 4);
    EXPECT_EQ(item.valueA, 7);
    EXPECT_EQ(item.valueB, 8);
    EXPECT_EQ(item.iconId, 9);
    EXPECT_EQ(item.laidOut, 0);
  }
}

TEST(RecordsTest, CandItemTextAndInlineKinds) {
  CandItem item;
  item.Set(u"拼", 2, 0, 3, 1, 2, 5);
  item.SetText(u"频");
  EXPECT_EQ(Text(item.text), "频");
  EXPECT_EQ(item.kind, 0);
  EXPECT_EQ(item.valueA, 0);
  EXPECT_EQ(item.valueB, 0);
  EXPECT_EQ(item.iconId, 0);
  EXPECT_EQ(Text(item.label), "2.");  // the label stays
  item.SetText(nullptr);
  EXPECT_EQ(item.text, nullptr);
  item.Set(nullptr, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(item.text, nullptr);

  const int inlineKinds[] = {0, 1, 1, 0, 0, 0, 0};
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(IsInlineCandKind(kind), inlineKinds[kind]) << kind;
  EXPECT_EQ(IsInlineCandKind(-1), 0);
}

}  // namespace
