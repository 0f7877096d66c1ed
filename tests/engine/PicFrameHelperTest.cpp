// The photo-frame button: its four pictures cut from the strip resource, drawn at the photo's
// bottom-right corner, and reported to the data cache.
#include <gtest/gtest.h>

#include "engine/EngDataCache2.h"
#include "engine/SharedRecords.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvPicFrameHelper.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageEx.h"
#include "tests/graphics/SpriteTestImages.h"

using sprite_test::Rgba;

namespace {

// Frame k of the strip is filled with kFrameColours[k].
constexpr Rgba kFrameColours[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {90, 90, 90, 255}};

// Drops alpha and gives the 0xRRGGBB form that ColourAt returns, so the two compare directly: {0,
// 0, 200, 255} becomes 200.
int Packed(Rgba c) { return (c.r << 16) | (c.g << 8) | c.b; }

// The four frames lie side by side, and x / frameWidth picks the colour: at width 18, columns 0 to
// 17 are frame 0 and columns 54 to 71 are frame 3.
std::vector<uint8_t> ButtonStrip(int frameWidth, int height) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 4 * frameWidth; ++x) pixels.push_back(kFrameColours[x / frameWidth]);
  }
  return sprite_test::EncodePng(4 * frameWidth, height, pixels);
}

// Each frame has one colour, so its last pixel shows where the cut ended: a cut starting one
// column too far right would put the next frame's colour at x = 17. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectFrames(StateImageSet* set) {
  for (int k = 0; k < 4; ++k) {
    CxImageEx* image = set->images[k].get();
    ASSERT_NE(image, nullptr) << k;
    EXPECT_EQ(image->GetWidth(), 18u);
    EXPECT_EQ(image->GetHeight(), 19u);
    const ImageColor c = image->GetPixelColor(17, 18, false);
    EXPECT_EQ(c.red, kFrameColours[k].r) << k;
    EXPECT_EQ(c.green, kFrameColours[k].g) << k;
    EXPECT_EQ(c.blue, kFrameColours[k].b) << k;
  }
  // The strip fills the first four slots; the remaining ones have to stay null.
  for (int k = 4; k < 8; ++k) EXPECT_EQ(set->images[k], nullptr);
}

TEST(ZvPicFrameHelper, StripIsCutIntoFourFramesForBothSets) {
  sprite_test::TestModule module;
  module.Add(kPicFrameButtonResourceId, ButtonStrip(18, 19));
  CZvPicFrameHelper helper;
  helper.SetModule(module.Handle());
  EXPECT_EQ(helper.LoadImages(), 1);
  ExpectFrames(helper.GetPhotoSet());
  ExpectFrames(helper.GetNoPhotoSet());
}

// Runs against the library's own resource table, so it checks number and size of the frames but
// not their colours.
TEST(ZvPicFrameHelper, BuiltInStripGivesFourButtonFrames) {
  CZvPicFrameHelper helper;
  helper.SetModule(GetBuiltinResourceTable());
  ASSERT_EQ(helper.LoadImages(), 1);
  for (StateImageSet* set : {helper.GetPhotoSet(), helper.GetNoPhotoSet()}) {
    for (int k = 0; k < 4; ++k) {
      ASSERT_NE(set->images[k], nullptr) << k;
      EXPECT_EQ(set->images[k]->GetWidth(), 18u);
      EXPECT_EQ(set->images[k]->GetHeight(), 19u);
    }
    SIZE size{};
    ASSERT_TRUE(set->GetImageSize(&size));
    EXPECT_EQ(size.cx, 18);
  }
}

// Three ways to fail: no module at all, a resource whose bytes are no picture, and a good strip
// stored under the neighbouring id. Each round takes a new helper, so images from an earlier round
// can't hide a failure.
TEST(ZvPicFrameHelper, MissingOrBrokenStripLeavesSetsEmpty) {
  sprite_test::TestModule broken;
  broken.Add(kPicFrameButtonResourceId, {1, 2, 3, 4});
  sprite_test::TestModule other;
  other.Add(kPicFrameButtonResourceId + 1, ButtonStrip(18, 19));
  for (HMODULE module : {static_cast<HMODULE>(nullptr), broken.Handle(), other.Handle()}) {
    CZvPicFrameHelper helper;
    helper.SetModule(module);
    EXPECT_EQ(helper.LoadImages(), 0);
    EXPECT_EQ(helper.GetPhotoSet()->images[0], nullptr);
    EXPECT_EQ(helper.GetNoPhotoSet()->images[0], nullptr);
  }
}

// The photo rect ends at (100, 60) and a frame is 18 x 19, so the button belongs at left 100 - 18
// = 82 and top 60 - 19 = 41. The tests below build on these numbers.
class DrawFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* global = new CSkinEngGlobal();
    global->AddRef();
    engine = std::make_unique<CSkinEngine2>(global);
    module.Add(kPicFrameButtonResourceId, ButtonStrip(18, 19));
    helper.SetModule(module.Handle());
    ASSERT_EQ(helper.LoadImages(), 1);
    ASSERT_TRUE(canvas.CreateCanvas(120, 80));
    // The name has to be registered before record() looks it up, because the next lines write
    // through the pointer that Find returns.
    mgr()->AddRef(u"frame");
    record()->shown = 1;
    record()->photoRect = RECT{40, 20, 100, 60};
    // DrawFrame finds its record through this name in the data cache, so it must equal the
    // registered one.
    data()->photoName = CopyOwnedText(u"frame");
  }

  CZvPicFrameMgr* mgr() { return engine->GetGlobal()->GetPicFrameMgr(); }
  PicFramePhoto* record() { return mgr()->Find(u"frame"); }
  CEngDataCache2* data() { return engine->GetDataCache(); }
  // The pixel as 0xRRGGBB, or -1 where nothing was drawn.
  int ColourAt(int x, int y) {
    unsigned char bgra[4] = {};
    CMemDIBSprite::GetPixel(&canvas, x, y, bgra);
    return bgra[3] == 0 ? -1 : (bgra[2] << 16) | (bgra[1] << 8) | bgra[0];
  }
  // Visible and enabled are expected to change together, so one flag stands for both.
  void ExpectEntry(int index, RECT rect, int shown) {
    const ElementStateEntry& e = data()->picFrameEntries[index];
    EXPECT_EQ(e.visible, shown) << index;
    EXPECT_EQ(e.enabled, shown) << index;
    EXPECT_EQ(e.rect.left, rect.left) << index;
    EXPECT_EQ(e.rect.top, rect.top) << index;
    EXPECT_EQ(e.rect.right, rect.right) << index;
    EXPECT_EQ(e.rect.bottom, rect.bottom) << index;
  }

  // Members are destroyed in reverse order, so the module outlives the helper that was given its
  // handle.
  sprite_test::TestModule module;
  std::unique_ptr<CSkinEngine2> engine;
  CZvPicFrameHelper helper;
  CMemDIBSprite canvas;
};

// The record has no photo path, so entry 0 supplies the state and receives the result; state 2
// selects the third frame.
TEST_F(DrawFrameTest, WithoutPhotoTheSecondSetSitsOnTheCorner) {
  data()->picFrameEntries[0].state = 2;
  helper.DrawFrame(&canvas, engine.get());
  const RECT button{82, 41, 100, 60};
  EXPECT_EQ(helper.GetNoPhotoSet()->position.left, 82);
  EXPECT_EQ(helper.GetNoPhotoSet()->position.bottom, 60);
  // Right and bottom are exclusive: (82, 41) and (99, 59) are the outermost drawn pixels, and the
  // three neighbours checked after them stay blank.
  EXPECT_EQ(ColourAt(82, 41), Packed(kFrameColours[2]));
  EXPECT_EQ(ColourAt(99, 59), Packed(kFrameColours[2]));
  EXPECT_EQ(ColourAt(81, 41), -1);
  EXPECT_EQ(ColourAt(100, 59), -1);
  EXPECT_EQ(ColourAt(82, 40), -1);
  ExpectEntry(0, button, 1);
  ExpectEntry(1, RECT{}, 0);
}

// A photo path that names an existing picture switches to entry 1. The two entries hold different
// states, so the colour tells which one was read: state 1 draws the second frame, state 3 would
// draw the fourth.
TEST_F(DrawFrameTest, WithPhotoTheFirstSetAndEntryAreUsed) {
  sprite_test::TempFolder folder;
  record()->photoPath =
      sprite_test::TempFolder::ToEngine(folder.Write("me.png", sprite_test::SolidPng(4, 4, {1, 1, 1, 255})));
  data()->picFrameEntries[1].state = 1;
  data()->picFrameEntries[0].state = 3;
  helper.DrawFrame(&canvas, engine.get());
  EXPECT_EQ(ColourAt(90, 50), Packed(kFrameColours[1]));
  EXPECT_EQ(helper.GetPhotoSet()->position.top, 41);
  ExpectEntry(1, RECT{82, 41, 100, 60}, 1);
  ExpectEntry(0, RECT{}, 0);
}

// A state with no image behind it draws nothing, yet the entry still gets the button's rect and
// flags. State 8 is the first index past the eight slots that ExpectFrames walks.
TEST_F(DrawFrameTest, StateOutsideTheSetIsNotDrawn) {
  for (int state : {8, -1, 1000}) {
    data()->picFrameEntries[0].state = state;
    helper.DrawFrame(&canvas, engine.get());
    EXPECT_EQ(ColourAt(90, 50), -1) << state;
    ExpectEntry(0, RECT{82, 41, 100, 60}, 1);
  }
}

// Each step removes one condition and expects neither pixels nor a change to the cache. The canvas
// is shared by all steps, so a button drawn by one would also fail those after it.
TEST_F(DrawFrameTest, NothingWithoutNameRecordShownFlagOrImages) {
  // An unchanged version shows that the skipped calls didn't mark the cache as changed.
  const int version = data()->compCandVersion;
  auto expectUntouched = [&](const char* what) {
    EXPECT_EQ(ColourAt(90, 50), -1) << what;
    EXPECT_EQ(data()->picFrameEntries[0].visible, 0) << what;
    EXPECT_EQ(data()->compCandVersion, version) << what;
  };
  helper.DrawFrame(nullptr, engine.get());
  helper.DrawFrame(&canvas, nullptr);
  expectUntouched("no canvas or engine");

  record()->shown = 0;
  helper.DrawFrame(&canvas, engine.get());
  expectUntouched("hidden");
  // Shown again, so that in the next step the missing images are the only reason to draw nothing.
  record()->shown = 1;

  CZvPicFrameHelper empty;
  empty.DrawFrame(&canvas, engine.get());
  expectUntouched("no images");

  // Differs from the registered name in case alone: the lookup is case-sensitive.
  data()->photoName = CopyOwnedText(u"Frame");
  helper.DrawFrame(&canvas, engine.get());
  expectUntouched("other name");
  data()->photoName = CopyOwnedText(u"");
  helper.DrawFrame(&canvas, engine.get());
  expectUntouched("empty name");
}

}  // namespace
