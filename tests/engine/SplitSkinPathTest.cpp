/*
 * Checks how a skin path is cut into folder and file. The cut is made at the last separator, and
 * only if an extension follows it; otherwise both parts hold the whole path. Host paths use '/'
 * and come back with backslashes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/LibraryMain.h"

namespace {

struct SplitCase {
  const char16_t* path;
  bool host;  // split as a host path ('/' separators)
  const char16_t* folder;
  const char16_t* file;
};

// In C:\my.skins\blue the dot stands before the last separator, so it is no extension. A separator
// at the very start, as in \blue.skn, does not split either, since the folder would be empty.
const SplitCase kCases[] = {
    {u"C:\\skins\\blue.skn", false, u"C:\\skins", u"blue.skn"},
    {u"C:\\skins\\blue", false, u"C:\\skins\\blue", u"C:\\skins\\blue"},
    {u"blue.skn", false, u"blue.skn", u"blue.skn"},
    {u"C:\\my.skins\\blue", false, u"C:\\my.skins\\blue", u"C:\\my.skins\\blue"},
    {u"\\blue.skn", false, u"\\blue.skn", u"\\blue.skn"},
    {u"\\a\\b.c\\d.skn", false, u"\\a\\b.c", u"d.skn"},
    {u".\\x.skn", false, u".", u"x.skn"},
    {u"", false, u"", u""},
    {u"/home/u/skins/blue.skn", true, u"\\home\\u\\skins", u"blue.skn"},
    {u"/home/u/skins/blue", true, u"\\home\\u\\skins\\blue", u"\\home\\u\\skins\\blue"},
    {u"/blue.skn", true, u"\\blue.skn", u"\\blue.skn"},
    {u"skins/CurrentSkin.skn", true, u"skins", u"CurrentSkin.skn"},
};

TEST(SplitSkinPathTest, SplitsAtLastSeparatorOnlyBeforeAnExtension) {
  for (const SplitCase& c : kCases) {
    const std::u16string path(c.path);
    // Narrowing each character is harmless because the table's paths are plain ASCII.
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    const SkinPathParts parts = c.host ? SplitHostSkinPath(c.path) : SplitSkinPath(c.path);
    ASSERT_NE(parts.Folder(), nullptr);
    ASSERT_NE(parts.File(), nullptr);
    EXPECT_EQ(std::u16string(parts.Folder()), c.folder);
    EXPECT_EQ(std::u16string(parts.File()), c.file);
  }
}

TEST(SplitSkinPathTest, NullPathGivesNullFolderAndFile) {
  for (const SkinPathParts& parts : {SplitSkinPath(nullptr), SplitHostSkinPath(nullptr)}) {
    EXPECT_EQ(parts.Folder(), nullptr);
    EXPECT_EQ(parts.File(), nullptr);
  }
}

// Converting '/' must not disturb backslashes already there: /a\b/c.skn gives \a\b and c.skn.
TEST(SplitSkinPathTest, HostPathBackslashesStay) {
  const SkinPathParts parts = SplitHostSkinPath(u"/a\\b/c.skn");
  EXPECT_EQ(std::u16string(parts.Folder()), u"\\a\\b");
  EXPECT_EQ(std::u16string(parts.File()), u"c.skn");
}

}  // namespace
