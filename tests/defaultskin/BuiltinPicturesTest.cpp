// The built-in pictures kept across loads are exactly what a plain decode gives, every time they
// are handed out, and belong to the module they came from.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "defaultskin/BuiltinPictures.h"
#include "engine/SharedRecords.h"
#include "graphics/xImageEx.h"
#include "platform/Module.h"
#include "tests/support/ImageFixtures.h"

namespace {

// Everything a window reads from a picture.
void ExpectSamePicture(const CxImageEx& a, const CxImageEx& b) {
  ASSERT_EQ(a.HasPixels(), b.HasPixels());
  EXPECT_EQ(a.GetType(), b.GetType());
  EXPECT_EQ(a.GetTransparentIndex(), b.GetTransparentIndex());
  EXPECT_EQ(a.GetTransparentColor(), b.GetTransparentColor());
  if (!a.HasPixels()) return;
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  ASSERT_EQ(a.GetBpp(), b.GetBpp());
  EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), static_cast<size_t>(a.GetPixelBytes())), 0);
  ASSERT_EQ(a.HasAlpha(), b.HasAlpha());
  if (a.HasAlpha()) {
    EXPECT_EQ(std::memcmp(a.GetAlpha(), b.GetAlpha(), static_cast<size_t>(a.GetWidth()) * a.GetHeight()), 0);
  }
}

void ExpectSameStrip(const StateImageSet& a, const StateImageSet& b) {
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(a.images[k], nullptr);
    ASSERT_NE(b.images[k], nullptr);
    ExpectSamePicture(*a.images[k], *b.images[k]);
  }
}

// The plain way: decode the resource and cut it.
void PlainStrip(HMODULE module, int id, StateImageSet* set) {
  CxImageEx strip;
  ASSERT_TRUE(DecodePngResource(module, id, &strip));
  SplitFourStateImage(set, &strip);
}

TEST(BuiltinPicturesTest, StripsAndPicturesEqualThePlainDecodeOnEveryCopy) {
  HMODULE module = GetBuiltinResourceTable();
  CBuiltinPictures pictures;
  // Status button, bulb, candidate button, page button: opaque and keyed strips of several sizes.
  for (const int id : {8804, 8600, 8602, 8800}) {
    SCOPED_TRACE(id);
    StateImageSet plain;
    PlainStrip(module, id, &plain);
    for (int round = 0; round < 2; ++round) {
      StateImageSet copied;
      ASSERT_TRUE(pictures.CopyStateStrip(module, id, &copied));
      ExpectSameStrip(copied, plain);
      // A window may change its copy; the next copy is still the decoded picture.
      copied.images[0]->SetPixelColor(0, 0, ImageColor{1, 2, 3, 4}, true);
      copied.images[0]->RaiseBpp(24);
    }
  }
  // The status background is used whole.
  CxImageEx plain;
  ASSERT_TRUE(DecodePngResource(module, 8802, &plain));
  for (int round = 0; round < 2; ++round) {
    CxImageEx copied;
    ASSERT_TRUE(pictures.CopyPicture(module, 8802, &copied));
    ExpectSamePicture(copied, plain);
    copied.Destroy();
  }
}

TEST(BuiltinPicturesTest, MissingPicturesFailAndLeaveTheSetAlone) {
  HMODULE module = GetBuiltinResourceTable();
  CBuiltinPictures pictures;
  StateImageSet set;
  auto kept = std::make_unique<CxImageEx>();
  ASSERT_NE(kept->Create(3, 2, 24, kImageFormatPng), nullptr);
  CxImageEx* keptImage = kept.get();
  set.SetImage(0, std::move(kept));
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(pictures.CopyStateStrip(module, 1, &set));  // no such resource
    EXPECT_EQ(set.images[0].get(), keptImage);
    CxImageEx image;
    ASSERT_NE(image.Create(2, 2, 24, kImageFormatPng), nullptr);
    EXPECT_FALSE(pictures.CopyPicture(module, 1, &image));
    EXPECT_FALSE(image.HasPixels());
  }
  EXPECT_FALSE(pictures.CopyStateStrip(module, 8804, nullptr));
  EXPECT_FALSE(pictures.CopyPicture(module, 8804, nullptr));
}

TEST(BuiltinPicturesTest, AnotherModuleGetsItsOwnPictures) {
  // A module of our own whose resource 8804 is a 12 x 3 strip of one colour.
  testsupport::PngSpec spec;
  spec.width = 12;
  spec.height = 3;
  spec.colorType = 2;
  for (uint32_t i = 0; i < spec.width * spec.height; ++i) spec.samples.insert(spec.samples.end(), {10, 20, 30});
  const testsupport::Bytes png = testsupport::MakePng(spec);
  const ResourceEntry entries[] = {{"PNG", 8804, png.data(), png.size()}};
  const ResourceTable table{entries, 1};
  HMODULE own = &table;

  CBuiltinPictures pictures;
  for (HMODULE module : {GetBuiltinResourceTable(), own, GetBuiltinResourceTable()}) {
    StateImageSet plain;
    PlainStrip(module, 8804, &plain);
    StateImageSet copied;
    ASSERT_TRUE(pictures.CopyStateStrip(module, 8804, &copied));
    ExpectSameStrip(copied, plain);
  }
  StateImageSet ownStrip;
  ASSERT_TRUE(pictures.CopyStateStrip(own, 8804, &ownStrip));
  EXPECT_EQ(ownStrip.images[0]->GetWidth(), 3u);
  EXPECT_EQ(ownStrip.images[0]->GetHeight(), 3u);
}

TEST(BuiltinPicturesTest, APictureThatFailedIsTriedAgain) {
  // The module's resource is first bytes that do not decode, then a picture.
  const testsupport::Bytes broken = {0x89, 'P', 'N', 'G', 1, 2, 3};
  testsupport::PngSpec spec;
  spec.width = 8;
  spec.height = 2;
  spec.colorType = 2;
  for (uint32_t i = 0; i < spec.width * spec.height; ++i) spec.samples.insert(spec.samples.end(), {i, 2 * i, 3 * i});
  const testsupport::Bytes png = testsupport::MakePng(spec);
  ResourceEntry entries[] = {{"PNG", 8804, broken.data(), broken.size()}, {"PNG", 8802, broken.data(), broken.size()}};
  const ResourceTable table{entries, 2};

  CBuiltinPictures pictures;
  StateImageSet strip;
  CxImageEx picture;
  EXPECT_FALSE(pictures.CopyStateStrip(&table, 8804, &strip));
  EXPECT_FALSE(pictures.CopyPicture(&table, 8802, &picture));
  for (ResourceEntry& entry : entries) {
    entry.data = png.data();
    entry.size = png.size();
  }
  ASSERT_TRUE(pictures.CopyStateStrip(&table, 8804, &strip));
  StateImageSet plain;
  PlainStrip(&table, 8804, &plain);
  ExpectSameStrip(strip, plain);
  ASSERT_TRUE(pictures.CopyPicture(&table, 8802, &picture));
  CxImageEx plainPicture;
  ASSERT_TRUE(DecodePngResource(&table, 8802, &plainPicture));
  ExpectSamePicture(picture, plainPicture);
}

}  // namespace
