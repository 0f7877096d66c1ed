// The photo frame: the mask window placed at the control's corner, composites of the default
// picture and of the user photo cut to the mask, centred crops, photo reloads and the
// mask-size check.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvPicFrame.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageSprite.h"
#include "tests/controls/CtrlTestSkin.h"

using ctrl_test::PixelAt;
using ctrl_test::Rgba;
using ctrl_test::SameColour;

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kNone{0, 0, 0, 0};
// What the opaque blue default picture becomes under the grey opaque mask: 255 * 255 / 256 cuts to
// 254, colour bytes unchanged.
constexpr Rgba kMaskedBlue{0, 0, 255, 254};

// Each target is given first, then the source. For 100 x 100 out of 400 x 300 the largest square
// has side 300, so (400 - 300) / 2 = 50 columns go on each side and the crop is {50, 0, 350, 300}.
// Equal aspects keep the whole source.
TEST(PicFrameCrop, LargestCentredPartWithTheTargetsAspect) {
  struct Case {
    int w, h, sw, sh;
    RECT crop;
  } cases[] = {{100, 100, 400, 300, {50, 0, 350, 300}},
               {100, 100, 300, 400, {0, 50, 300, 350}},
               {100, 100, 200, 200, {0, 0, 200, 200}},
               {42, 32, 42, 32, {0, 0, 42, 32}}};
  for (const Case& c : cases) {
    const RECT r = CZvPicFrame::CalcCenterCropRect(c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(r.left, c.crop.left);
    EXPECT_EQ(r.top, c.crop.top);
    EXPECT_EQ(r.right, c.crop.right);
    EXPECT_EQ(r.bottom, c.crop.bottom);
  }
}

// A 60 x 40 white mask with a grey box at {10, 5, 52, 37}.
std::vector<uint8_t> MaskPng() {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      // The bounds are half-open, so the grey box is 42 x 32, the size of default.png. The white
      // border around it is what offsets the picture by (10, 5) from the control's corner.
      const bool inside = x >= 10 && x < 52 && y >= 5 && y < 37;
      pixels.push_back(inside ? Rgba{128, 128, 128, 255} : kWhite);
    }
  }
  return sprite_test::EncodePng(60, 40, pixels);
}

// Builds desktop, dialog and frame as a small control tree with one named photo frame at (100,
// 20). Dialog and frame are created with new and handed to their parents; the fixture has no
// delete for them, so tests must detach them through the tree.
class PicFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin.Add("mask.png", MaskPng());
    skin.AddSolid("default.png", 42, 32, kBlue);
    skin.AddSolid("square.png", 40, 40, kBlue);
    dialog = new CZvDialog();
    dialog->SetParent(&desktop);
    desktop.AddChild(dialog);
    dialog->SetSize(300, 100);
    frame = new CZvPicFrame();
    frame->SetParent(dialog);
    dialog->AddChild(frame);
    frame->SetName(u"photo");
    frame->SetMemberImage(u"mask.png", u"ZV_PICFRAME_MASK", u"ZVCS_NORMAL");
    frame->SetMemberImage(u"default.png", u"ZV_PICFRAME_DEFAULTPIC", u"ZVCS_NORMAL");
    frame->SetLocation(100, 20, 0);
    frame->SetSize(60, 40);
    // The engine is set on the desktop once the tree, the names, the images and the geometry are
    // in place. A control added later, as in the last test, needs its own SetSkinEngine call.
    desktop.SetSkinEngine(skin.Engine());
  }
  // Runs before the members are destroyed, so the tree is taken apart while both desktop and skin
  // still exist.
  void TearDown() override { desktop.RemoveAllChildren(); }

  // Looks the record up by the frame's name on each call instead of keeping a pointer, so a test
  // can also see that the record is gone, as null.
  PicFramePhoto* Record() { return skin.Global()->GetPicFrameMgr()->Find(u"photo"); }

  // Declared before desktop because members are destroyed in reverse order: the skin that supplies
  // the engine outlives the controls using it.
  ctrl_test::TestSkin skin;
  CZvDesktop desktop;
  CZvDialog* dialog = nullptr;
  CZvPicFrame* frame = nullptr;
};

TEST_F(PicFrameTest, DefaultPictureFillsTheMaskWindowAtTheControlsCorner) {
  EXPECT_EQ(frame->GetVisibleGroup(), 1);
  EXPECT_EQ(frame->GetOwnerKind(), PICFRAME_IN_OTHER);
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->contentWidth, 42);
  EXPECT_EQ(Record()->contentHeight, 32);
  auto canvas = ctrl_test::NewCanvas(300, 100);
  dialog->UpdateCanvas(canvas.get());
  // The photo rectangle is the control's corner plus the grey box: 100 + 10 = 110 and 20 + 5 = 25,
  // then 42 x 32 further to (152, 57). The control's own rectangle still starts at 100.
  EXPECT_EQ(Record()->photoRect.left, 110);
  EXPECT_EQ(Record()->photoRect.top, 25);
  EXPECT_EQ(Record()->photoRect.right, 152);
  EXPECT_EQ(Record()->photoRect.bottom, 57);
  EXPECT_EQ(Record()->controlRect.left, 100);
  EXPECT_EQ(Record()->shown, 1);
  ASSERT_NE(frame->GetDefaultComposite(), nullptr);
  EXPECT_EQ(frame->GetDefaultComposite()->GetWidth(), 42);
  EXPECT_EQ(frame->GetDefaultComposite()->GetHeight(), 32);
  // Under a grey opaque mask the picture keeps 254 of 255 alpha (a division by 256).
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 110, 25), kMaskedBlue));
  // Pixel (151, 56) is the last one inside; the right edge 152 is already outside.
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 151, 56), kMaskedBlue));
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 109, 25), kNone));
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 152, 56), kNone));
  unsigned char bgra[4] = {};
  CMemDIBSprite::GetPixel(frame->GetDefaultComposite(), 0, 0, bgra);
  EXPECT_EQ(bgra[3], 254);
}

// Calls ApplyMask directly on an opaque canvas. Half alpha gives 255 * 128 / 256 = 127, cut down
// from 127.5; the white pixel gives 0 and the opaque grey one 254.
TEST_F(PicFrameTest, MaskWhiteClearsAndMaskAlphaScales) {
  // Mask of three pixels: grey at half alpha, white transparent, grey opaque.
  const std::vector<Rgba> pixels = {{128, 128, 128, 128}, {255, 255, 255, 0}, {128, 128, 128, 255}};
  skin.Add("strip-mask.png", sprite_test::EncodePng(3, 1, pixels));
  frame->SetMemberImage(u"strip-mask.png", u"ZV_PICFRAME_MASK", u"ZVCS_NORMAL");
  skin.Engine();
  // The mask has just been replaced, so its rectangle is worked out again before the ready check.
  frame->CalcMaskRect();
  ASSERT_TRUE(frame->IsMaskReady());
  auto composite = ctrl_test::NewCanvas(3, 1);
  // The high byte makes the canvas opaque, so each alpha read later shows the mask's factor alone.
  // The low byte, 0x30, is red.
  CMemDIBSprite::ClearCanvas(composite.get(), 0xFF102030);
  CxImageSprite* mask = skin.Global()->GetXSpriteMgr()->GetSprite(u"strip-mask.png");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(frame->ApplyMask(composite.get(), mask), 1);
  EXPECT_EQ(PixelAt(composite.get(), 0, 0).a, 127);
  EXPECT_EQ(PixelAt(composite.get(), 1, 0).a, 0);
  EXPECT_EQ(PixelAt(composite.get(), 1, 0).r, 0x30);  // colour bytes stay
  EXPECT_EQ(PixelAt(composite.get(), 2, 0).a, 254);
}

// The composite is tied to the record's loadCount, not to the sprite: a new sprite shows up once
// the count changes. Code that replaces a photo must therefore raise the count too.
TEST_F(PicFrameTest, PhotoCompositeIsRebuiltOnlyAfterAReload) {
  PicFramePhoto* record = Record();
  ASSERT_NE(record, nullptr);
  const auto load = [&record](Rgba colour) {
    // 84 x 64 is twice the 42 x 32 window, so the aspects agree and nothing is cropped.
    const std::vector<uint8_t> png = sprite_test::SolidPng(84, 64, colour);
    record->photoSprite = std::make_unique<CxImageSprite>();
    record->photoSprite->Load(u"photo.png", png.data(), static_cast<DWORD>(png.size()), 0, ColorAdjust{});
  };
  // Each call draws on a new canvas, so a colour cannot be left over from the draw before. The
  // point (120, 30) used below lies inside the photo rectangle.
  const auto drawnAt = [this](int x, int y) {
    auto canvas = ctrl_test::NewCanvas(300, 100);
    dialog->UpdateCanvas(canvas.get());
    return PixelAt(canvas.get(), x, y);
  };
  load(Rgba{255, 0, 0, 255});
  record->loadCount = 1;
  EXPECT_TRUE(SameColour(drawnAt(120, 30), Rgba{255, 0, 0, 254}));
  load(Rgba{0, 255, 0, 255});  // same load count: the composite is reused
  EXPECT_TRUE(SameColour(drawnAt(120, 30), Rgba{255, 0, 0, 254}));
  record->loadCount = 2;
  EXPECT_TRUE(SameColour(drawnAt(120, 30), Rgba{0, 255, 0, 254}));
  // Dropping the sprite takes effect with loadCount still at 2, and the next draw also leaves no
  // photo composite.
  record->photoSprite.reset();  // no photo: the default picture again
  EXPECT_TRUE(SameColour(drawnAt(120, 30), kMaskedBlue));
  EXPECT_EQ(frame->GetPhotoComposite(), nullptr);
}

// The size compared is that of the grey box, 42 x 32, not of the 60 x 40 mask file. The first
// check therefore adds no message, while the 40 x 40 picture adds one that names the mask size
// first.
TEST_F(PicFrameTest, MaskAndDefaultPictureOfDifferentSizesIsAnError) {
  frame->RecheckSkin();
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 0);
  frame->SetMemberImage(u"square.png", u"ZV_PICFRAME_DEFAULTPIC", u"ZVCS_NORMAL");
  frame->RecheckSkin();
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  EXPECT_EQ(desktop.GetCheckMessage(0)->text, u"蒙板大小{42,32}和默认相片大小{40,40}不一致,默认相片可能失真");
  EXPECT_EQ(desktop.GetCheckMessage(0)->level, 1);
}

// Asking for mode 1 with margins of 5 answers 0 and leaves mode and left margin at 0. The second
// half removes the frame holding the single reference, after which the name finds no record.
TEST_F(PicFrameTest, StretchIsAlwaysClearedAndRecordsAreReleased) {
  EXPECT_EQ(frame->SetStretch(1, 5, 5, 5, 5), 0);
  EXPECT_EQ(frame->GetStretch().mode, 0);
  EXPECT_EQ(frame->GetStretch().left, 0);
  EXPECT_EQ(Record()->refCount, 1);
  dialog->RemoveChild(frame);
  frame = nullptr;
  EXPECT_EQ(Record(), nullptr);
}

TEST_F(PicFrameTest, WithoutAMaskOnlyTheFrameIsDrawn) {
  skin.AddSolid("frame.png", 6, 4, Rgba{0, 255, 0, 255});
  CZvPicFrame* plain = new CZvPicFrame();
  plain->SetParent(dialog);
  dialog->AddChild(plain);
  plain->SetName(u"plain");
  plain->SetMemberImage(u"frame.png", u"ZV_PICFRAME_FRAME", u"ZVCS_NORMAL");
  plain->SetMemberImage(u"default.png", u"ZV_PICFRAME_DEFAULTPIC", u"ZVCS_NORMAL");
  plain->SetLocation(0, 0, 0);
  plain->SetSize(12, 8);
  // The fixture's tree already received its engine in SetUp, so this late control is given it
  // directly.
  plain->SetSkinEngine(skin.Engine());
  auto canvas = ctrl_test::NewCanvas(300, 100);
  plain->UpdateCanvas(canvas.get());
  EXPECT_FALSE(plain->IsMaskReady());
  // The 6 x 4 frame picture is stretched over the 12 x 8 control, so (11, 7) is its last pixel.
  // The default picture has been set but leaves no blue here, as there is no mask window to put it
  // in.
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 11, 7), Rgba{0, 255, 0, 255}));
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 12, 7), kNone));
}

}  // namespace
