// The three sprite caches: skin images through the skin file manager, host images by full path,
// and the library's PNG resources by id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "graphics/BriskoIcoMgr.h"
#include "graphics/FaceSpriteMgr.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageSprite.h"
#include "storage/SkinFileMgr.h"
#include "tests/support/CompoundFileWriter.h"
#include "tests/graphics/SpriteTestImages.h"

using sprite_test::Rgba;
using sprite_test::SolidPng;
using sprite_test::TempFolder;

namespace {

// The pictures here share one colour, so the tests tell them apart by width: each file written to
// a folder gets a width of its own, which names the source of a sprite.
constexpr Rgba kGrey{128, 128, 128, 255};

// An unpacked skin folder opened in a skin file manager, with a skin cache reading from it.
class SkinCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin.Write("skin/images/bg.png", SolidPng(3, 1, kGrey));
    skin.Write("skin/bg.png", SolidPng(4, 1, kGrey));
    // Differs from bg.png in letter case only. The folder lookup ignores case, so the exact match
    // has to win: bg.png must give width 4, not 5.
    skin.Write("skin/Bg.png", SolidPng(5, 1, kGrey));
    // This and the next are real pictures whose file part has no dot, so a null result comes from
    // the name rule and not from a missing file. The dot in a.b belongs to the folder and does not
    // count.
    skin.Write("skin/a.b/bg", SolidPng(6, 1, kGrey));
    skin.Write("skin/images/bg", SolidPng(7, 1, kGrey));
    skin.Write("skin/broken.png", {1, 2, 3, 4, 5});
    skin.Write("outside.png", SolidPng(8, 1, kGrey));
    ASSERT_TRUE(fileMgr.Open(2, (skin.EnginePath() + u"\\skin").c_str(), nullptr));
    cache.SetFileMgr(&fileMgr);
  }

  // Members are destroyed in reverse order: the cache goes before the file manager it points to,
  // and the folder last. Keep this order.
  TempFolder skin;
  CSkinFileMgr fileMgr;
  CZvXSpriteMgr cache;
};

TEST_F(SkinCacheTest, NamesAreSplitIntoFolderAndFile) {
  struct Case {
    const char16_t* name;
    int width;  // -1: nothing
  } cases[] = {
      {u"images\\bg.png", 3}, {u"bg.png", 4},     {u"images\\bg", -1}, {u"a.b\\bg", -1},
      {u"\\bg.png", -1},      {u"images\\", -1},  {u"", -1},           {u"broken.png", -1},
      {u"missing.png", -1},
  };
  for (const auto& c : cases) {
    CxImageSprite* sprite = cache.GetSprite(c.name);
    EXPECT_EQ(sprite ? sprite->GetWidth() : -1, c.width) << Utf16ToUtf8(c.name);
  }
  EXPECT_EQ(cache.GetSprite(nullptr), nullptr);
  // Of the names above only the first two leave an entry. The count is checked too because a
  // sprite without an image also reports a width of -1, so the widths alone could not tell a null
  // result from an empty sprite.
  EXPECT_EQ(cache.GetCount(), 2u);
}

TEST_F(SkinCacheTest, HitsByExactNameOnly) {
  CxImageSprite* first = cache.GetSprite(u"bg.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.GetSprite(u"bg.png"), first);
  EXPECT_EQ(cache.FindSprite(u"bg.png"), first);
  EXPECT_EQ(cache.GetCount(), 1u);
  // A name differing in letter case is another sprite (the folder lookup itself ignores case).
  CxImageSprite* second = cache.GetSprite(u"BG.PNG");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.GetCount(), 2u);
  EXPECT_EQ(cache.FindSprite(u"bg.pn"), nullptr);
  EXPECT_EQ(cache.FindSprite(u""), nullptr);
  EXPECT_EQ(cache.FindSprite(nullptr), nullptr);
}

// A failed load leaves no entry behind, so the second request goes to the folder again and finds a
// file written after the skin was opened.
TEST_F(SkinCacheTest, MissingImageIsTriedAgain) {
  EXPECT_EQ(cache.GetSprite(u"late.png"), nullptr);
  EXPECT_EQ(cache.GetCount(), 0u);
  skin.Write("skin/late.png", SolidPng(9, 2, kGrey));
  CxImageSprite* sprite = cache.GetSprite(u"late.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetWidth(), 9);
}

TEST_F(SkinCacheTest, ClearAndSkinChangeEmptyTheCache) {
  ASSERT_NE(cache.GetSprite(u"bg.png"), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.GetCount(), 0u);
  // The file is still on disk, so null here also shows that a find looks in the cache and does not
  // load.
  EXPECT_EQ(cache.FindSprite(u"bg.png"), nullptr);

  ASSERT_NE(cache.GetSprite(u"bg.png"), nullptr);
  CSkinFileMgr other;
  // Same name, other width: an entry kept from the first skin would give 4 instead of 11.
  skin.Write("skin2/bg.png", SolidPng(11, 1, kGrey));
  ASSERT_TRUE(other.Open(2, (skin.EnginePath() + u"\\skin2").c_str(), nullptr));
  EXPECT_EQ(cache.SetFileMgr(&other), 1);
  EXPECT_EQ(cache.GetCount(), 0u);
  CxImageSprite* sprite = cache.GetSprite(u"bg.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetWidth(), 11);
}

TEST_F(SkinCacheTest, SkinNamesNeverReachTheDisk) {
  const std::u16string outside = skin.EnginePath() + u"\\outside.png";
  // Taken from the skin folder, each of these leads to the existing outside.png, so null means
  // refused and not missing. The second steps into images first and needs two steps up.
  const char16_t* names[] = {u"..\\outside.png", u"images\\..\\..\\outside.png", u"../outside.png"};
  for (const char16_t* name : names) EXPECT_EQ(cache.GetSprite(name), nullptr) << Utf16ToUtf8(name);
  EXPECT_EQ(cache.GetSprite(outside.c_str()), nullptr);
  EXPECT_EQ(cache.LoadSSFile(outside.c_str()), nullptr);
  // A closed skin gives nothing, even for a name that a plain-file read would find.
  fileMgr.Close();
  EXPECT_EQ(cache.GetSprite(outside.c_str()), nullptr);
  EXPECT_EQ(cache.GetCount(), 0u);
}

// The range constructor keeps zero bytes, which PNG data contains; building the string from a char
// pointer would stop at the first one.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SkinCachePackage, NamesAreReadFromThePackageOnly) {
  TempFolder folder;
  testsupport::CompoundFileWriter writer;
  writer.AddFile(u"images\\bg.png", AsText(SolidPng(3, 1, kGrey)));
  writer.AddFile(u"bg.png", AsText(SolidPng(4, 1, kGrey)));
  writer.AddFile(u"images\\bg", AsText(SolidPng(7, 1, kGrey)));
  writer.AddFile(u"a.b\\bg", AsText(SolidPng(6, 1, kGrey)));
  writer.AddFile(u"empty.png", "");
  ASSERT_TRUE(writer.WriteTo(folder.Path() + "/skin.skn"));
  folder.Write("outside.png", SolidPng(8, 1, kGrey));
  // The package holds images\bg too, with width 7. Neither may load: 9 would mean a fall back to
  // the disk, 7 that the dot rule is not applied to packages.
  folder.Write("images/bg", SolidPng(9, 1, kGrey));

  CSkinFileMgr fileMgr;
  ASSERT_TRUE(fileMgr.Open(1, folder.EnginePath().c_str(), u"skin.skn"));
  CZvXSpriteMgr cache;
  cache.SetFileMgr(&fileMgr);
  const std::u16string outside = folder.EnginePath() + u"\\outside.png";
  struct Case {
    std::u16string name;
    int width;  // -1: nothing
  } cases[] = {
      {u"images\\bg.png", 3}, {u"bg.png", 4}, {u"images\\bg", -1}, {u"a.b\\bg", -1},
      {u"empty.png", -1},      {u"..\\outside.png", -1}, {outside, -1},
  };
  for (const auto& c : cases) {
    CxImageSprite* sprite = cache.GetSprite(c.name.c_str());
    EXPECT_EQ(sprite ? sprite->GetWidth() : -1, c.width) << Utf16ToUtf8(c.name);
  }
  EXPECT_EQ(cache.GetCount(), 2u);
}

TEST(FaceSpriteMgr, OpensHostPathsAsGiven) {
  TempFolder folder;
  folder.Write("photos/cand.png", SolidPng(12, 3, kGrey));
  folder.Write("photos/nodot", SolidPng(13, 3, kGrey));
  folder.Write("photos/bad.png", {0, 1, 2});
  CFaceSpriteMgr face;
  ASSERT_NE(face.GetOwnFileMgr(), nullptr);
  EXPECT_EQ(face.SetFileMgr(face.GetOwnFileMgr()), 1);

  const std::u16string base = folder.EnginePath() + u"\\photos\\";
  CxImageSprite* sprite = face.GetSprite((base + u"cand.png").c_str());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetWidth(), 12);
  EXPECT_EQ(face.GetSprite((base + u"cand.png").c_str()), sprite);
  // A name without a dot is not a skin file name; it is read from the disk.
  CxImageSprite* noDot = face.GetSprite((base + u"nodot").c_str());
  ASSERT_NE(noDot, nullptr);
  EXPECT_EQ(noDot->GetWidth(), 13);

  // An undecodable file is read again on every request, without piling up buffers.
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(face.GetSprite((base + u"bad.png").c_str()), nullptr);
  // By now two pictures have loaded and one file has failed three times, yet the count is 1: it
  // does not grow with the attempts.
  EXPECT_EQ(face.GetOwnFileMgr()->HandedOutCount(), 1u);
  EXPECT_EQ(face.GetSprite((base + u"missing.png").c_str()), nullptr);
  // Only regular files are opened.
  EXPECT_EQ(face.GetSprite(folder.EnginePath().c_str()), nullptr);
  // A plain open of a pipe for reading blocks until a writer comes, so a loader that did this
  // would hang the test here.
  ASSERT_EQ(mkfifo((folder.Path() + "/photos/pipe").c_str(), 0600), 0);
  EXPECT_EQ(face.LoadFromDisk((base + u"pipe").c_str()), nullptr);
  EXPECT_EQ(face.GetCount(), 2u);
}

TEST(BriskoIcoMgr, LoadsPngResourcesById) {
  sprite_test::TestModule module;
  module.Add(8100, SolidPng(16, 16, kGrey));
  module.Add(8101, {9, 9, 9});
  // A valid picture under another resource type: a lookup by id alone would wrongly find it.
  module.Add(8102, SolidPng(3, 3, kGrey), "XML_FILE");
  CBriskoIcoMgr icons;
  EXPECT_EQ(icons.GetIcon(8100), nullptr);  // no module yet
  icons.SetModule(module.Handle());

  CxImageSprite* icon = icons.GetIcon(8100);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 16);
  EXPECT_EQ(icons.GetIcon(8100), icon);
  EXPECT_EQ(icons.Find(8100)->sprite.get(), icon);
  for (int missing : {0, 8101, 8102, 9999}) {
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(icons.GetIcon(missing), nullptr) << missing;
  }
  // Zero is the id of an entry whose load failed, so it must not match one.
  EXPECT_EQ(icons.Find(0), nullptr);
  EXPECT_EQ(icons.GetCount(), 1u);
  icons.Clear();
  EXPECT_EQ(icons.GetCount(), 0u);
}

TEST(IconEntry, LoadKeepsOnlyDecodedIcons) {
  sprite_test::TestModule module;
  module.Add(5, SolidPng(2, 2, kGrey));
  HMODULE handle = module.Handle();
  IconEntry entry;
  EXPECT_EQ(entry.Load(handle, 5), 1);
  EXPECT_EQ(entry.id, 5);
  // The entry held icon 5 until now; a failed load drops it and resets the id, so that no stale
  // picture stays under a wrong id.
  EXPECT_EQ(entry.Load(handle, 6), 0);
  EXPECT_EQ(entry.id, 0);
  EXPECT_EQ(entry.sprite, nullptr);
  EXPECT_EQ(entry.Load(nullptr, 5), 0);
  EXPECT_EQ(entry.Load(handle, 0), 0);
}

}  // namespace
