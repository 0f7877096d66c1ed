// Path functions, the host path layer and whole-file reads.
#include "storage/PathFunctions.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Path.h"
#include "storage/WindowsFile.h"
#include "storage/WindowsFileSystem.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::TempDir;

// JoinPath adds a backslash only after a non-empty folder that ends in neither kind of separator,
// and it leaves an existing slash as it is.
TEST(PathFunctions, TextRules) {
  EXPECT_EQ(JoinPath(u"\\a", u"b.png"), u"\\a\\b.png");
  EXPECT_EQ(JoinPath(u"\\a\\", u"b.png"), u"\\a\\b.png");
  EXPECT_EQ(JoinPath(u"\\a/", u"b.png"), u"\\a/b.png");
  EXPECT_EQ(JoinPath(u"", u"b.png"), u"b.png");

  // The parent is cut after trailing separators are dropped, while the name is whatever follows
  // the last separator. So "a\b\\" has the parent "a" but an empty name. Slashes come back as
  // backslashes in the parent.
  struct Case {
    const char16_t* path;
    const char16_t* parent;
    const char16_t* name;
  } cases[] = {
      {u"a\\b\\\\", u"a", u""},
      {u"b.png", u"", u"b.png"},
      {u"a/b.png", u"a", u"b.png"},
      {u"a\\", u"", u""},
      {u"x/y\\z.png", u"x\\y", u"z.png"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    EXPECT_EQ(GetParentFolder(c.path), c.parent);
    EXPECT_EQ(GetFileNamePart(c.path), c.name);
  }

  // Runs of either separator shrink to one backslash and the trailing one goes. NormalizeSlashes
  // below only swaps characters and returns how many it changed.
  std::u16string text = u"a//b\\\\\\\\c\\";
  NormalizePath(&text);
  EXPECT_EQ(text, u"a\\b\\c");
  std::u16string slashes = u"a/b/c";
  EXPECT_EQ(NormalizeSlashes(&slashes), 2u);
  EXPECT_EQ(slashes, u"a\\b\\c");
  EXPECT_EQ(ComparePath(u"A/b", u"a\\B"), 0);
  EXPECT_EQ(ComparePath(u"Ärger/x", u"äRGER\\X"), 0);
  EXPECT_NE(ComparePath(u"a\\b", u"a\\c"), 0);
  EXPECT_TRUE(IsStringNonEmpty(u"x"));
  EXPECT_FALSE(IsStringNonEmpty(u""));
  EXPECT_FALSE(IsStringNonEmpty(nullptr));
}

TEST(PathFunctions, AbsoluteMeansLeadingSeparatorAndColonIsOrdinary) {
  EXPECT_TRUE(IsAbsolutePath(u"\\x.png"));
  EXPECT_TRUE(IsAbsolutePath(u"/x.png"));
  EXPECT_FALSE(IsAbsolutePath(u"C:\\x.png"));
  EXPECT_FALSE(IsAbsolutePath(u""));
  CWindowsFileSystem root;
  TempDir dir;
  root.SetRoot(dir.Engine("skin").c_str());
  // SetRoot adds the trailing separator, so a relative path can simply be appended.
  EXPECT_EQ(root.GetRoot(), dir.Engine("skin") + u"\\");
  EXPECT_EQ(root.MakeFullPath(u"img\\x.png"), dir.Engine("skin") + u"\\img\\x.png");
  // A leading separator makes the path absolute, and the root is left out.
  EXPECT_EQ(root.MakeFullPath(u"\\x.png"), u"\\x.png");
  EXPECT_EQ(root.MakeFullPath(u"C:x.png"), dir.Engine("skin") + u"\\C:x.png");
  CWindowsFileSystem empty;
  EXPECT_EQ(empty.MakeFullPath(u"img\\x.png"), u"img\\x.png");
}

// The check goes by the text and resolves nothing: "a\..\b" is refused although it would end up
// inside. Only a component that is exactly ".." counts, so "..a" and "b.." are ordinary names, and
// "." is allowed.
TEST(PathFunctions, ConfinedPaths) {
  struct Case {
    const char16_t* path;
    bool confined;
  } cases[] = {
      {u"", true},          {u"a\\b.png", true},    {u"..a\\b..", true},  {u"..", false},
      {u"a\\..\\b", false}, {u"a/../b", false},     {u"a\\..", false},    {u"\\a", false},
      {u"/a", false},       {u"a\\.\\b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsConfinedPath(c.path), c.confined) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  }
}

TEST(PathFunctions, CreateFolderChain) {
  TempDir dir;
  EXPECT_EQ(CreateFolderChain(u"xyz-missing-relative"), 0);  // no separator: nothing to build on
  EXPECT_EQ(CreateFolderChain(u""), 1);
  // None of the three levels exists yet, so the call has to create them from the top down.
  std::u16string deep = dir.Engine("a\\b\\c");
  EXPECT_EQ(CreateFolderChain(deep), 1);
  EXPECT_EQ(GetPathKind(deep.c_str()), PathKind::Folder);
  EXPECT_EQ(CreateFolderChain(deep + u"\\"), 1);  // exists already
  dir.Write("file", "x");
  EXPECT_EQ(CreateFolderChain(dir.Engine("file")), 0);  // a plain file is in the way
  EXPECT_EQ(CreateFolderChain(dir.Engine("file\\sub")), 0);
}

// Each path component is matched by itself: an exact name wins, otherwise one that differs only in
// case. The test needs a host file system that keeps "IMG" and "img" apart.
TEST(HostFiles, CaseInsensitiveComponentsExactMatchWins) {
  TempDir dir;
  dir.Write("Skin/IMG/Button.png", "upper");
  dir.Write("Skin/img/button.png", "lower");
  dir.Write("Skin/Ärger/Ölig.txt", "umlaut");
  // In "SKIN/img/BUTTON.PNG" the first part folds to "Skin", "img" matches exactly, and the file
  // folds to "button.png" inside it, giving "lower". For "skin/Img/button.png" the choice of "IMG"
  // is final, so the file found is its "Button.png".
  struct Case {
    const char* name;
    const char* content;  // null: not found
  } cases[] = {
      {"Skin/IMG/Button.png", "upper"},  {"Skin/img/button.png", "lower"},
      {"skin/IMG/Button.png", "upper"},  {"SKIN/img/BUTTON.PNG", "lower"},  // exact folder, folded file
      // "IMG" and "img" both match "Img": the first in byte order, "IMG", is taken.
      {"skin/Img/button.png", "upper"},
      {"skin/äRGER/öLIG.TXT", "umlaut"}, {"Skin/img/missing.png", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<BYTE[]> data;
    uint64_t size = 0;
    BOOL ok = ReadWholeFile(dir.Engine(c.name).c_str(), &data, &size);
    ASSERT_EQ(ok, c.content ? TRUE : FALSE);
    if (c.content) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), c.content);
    }
  }
  EXPECT_EQ(GetPathKind(dir.Engine("SKIN\\ÄRGER").c_str()), PathKind::Folder);
  EXPECT_EQ(GetPathKind(dir.Engine("skin\\img\\BUTTON.png").c_str()), PathKind::File);
  EXPECT_TRUE(FileExistsNotFolder(dir.Engine("skin\\img\\BUTTON.png").c_str()));
  EXPECT_FALSE(FileExistsNotFolder(dir.Engine("skin\\img").c_str()));
  EXPECT_TRUE(MakeFolder(dir.Engine("SKIN\\img\\New").c_str()));  // made inside the existing "Skin"
  EXPECT_TRUE(std::filesystem::is_directory(dir.Host("Skin/img/New")));
  // MakeFolder fails on an existing folder, unlike CreateFolderChain, which counts it as success.
  EXPECT_FALSE(MakeFolder(dir.Engine("skin\\img\\new").c_str()));  // exists (without regard to case)
}

TEST(HostFiles, FullPathForm) {
  std::u16string full;
  // "." disappears, ".." takes the component before it along, and doubled separators merge. At the
  // root ".." has nothing to remove and is dropped; a trailing separator stays.
  ASSERT_TRUE(GetFullPath(u"\\a\\.\\b\\..\\c\\\\d", &full));
  EXPECT_EQ(full, u"\\a\\c\\d");
  ASSERT_TRUE(GetFullPath(u"\\..\\x\\", &full));
  EXPECT_EQ(full, u"\\x\\");
  ASSERT_TRUE(GetFullPath(u"rel\\f", &full));
  std::vector<char> cwd(4096);
  ASSERT_TRUE(getcwd(cwd.data(), cwd.size()));
  // A relative path is put behind the working directory. If that is the root it counts as empty,
  // or the expected text would begin with two separators.
  EXPECT_EQ(full, FromSystemPath(std::string(cwd.data()) == "/" ? "" : cwd.data()) + u"\\rel\\f");
}

TEST(HostFiles, PlatformFileTransfersAndRefusals) {
  TempDir dir;
  PlatformFile file;
  std::u16string path = dir.Engine("data.bin");
  ASSERT_TRUE(file.Open(path.c_str(), FileAccess::CreateAlways));
  std::string bytes = storagetest::Pattern(100000);
  ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
  uint64_t at = 0;
  ASSERT_TRUE(file.Seek(-10, FileOrigin::End, &at));
  EXPECT_EQ(at, 99990u);
  // Cuts the file at the position the seek just set: 100000 - 10 = 99990 bytes remain.
  EXPECT_TRUE(file.TruncateAtPosition());
  uint64_t size = 0;
  ASSERT_TRUE(file.GetSize(&size));
  EXPECT_EQ(size, 99990u);
  EXPECT_FALSE(file.Seek(-1, FileOrigin::Begin, &at));
  ASSERT_TRUE(file.Seek(0, FileOrigin::Begin, &at));
  // Ten bytes more than the file has: the read must succeed and report the shorter count.
  std::string back(size + 10, '\0');
  size_t done = 0;
  ASSERT_TRUE(file.Read(back.data(), back.size(), &done));
  EXPECT_EQ(done, size);
  EXPECT_EQ(back.substr(0, done), bytes.substr(0, done));
  // The first entry is the access time, the second the modification time, which is the one read
  // back.
  struct timespec times[2] = {{0, 0}, {1000000000, 123456789}};  // 2001-09-09 01:46:40.123456789
  ASSERT_EQ(utimensat(AT_FDCWD, dir.Host("data.bin").c_str(), times, 0), 0);
  uint64_t fileTime = 0;
  ASSERT_TRUE(file.GetLastWriteTime(&fileTime));
  // The result counts 100 ns steps from 1601, which lies 11644473600 seconds before 1970. The
  // 123456789 ns become 1234567 steps, with the remainder cut off.
  EXPECT_EQ(fileTime, (11644473600ull + 1000000000ull) * 10000000ull + 1234567ull);
  file.Close();
  EXPECT_FALSE(file.GetLastWriteTime(&fileTime));

  ASSERT_TRUE(file.Open(path.c_str(), FileAccess::Read));
  // A handle opened for reading refuses to write, although the file itself is writable.
  EXPECT_FALSE(file.Write("x", 1));
  file.Close();
  dir.MakeFolder("folder");
  ASSERT_EQ(mkfifo(dir.Host("fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(file.Open(dir.Engine(name).c_str(), FileAccess::Read));  // a FIFO does not block either
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(GetPathKind(dir.Engine("fifo").c_str()), PathKind::Other);
  EXPECT_FALSE(FileExistsNotFolder(dir.Engine("missing").c_str()));
}

TEST(HostFiles, ReadWholeFile) {
  TempDir dir;
  dir.Write("empty", "");
  dir.Write("some", "abc");
  std::unique_ptr<BYTE[]> data;
  // Preset to a nonzero value, so the size 0 of the empty file must have been written by the call.
  uint64_t size = 7;
  ASSERT_TRUE(ReadWholeFile(dir.Engine("empty").c_str(), &data, &size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(ReadWholeFile(dir.Engine("some").c_str(), &data, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_FALSE(ReadWholeFile(dir.Engine("missing").c_str(), &data, &size));
  EXPECT_FALSE(ReadWholeFile(dir.Engine("").c_str(), &data, &size));  // the folder itself
}

// Both paths are resolved before they are compared. The link lies in the skin folder but leads
// outside, and "skin\..\outside.png" only begins like a path inside, so both are refused. The
// folder does not count as inside itself, and a missing file is refused too.
TEST(HostFiles, PathInsideFolderFollowsLinks) {
  TempDir dir;
  dir.Write("skin/in.png", "x");
  dir.Write("outside.png", "y");
  ASSERT_EQ(symlink(dir.Host("outside.png").c_str(), dir.Host("skin/link.png").c_str()), 0);
  EXPECT_TRUE(IsPathInside(dir.Engine("skin\\in.png").c_str(), dir.Engine("skin").c_str()));
  EXPECT_TRUE(IsPathInside(dir.Engine("SKIN\\IN.png").c_str(), dir.Engine("skin").c_str()));
  EXPECT_FALSE(IsPathInside(dir.Engine("skin\\link.png").c_str(), dir.Engine("skin").c_str()));
  EXPECT_FALSE(IsPathInside(dir.Engine("skin\\..\\outside.png").c_str(), dir.Engine("skin").c_str()));
  EXPECT_FALSE(IsPathInside(dir.Engine("skin").c_str(), dir.Engine("skin").c_str()));
  EXPECT_FALSE(IsPathInside(dir.Engine("skin\\missing").c_str(), dir.Engine("skin").c_str()));
}

}  // namespace
