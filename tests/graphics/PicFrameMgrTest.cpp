// Photo records of the photo frames: counted by name, photos loaded once from their path.
#include <gtest/gtest.h>

#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageSprite.h"
#include "tests/graphics/SpriteTestImages.h"

namespace {

TEST(ZvPicFrameMgr, RecordsAreCountedByExactName) {
  CZvPicFrameMgr mgr;
  mgr.AddRef(u"photo");
  mgr.AddRef(u"photo");
  // Two AddRef calls share one record with a count of 2; nothing else has touched it, so
  // windowKind still has its starting value.
  PicFramePhoto* record = mgr.Find(u"photo");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->refCount, 2);
  EXPECT_EQ(record->windowKind, PICFRAME_IN_OTHER);
  // Lookup is case-sensitive, and an empty or null name finds nothing.
  EXPECT_EQ(mgr.Find(u"Photo"), nullptr);
  EXPECT_EQ(mgr.Find(u""), nullptr);
  EXPECT_EQ(mgr.Find(nullptr), nullptr);

  // The count goes 2, 1, 0, and the record is removed at 0. The third Release meets an unknown
  // name and must neither fail nor create a record.
  mgr.Release(u"photo");
  EXPECT_EQ(mgr.Find(u"photo")->refCount, 1);
  mgr.Release(u"photo");
  EXPECT_EQ(mgr.Find(u"photo"), nullptr);
  mgr.Release(u"photo");
  EXPECT_EQ(mgr.GetCount(), 0u);
  // Nameless frames leave no record behind.
  for (const WCHAR* nameless : {u"", static_cast<const WCHAR*>(nullptr)}) {
    mgr.AddRef(nameless);
    mgr.AddRef(nameless);
  }
  EXPECT_EQ(mgr.GetCount(), 0u);

  mgr.AddRef(u"a");
  mgr.AddRef(u"b");
  // SetRect hands back the record it changed; for an unknown name it returns null rather than
  // adding one.
  EXPECT_EQ(mgr.SetRect(u"b", RECT{1, 2, 3, 4})->controlRect.bottom, 4);
  EXPECT_EQ(mgr.SetRect(u"c", RECT{1, 2, 3, 4}), nullptr);
  // Clear drops records even while references are held: both names still count 1 here.
  mgr.Clear();
  EXPECT_EQ(mgr.GetCount(), 0u);
}

TEST(ZvPicFrameMgr, PhotoIsLoadedOnceAndRetriedWhileMissing) {
  sprite_test::TempFolder folder;
  CZvPicFrameMgr mgr;
  mgr.AddRef(u"frame");
  PicFramePhoto* record = mgr.Find(u"frame");
  EXPECT_EQ(mgr.GetPhotoSprite(record), nullptr);  // no path
  EXPECT_EQ(mgr.GetPhotoSprite(nullptr), nullptr);

  const std::string path = folder.Path() + "/me.jpg";
  record->photoPath = sprite_test::TempFolder::ToEngine(path);
  // The path is set but the file does not exist yet. Such a try leaves loadCount at 0, which lets
  // a later call load the photo.
  EXPECT_EQ(mgr.GetPhotoSprite(record), nullptr);
  EXPECT_EQ(record->loadCount, 0);

  // PNG data under a .jpg name still loads, so the extension does not decide the decoder.
  folder.Write("me.jpg", sprite_test::SolidPng(6, 4, {1, 2, 3, 255}));
  CxImageSprite* photo = mgr.GetPhotoSprite(record);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->GetWidth(), 6);
  EXPECT_EQ(record->loadCount, 1);
  EXPECT_NE(record->lastWriteTime, 0u);
  // A changed file is not read again while the record lives.
  folder.Write("me.jpg", sprite_test::SolidPng(9, 4, {1, 2, 3, 255}));
  EXPECT_EQ(mgr.GetPhotoSprite(record), photo);
  EXPECT_EQ(photo->GetWidth(), 6);
  EXPECT_EQ(record->loadCount, 1);
}

TEST(ZvPicFrameMgr, UndecodablePhotoIsNoPhotoAndNotDecodedAgain) {
  sprite_test::TempFolder folder;
  CZvPicFrameMgr mgr;
  mgr.AddRef(u"frame");
  PicFramePhoto* record = mgr.Find(u"frame");
  // Three bytes are no complete image, but the file exists, so the attempt is counted. loadCount
  // staying 1 after two calls shows the failure is remembered, unlike a missing file.
  record->photoPath = sprite_test::TempFolder::ToEngine(folder.Write("bad.png", {1, 2, 3}));
  EXPECT_EQ(mgr.GetPhotoSprite(record), nullptr);
  EXPECT_EQ(mgr.GetPhotoSprite(record), nullptr);
  EXPECT_EQ(record->loadCount, 1);
  // A folder is no photo file.
  mgr.AddRef(u"other");
  PicFramePhoto* other = mgr.Find(u"other");
  other->photoPath = folder.EnginePath();
  EXPECT_EQ(mgr.GetPhotoSprite(other), nullptr);
}

}  // namespace
