// What the skin status bar draws, from small skin folders loaded through the exports with the
// deterministic text backend: button alignment, the faces of one switch on their first button's
// place, nine-grid backgrounds and buttons, the bar's own origin, pressed states, transparent
// margins and placement, photo frames, repeated layouts and the size limit of a window.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "controls/ZvButton.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinStatus.h"
#include "controls/ZvSkinUniteDlg.h"
#include "engine/StatusButtons.h"
#include "engine/SharedRecords.h"
#include "graphics/ZvPicFrameHelper.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageEx.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/graphics/SpriteTestImages.h"

namespace {

using defaultwindowtest::Pixel;
using defaultwindowtest::PixelAt;
using sprite_test::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGrey{128, 128, 128, 255};
constexpr Rgba kCyan{0, 255, 255, 255};
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// The frame colours of the two strips the buttons use.
constexpr Rgba kStripA[4] = {kRed, kGreen, kBlue, kGrey};
constexpr Rgba kStripB[4] = {kCyan, kMagenta, kYellow, kWhite};

std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
std::string Int(int v) { return std::to_string(v); }
std::string Location(int x, int y, int align) {
  return Member("Location", Attr("x", Int(x)) + Attr("y", Int(y)) + Attr("Align", Int(align)));
}
std::string Size(int w, int h) { return Member("Size", Attr("w", Int(w)) + Attr("h", Int(h))); }
std::string Stretch(int mode, int margin) {
  const std::string m = Int(margin);
  return Member("Stretch", Attr("mode", Int(mode)) + Attr("left", m) + Attr("top", m) + Attr("right", m) +
                               Attr("bottom", m));
}
std::string Control(const std::string& cls, const std::string& members, const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + members + "</CTRL_PROPE>" +
         (children.empty() ? "" : "<CTRL_CHILD>" + children + "</CTRL_CHILD>") + "</CONTROL>";
}
std::string NameOf(int id) { return Utf16ToUtf8(GetStatusButtonName(id)); }

// A status button: (x, y, align), w x h, drawn from strip.
std::string Button(int id, int x, int y, int align, int w, int h, const std::string& strip = "a.png",
                   const std::string& extra = "") {
  return Control("Button", Member("Name", Attr("name", NameOf(id))) + Location(x, y, align) + Size(w, h) +
                               Member("ZV_BTN_BKGROUND", Attr("ZVCS_UNDIFINE", strip)) + extra);
}

// A strip of four frames of w x h, frame k of colours[k].
std::vector<uint8_t> StripPng(int w, int h, const Rgba colours[4]) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 4 * w; ++x) pixels.push_back(colours[x / w]);
  }
  return sprite_test::EncodePng(4 * w, h, pixels);
}

// Nine-grid pictures are 24 x 24 with margins of 8: columns 0-7 band 0 (left), 8-15 the
// centre, 16-23 band 3 (right); rows 0-7 band 0 (top), 8-15 band 1, 16-23 band 2 (bottom). The
// centre is band 1 whole, or, to show tiling, band 1 in columns 8-11 and band 2 in 12-15.
Rgba GridColour(int column, int row) {
  return Rgba{static_cast<uint8_t>(20 + 60 * column), static_cast<uint8_t>(20 + 80 * row), 200, 255};
}
std::vector<uint8_t> GridPng(int frames, bool twoColourCentre) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24 * frames; ++x) {
      const int column = x % 24;
      const int band = column < 8 ? 0 : column < 12 ? 1 : column < 16 ? (twoColourCentre ? 2 : 1) : 3;
      pixels.push_back(GridColour(band, y / 8));
    }
  }
  return sprite_test::EncodePng(24 * frames, 24, pixels);
}

bool Same(const Pixel& p, Rgba c) { return p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a; }
std::string Show(const Pixel& p) {
  return "(" + Int(p.r) + "," + Int(p.g) + "," + Int(p.b) + "," + Int(p.a) + ")";
}
std::string Show(const RECT& r) {
  return "{" + Int(r.left) + "," + Int(r.top) + "," + Int(r.right) + "," + Int(r.bottom) + "}";
}
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SkinStatusPicture : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    Add("a.png", StripPng(20, 16, kStripA));
    Add("b.png", StripPng(20, 16, kStripB));
    Add("plain.png", sprite_test::SolidPng(8, 8, kGrey));
    Add("skininfo-ver2.0.xml",
        Bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"2.0\" "
              "guid=\"5d1c7a20-3e4f-4a5b-9c6d-7e8f9a0b1c2d\" name=\"s\" type=\"1\"/></SKININFO>"));
  }

  // A file of every skin loaded from now on.
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) { files.emplace_back(name, bytes); }

  // Loads a skin whose status bar has the members and children given; the other windows are
  // plain. Answers whether the skin was used.
  bool Load(const std::string& statusMembers, const std::string& children) {
    // Every skin in a folder of its own, so that each load reads it anew.
    const std::string skin = "skin" + Int(++loads) + "/";
    for (const auto& [name, bytes] : files) folder.Write(skin + name, bytes);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>";
    xml += Control("StatusDialog", Member("Name", Attr("name", "输入法状态栏")) + statusMembers, children);
    xml += Control("UniteDialog", Member("Name", Attr("name", "同窗口的主窗体")) + uniteMembers);
    xml += Control("DivideDialog", Member("Name", Attr("name", "分窗口的主窗体")),
                   Control("CompDialog", Member("Name", Attr("name", "输入窗")) + compMembers) +
                       Control("CandDialog", Member("Name", Attr("name", "候选窗"))));
    xml += "</SKIN>";
    folder.Write(skin + "skinConfig2.0.xml", Bytes(xml));
    skinPath = folder.Path() + "/" + skin;
    const std::u16string path = sprite_test::TempFolder::ToEngine(skinPath);
    if (!OndrixSknEng_LoadSkinFile(path.c_str(), 2, 0, 1)) return false;
    status = engine->GetSkinStatus();
    return status != nullptr && !global->IsFellBack();
  }

  // Shows exactly the buttons listed (enabled and visible), then redraws the bar through the
  // status preview; answers the bar's own canvas.
  CMemDIBSprite* Draw(std::initializer_list<int> shown) {
    for (int id = 0; id < kStatusButtonCount; ++id) {
      const bool on = std::find(shown.begin(), shown.end(), id) != shown.end();
      cache->SetStatusButton(id, on ? 1 : 0, on ? 1 : 0);
    }
    return Redraw();
  }
  CMemDIBSprite* Redraw() {
    CMemDIBSprite* preview = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetStatusBarPreview(&preview, &skinOk, 1, 0, 0xFFFFFFFF);
    delete preview;
    return status->GetCanvas();
  }
  RECT RectOf(int id) { return status->GetSlot(id).button->GetRect(); }

  static std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

  sprite_test::TempFolder folder;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  int loads = 0;
  std::string skinPath;  // of the last skin loaded
  std::string uniteMembers = Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", "plain.png"));
  std::string compMembers;
  CZvSkinStatus* status = nullptr;
};

// The rectangle of a 20 x 16 button at x 3, y 1 in a 100 x 24 bar, and that frame 0 is drawn
// exactly there.
TEST_F(SkinStatusPicture, ButtonsAreAlignedInTheBar) {
  struct Case {
    int align;
    RECT rect;
  } cases[] = {
      {0, {3, 1, 23, 17}},   {1, {3, 5, 23, 21}},   {2, {3, 7, 23, 23}},   {3, {43, 1, 63, 17}},
      {4, {43, 5, 63, 21}},  {5, {43, 7, 63, 23}},  {6, {77, 1, 97, 17}},  {7, {77, 5, 97, 21}},
      {8, {77, 7, 97, 23}},  {12, {3, 1, 23, 17}},  // an unknown alignment is the first
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Size(100, 24), Button(0, 3, 1, c.align, 20, 16))) << c.align;
    CMemDIBSprite* canvas = Draw({0});
    ASSERT_NE(canvas, nullptr);
    const RECT& r = c.rect;
    EXPECT_TRUE(SameRect(RectOf(0), r)) << c.align << " " << Show(RectOf(0));
    EXPECT_TRUE(Same(PixelAt(canvas, r.left, r.top), kRed)) << c.align;
    EXPECT_TRUE(Same(PixelAt(canvas, r.right - 1, r.bottom - 1), kRed)) << c.align;
    EXPECT_TRUE(Same(PixelAt(canvas, r.left - 1, r.top), kClear)) << c.align;
    EXPECT_TRUE(Same(PixelAt(canvas, r.right, r.bottom - 1), kClear)) << c.align;
    if (r.top > 0) {
      EXPECT_TRUE(Same(PixelAt(canvas, r.left, r.top - 1), kClear)) << c.align;
    }
  }
}

// A partner's own skin place is ignored: it is drawn where its group's first button is.
TEST_F(SkinStatusPicture, FacesOfOneSwitchAreDrawnOnTheFirstButtonsPlace) {
  struct Case {
    int head, partner;
  } cases[] = {{0, 1}, {0, 2}, {3, 4}, {5, 6}, {7, 8}, {10, 11}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Size(100, 24), Button(c.head, 10, 4, 0, 20, 16) + Button(c.partner, 50, 2, 8, 12, 10, "b.png")));
    CMemDIBSprite* canvas = Draw({c.partner});  // the first button is hidden
    EXPECT_TRUE(SameRect(RectOf(c.partner), RECT{10, 4, 30, 20})) << c.partner << " " << Show(RectOf(c.partner));
    EXPECT_TRUE(Same(PixelAt(canvas, 10, 4), kCyan)) << c.partner;
    EXPECT_TRUE(Same(PixelAt(canvas, 29, 19), kCyan)) << c.partner;
    EXPECT_TRUE(Same(PixelAt(canvas, 40, 13), kClear)) << c.partner;  // its own place: {38, 12, 50, 22}
  }
  // A button of another group keeps its own place.
  ASSERT_TRUE(Load(Size(100, 24), Button(10, 10, 4, 0, 20, 16) + Button(12, 50, 2, 8, 12, 10, "b.png")));
  CMemDIBSprite* canvas = Draw({12});
  EXPECT_TRUE(SameRect(RectOf(12), RECT{38, 12, 50, 22})) << Show(RectOf(12));
  EXPECT_TRUE(Same(PixelAt(canvas, 40, 13), kCyan));
  EXPECT_TRUE(Same(PixelAt(canvas, 10, 4), kClear));
}

// The 24 x 24 grid picture drawn over 100 x 24 with margins of 8: corners and edges keep their
// width, the centre is stretched (mode 0) or tiled from its top-left (mode 1); for the bar's
// background and for a button's frame alike. Pixels are taken away from the bands' ends, where
// interpolation reaches the neighbouring band.
TEST_F(SkinStatusPicture, BackgroundsAndButtonsAreDrawnAsNineGrids) {
  Add("stretched.png", GridPng(1, false));
  Add("stretched4.png", GridPng(4, false));
  Add("tiled.png", GridPng(1, true));
  Add("tiled4.png", GridPng(4, true));
  struct Column {
    int x, band;
  };
  // The centre spans x 8-91; a plain stretch of all 24 columns would draw band 0 at x 29 and
  // band 3 at x 71.
  const std::vector<Column> stretched = {{3, 0}, {29, 1}, {50, 1}, {71, 1}, {96, 3}};
  // Tiles of 8 from x 8: x 9 and 58 fall on a tile's band 1, 14 and 62 on its band 2.
  const std::vector<Column> tiled = {{3, 0}, {9, 1}, {14, 2}, {58, 1}, {62, 2}, {96, 3}};
  struct Row {
    int y, band;
  } rows[] = {{3, 0}, {12, 1}, {20, 2}};
  for (int mode : {0, 1}) {
    for (bool button : {false, true}) {
      const std::string what = std::string(button ? "button" : "background") + " mode " + Int(mode);
      const std::string picture = std::string(mode == 0 ? "stretched" : "tiled") + (button ? "4.png" : ".png");
      const bool loaded =
          button ? Load(Size(100, 24), Button(0, 0, 0, 0, 100, 24, picture, Stretch(mode, 8)))
                 : Load(Size(100, 24) + Stretch(mode, 8) + Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", picture)),
                        "");
      ASSERT_TRUE(loaded) << what;
      CMemDIBSprite* canvas = Draw({0});
      for (const Row& row : rows) {
        for (const Column& column : mode == 0 ? stretched : tiled) {
          const Pixel got = PixelAt(canvas, column.x, row.y);
          EXPECT_TRUE(Same(got, GridColour(column.band, row.band)))
              << what << " at " << column.x << "," << row.y << " " << Show(got);
        }
      }
    }
  }
}

// Whatever its skin location, the bar stands at (0, 0) of its canvas.
TEST_F(SkinStatusPicture, BarDrawsFromItsOwnOriginWhateverItsLocation) {
  struct Case {
    int x, y, align;
  } cases[] = {{30, 20, 0}, {-15, 7, 8}, {5, 5, 4}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Location(c.x, c.y, c.align) + Size(100, 24), Button(0, 10, 4, 0, 20, 16)));
    CMemDIBSprite* canvas = Draw({0});
    EXPECT_TRUE(SameRect(status->GetRect(), RECT{0, 0, 100, 24})) << c.x << " " << Show(status->GetRect());
    EXPECT_TRUE(SameRect(RectOf(0), RECT{10, 4, 30, 20})) << c.x << " " << Show(RectOf(0));
    EXPECT_TRUE(Same(PixelAt(canvas, 10, 4), kRed)) << c.x;
    EXPECT_TRUE(Same(PixelAt(canvas, 9, 4), kClear)) << c.x;
  }
}

// A button is drawn only while its cache entry and its group are shown; children are drawn
// bottom to top over the background.
TEST_F(SkinStatusPicture, ShownButtonsAreDrawnInOrderOverTheBackground) {
  Add("box.png", sprite_test::SolidPng(4, 4, kMagenta));
  const std::string box = Control("ImageBox", Member("Name", Attr("name", "box")) + Location(0, 0, 0) + Size(60, 24) +
                                                  Member("ZV_IMAGEBOX_BKGROUND", Attr("ZVCS_NORMAL", "box.png")));
  // Button 1 without its group's first button; button 3 under the image box, 12 over it.
  ASSERT_TRUE(Load(Size(100, 24) + Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", "plain.png")),
                   Button(1, 70, 4, 0, 20, 16) + Button(3, 10, 4, 0, 20, 16) + box + Button(12, 40, 4, 0, 20, 16)));
  struct Case {
    std::vector<int> shown;
    Rgba at1, at3, at12;  // at (75, 8), (15, 8), (45, 8)
  } cases[] = {
      {{1, 3, 12}, kGrey, kMagenta, kRed},
      {{}, kGrey, kMagenta, kMagenta},
  };
  for (const Case& c : cases) {
    for (int id = 0; id < kStatusButtonCount; ++id) {
      const bool on = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      cache->SetStatusButton(id, on ? 1 : 0, on ? 1 : 0);
    }
    CMemDIBSprite* canvas = Redraw();
    EXPECT_TRUE(Same(PixelAt(canvas, 75, 8), c.at1)) << c.shown.size() << Show(PixelAt(canvas, 75, 8));
    EXPECT_TRUE(Same(PixelAt(canvas, 15, 8), c.at3)) << c.shown.size() << Show(PixelAt(canvas, 15, 8));
    EXPECT_TRUE(Same(PixelAt(canvas, 45, 8), c.at12)) << c.shown.size() << Show(PixelAt(canvas, 45, 8));
    EXPECT_TRUE(Same(PixelAt(canvas, 95, 2), kGrey)) << c.shown.size();
  }
}

// Each state of the cache draws its frame: 0 normal, 1 under the pointer, 2 pressed (also while
// under the pointer), 3 disabled. The pressed frame of the soft-keyboard and account buttons also
// follows the cache's flags while they are enabled.
TEST_F(SkinStatusPicture, ButtonsDrawTheFrameOfTheirState) {
  ASSERT_TRUE(Load(Size(100, 24), Button(9, 10, 4, 0, 20, 16) + Button(10, 40, 4, 0, 20, 16, "b.png") +
                                      Button(11, 70, 4, 0, 20, 16)));
  struct Case {
    const char* what;
    int id;
    int enabled, softPressed, accountPressed;
    Rgba colour;
    int hover = kStatusButtonNone, pressed = kStatusButtonNone;
  } cases[] = {
      {"under the pointer", 9, 1, 0, 0, kGreen, 9},
      {"another under the pointer", 9, 1, 0, 0, kRed, 11},
      {"pressed under the pointer", 9, 1, 0, 0, kBlue, 9, 9},
      {"disabled under the pointer", 9, 0, 0, 0, kGrey, 9, 9},
      {"account pressed", 11, 1, 0, 0, kBlue, 16, 11},
      {"soft keyboard", 9, 1, 0, 0, kRed},
      {"soft keyboard pressed", 9, 1, 1, 0, kBlue},
      {"soft keyboard pressed, disabled", 9, 0, 1, 0, kGrey},
      {"account", 11, 1, 0, 0, kRed},
      {"account flag pressed", 11, 1, 0, 1, kBlue},
      {"account pressed, disabled", 11, 0, 0, 1, kGrey},
      {"account flag is not the soft keyboard's", 9, 1, 0, 1, kRed},
  };
  for (const Case& c : cases) {
    cache->hoverButton = c.hover;
    cache->pressedButton = c.pressed;
    cache->softKeyboardPressed = c.softPressed;
    cache->accountBoundPressed = c.accountPressed;
    for (int id = 0; id < kStatusButtonCount; ++id) cache->SetStatusButton(id, 0, 0);
    cache->SetStatusButton(c.id, c.enabled, 1);
    CMemDIBSprite* canvas = Redraw();
    // The account button is drawn on its first button's place.
    const int x = c.id == 9 ? 10 : 40;
    EXPECT_TRUE(Same(PixelAt(canvas, x + 5, 8), c.colour)) << c.what << " " << Show(PixelAt(canvas, x + 5, 8));
  }
}

// A background whose outer columns and rows are transparent: the canvas keeps them as its
// transparent margins, and the bar may stand that far outside the work area (1920 x 1040).
TEST_F(SkinStatusPicture, TransparentMarginsLetTheBarLeaveTheWorkArea) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 100; ++x) pixels.push_back(x >= 3 && x < 95 && y >= 2 && y < 20 ? kGreen : kClear);
  }
  Add("margins.png", sprite_test::EncodePng(100, 24, pixels));
  ASSERT_TRUE(Load(Size(100, 24) + Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", "margins.png")), ""));
  struct Case {
    POINT stored;
    POINT placed;
  } cases[] = {
      {{1900, 1030}, {1825, 1020}},  // right and bottom: 5 and 4 transparent pixels outside
      {{-50, -50}, {-3, -2}},        // left and top: 3 and 2
      {{600, 500}, {600, 500}},      // inside: unchanged
  };
  for (const Case& c : cases) {
    cache->statusPos = c.stored;
    Draw({});
    int l = -1, t = -1, r = -1, b = -1;
    status->GetCanvasTransArea(&l, &t, &r, &b);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(b, 4);
    RECT rect{};
    status->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, c.placed.x) << c.stored.x;
    EXPECT_EQ(rect.top, c.placed.y) << c.stored.y;
    EXPECT_EQ(rect.right - rect.left, 100);
  }
}

// A photo frame in the bar: the default picture fills the mask window and the frame picture is
// drawn over it; a photo that does not decode counts as none.
TEST_F(SkinStatusPicture, PhotoFramePictureIsDrawnOverThePicture) {
  std::vector<Rgba> frame;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) frame.push_back(x < 2 || y < 2 || x >= 18 || y >= 18 ? kGreen : kClear);
  }
  Add("frame.png", sprite_test::EncodePng(20, 20, frame));
  Add("mask.png", sprite_test::SolidPng(20, 20, Rgba{0, 0, 0, 255}));
  Add("default.png", sprite_test::SolidPng(20, 20, kBlue));
  Add("broken.png", Bytes("not a picture"));
  const auto picFrame = [](const std::string& name, int x) {
    return Control("PicFrame", Member("Name", Attr("name", name)) + Location(x, 2, 0) + Size(20, 20) +
                                   Member("ZV_PICFRAME_FRAME", Attr("ZVCS_NORMAL", "frame.png")) +
                                   Member("ZV_PICFRAME_MASK", Attr("ZVCS_NORMAL", "mask.png")) +
                                   Member("ZV_PICFRAME_DEFAULTPIC", Attr("ZVCS_NORMAL", "default.png")));
  };
  ASSERT_TRUE(Load(Size(100, 24), picFrame("photo", 30) + picFrame("", 60)));
  // Only the named frame has a record.
  EXPECT_EQ(global->GetPicFrameMgr()->GetCount(), 1u);
  const Rgba maskedBlue{0, 0, 255, 254};  // under an opaque mask alpha is scaled by 255 / 256
  for (bool brokenPhoto : {false, true}) {
    if (brokenPhoto) {
      global->GetPicFrameMgr()->Find(u"photo")->photoPath =
          sprite_test::TempFolder::ToEngine(skinPath + "broken.png");
    }
    CMemDIBSprite* canvas = Draw({});
    EXPECT_TRUE(Same(PixelAt(canvas, 30, 2), kGreen)) << brokenPhoto << Show(PixelAt(canvas, 30, 2));
    EXPECT_TRUE(Same(PixelAt(canvas, 49, 21), kGreen)) << brokenPhoto;
    EXPECT_TRUE(Same(PixelAt(canvas, 40, 12), maskedBlue)) << brokenPhoto << Show(PixelAt(canvas, 40, 12));
    EXPECT_TRUE(Same(PixelAt(canvas, 29, 12), kClear)) << brokenPhoto;
  }
}

// With the cache's photo name on a frame, the frame button (no photo: the second set, state of
// cache entry 0) is drawn with its bottom-right corner on the mask window's, and entry 0 alone
// is visible at that place.
TEST_F(SkinStatusPicture, FrameButtonIsDrawnAtThePhotosCorner) {
  Add("mask.png", sprite_test::SolidPng(20, 20, Rgba{0, 0, 0, 255}));
  Add("default.png", sprite_test::SolidPng(20, 20, kBlue));
  ASSERT_TRUE(Load(Size(100, 24),
                   Control("PicFrame", Member("Name", Attr("name", "photo")) + Location(40, 2, 0) + Size(20, 20) +
                                           Member("ZV_PICFRAME_MASK", Attr("ZVCS_NORMAL", "mask.png")) +
                                           Member("ZV_PICFRAME_DEFAULTPIC", Attr("ZVCS_NORMAL", "default.png")))));
  StateImageSet* set = global->GetPicFrameHelper()->GetNoPhotoSet();
  ASSERT_NE(set->images[0], nullptr);
  ASSERT_EQ(set->images[0]->GetWidth(), 18u);
  ASSERT_EQ(set->images[0]->GetHeight(), 19u);
  cache->photoName = CopyOwnedText(u"photo");
  CMemDIBSprite* canvas = Draw({});
  // The photo's corner is (60, 22): the button covers (42, 3) to (60, 22).
  const RECT button{42, 3, 60, 22};
  EXPECT_TRUE(SameRect(cache->picFrameEntries[0].rect, button)) << Show(cache->picFrameEntries[0].rect);
  EXPECT_EQ(cache->picFrameEntries[0].visible, 1);
  EXPECT_EQ(cache->picFrameEntries[1].visible, 0);
  int opaque = 0;
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 18; ++x) {
      // Rows of the image are stored bottom-up.
      const ImageColor c = set->images[0]->GetPixelColor(x, 18 - y, true);
      if (c.extra != 255) continue;
      ++opaque;
      const Pixel got = PixelAt(canvas, button.left + x, button.top + y);
      EXPECT_TRUE(Same(got, Rgba{c.red, c.green, c.blue, 255})) << x << "," << y << " " << Show(got);
    }
  }
  EXPECT_GT(opaque, 0);
  EXPECT_TRUE(Same(PixelAt(canvas, 41, 12), Rgba{0, 0, 255, 254}));  // the default picture beside it
}

// Redrawing gives the same picture and rectangles, hidden buttons and shared places included.
TEST_F(SkinStatusPicture, RedrawingLaysOutTheSameWay) {
  std::string buttons;
  for (int id = 0; id < kStatusButtonCount; ++id) buttons += Button(id, 2 + id * 6, 1 + id % 3, id % 9, 6, 8);
  ASSERT_TRUE(Load(Size(100, 24), buttons));
  std::vector<RECT> first;
  std::vector<uint8_t> firstPixels;
  for (int round = 0; round < 3; ++round) {
    CMemDIBSprite* canvas = Draw({0, 3, 4, 7, 9, 12, 15});
    std::vector<RECT> rects;
    for (int id = 0; id < kStatusButtonCount; ++id) rects.push_back(RectOf(id));
    const auto* bits = static_cast<const uint8_t*>(canvas->GetBits());
    std::vector<uint8_t> pixels(bits, bits + 100 * 24 * 4);
    if (round == 0) {
      first = rects;
      firstPixels = pixels;
      continue;
    }
    for (int id = 0; id < kStatusButtonCount; ++id) {
      EXPECT_TRUE(SameRect(rects[id], first[id])) << round << " " << id << " " << Show(rects[id]);
    }
    EXPECT_EQ(pixels, firstPixels) << round;
  }
}

// A bar wider than any screen is cut to the widest window; its far-aligned buttons move with the
// cut edge and stay on the picture.
TEST_F(SkinStatusPicture, BarWiderThanAScreenKeepsItsFarButtonsOnThePicture) {
  ASSERT_TRUE(Load(Size(20000, 24), Button(0, 0, 0, 6, 20, 16)));
  CMemDIBSprite* canvas = Draw({0});
  constexpr int kSide = CZvDialogEx::kMaxWindowSide;
  ASSERT_EQ(canvas->GetWidth(), kSide);
  EXPECT_EQ(status->GetWidth(), kSide);
  EXPECT_TRUE(SameRect(RectOf(0), RECT{kSide - 20, 0, kSide, 16})) << Show(RectOf(0));
  EXPECT_TRUE(Same(PixelAt(canvas, kSide - 1, 0), kRed));
  RECT rect{};
  engine->GetStatusRect(&rect);
  EXPECT_EQ(rect.right - rect.left, kSide);
}

// A background of 1,000,000 x 1 does not make a window that wide: neither the united window
// nor the divided style's composition window.
TEST_F(SkinStatusPicture, WindowsDoNotGrowBeyondAScreen) {
  Add("wide.png", sprite_test::SolidPng(1000000, 1, kGreen));
  const std::string wide = Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", "wide.png"));
  uniteMembers = wide;
  compMembers = wide;
  ASSERT_TRUE(Load(Size(100, 24), ""));
  for (int style : {0, 1}) {
    OndrixSknEng_SetDisplayStyle(style, 0);
    CMemDIBSprite* composition = nullptr;
    CMemDIBSprite* candidates = nullptr;
    CMemDIBSprite* combined = nullptr;
    int skinOk = 0;
    ASSERT_TRUE(OndrixSknEng_GetCompCandPreview(&composition, &candidates, &combined, &skinOk, 1, 1, 0xFFFFFFFF));
    std::unique_ptr<CMemDIBSprite> owned[] = {std::unique_ptr<CMemDIBSprite>(composition),
                                              std::unique_ptr<CMemDIBSprite>(candidates),
                                              std::unique_ptr<CMemDIBSprite>(combined)};
    CZvDialogEx* window = style == 0 ? static_cast<CZvDialogEx*>(engine->GetUniteDlg())
                                     : static_cast<CZvDialogEx*>(engine->GetDivideDlg()->GetComp());
    ASSERT_NE(window, nullptr) << style;
    // The picture itself is beyond what a skin picture may be, so it is dropped; whichever limit
    // acts first, the window, its control size and its canvas stay within a screen.
    EXPECT_LE(window->GetWindowWidth(), CZvDialogEx::kMaxWindowSide) << style;
    EXPECT_EQ(window->GetWidth(), window->GetWindowWidth()) << style;
    ASSERT_NE(window->GetCanvas(), nullptr) << style;
    EXPECT_EQ(window->GetCanvas()->GetWidth(), window->GetWindowWidth()) << style;
    for (const auto& picture : owned) {
      if (picture) {
        EXPECT_LE(picture->GetWidth(), CZvDialogEx::kMaxWindowSide) << style;
      }
    }
  }
  OndrixSknEng_SetDisplayStyle(0, 0);
}

}  // namespace
