// A skin's picture file that was read and did not decode is not read again until the skin cache
// is emptied; a host's own pictures still are.
#include <gtest/gtest.h>

#include <string>

#include "graphics/FaceSpriteMgr.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageSprite.h"
#include "storage/SkinFileMgr.h"
#include "tests/graphics/SpriteTestImages.h"
#include "tests/support/ImageFixtures.h"

using sprite_test::TempFolder;

TEST(SkinPictureRetry, AFileThatDidNotDecodeIsReadAgainOnlyAfterTheCacheIsEmptied) {
  TempFolder folder;
  const std::vector<uint8_t> broken = {0x89, 'P', 'N', 'G', 1, 2, 3};
  const std::vector<uint8_t> good = testsupport::MakeZeroPng(5, 4, 2);
  // The picture over what the budget leaves is refused the same way.
  const std::vector<uint8_t> tooLarge = testsupport::MakeZeroPng(4096, 2048, 0, 1);
  folder.Write("skin/a.png", broken);
  for (const char* name : {"skin/large1.png", "skin/large2.png", "skin/large3.png"}) folder.Write(name, tooLarge);
  CSkinFileMgr fileMgr;
  ASSERT_TRUE(fileMgr.Open(2, (folder.EnginePath() + u"\\skin").c_str(), nullptr));
  CZvXSpriteMgr cache;
  cache.SetFileMgr(&fileMgr);

  // Each file is mended after it failed; the cache does not look at it again.
  EXPECT_EQ(cache.GetSprite(u"a.png"), nullptr);
  folder.Write("skin/a.png", good);
  EXPECT_EQ(cache.GetSprite(u"a.png"), nullptr);
  ASSERT_NE(cache.GetSprite(u"large1.png"), nullptr);
  ASSERT_NE(cache.GetSprite(u"large2.png"), nullptr);
  EXPECT_EQ(cache.GetSprite(u"large3.png"), nullptr);  // the budget is spent
  folder.Write("skin/large3.png", good);
  EXPECT_EQ(cache.GetSprite(u"large3.png"), nullptr);

  cache.Clear();
  for (const char16_t* name : {u"a.png", u"large3.png"}) {
    CxImageSprite* sprite = cache.GetSprite(name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 5);
  }

  // A host's picture has no budget and is read on every request.
  CFaceSpriteMgr face;
  face.SetFileMgr(face.GetOwnFileMgr());
  const std::u16string host = TempFolder::ToEngine(folder.Write("host.png", broken));
  EXPECT_EQ(face.GetSprite(host.c_str()), nullptr);
  folder.Write("host.png", good);
  ASSERT_NE(face.GetSprite(host.c_str()), nullptr);
}
