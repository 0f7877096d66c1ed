// Skin windows built by hand on an attached library (built-in resources, deterministic test font
// backend): children added like the control XML adds them, candidates of any kind written into
// the engine's data cache, and the display style switched through the global.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ZvButton.h"
#include "controls/ZvDialogEx.h"
#include "controls/ZvImageBox.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageEx.h"
#include "storage/SkinFileMgr.h"
#include "tests/graphics/SpriteTestImages.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/support/ImageFixtures.h"

namespace skinwindowtest {

using defaultwindowtest::Pixel;
using defaultwindowtest::PixelAt;

struct Cand {
  std::u16string text;
  int kind = 0;
  int valueA = 0;
  int valueB = 0;
};

class SkinWindowTest : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    SetStyle(0);
  }

  // Display style 0 (one window) or 1 (two windows) with a candidate sub-style.
  void SetStyle(int style, int subStyle = 0) { global->SetDisplayStyle(style, subStyle); }

  // Candidates of any kind; labels shown or not.
  void SetCands(const std::vector<Cand>& cands, int labelsShown = 0) {
    std::vector<CandItem> storage(cands.size());
    std::vector<const CandItem*> list;
    for (size_t i = 0; i < cands.size(); ++i) {
      storage[i].Set(cands[i].text.c_str(), static_cast<int>(i), 0, cands[i].kind, cands[i].valueA,
                     cands[i].valueB, 0);
      list.push_back(&storage[i]);
    }
    cache->labelsShown = labelsShown;
    cache->ReplaceCandItems(list);
    cache->SetCandShown(1);
  }

  // A button child named name at (x, y) sized w x h under parent.
  static CZvButton* AddButton(CZvDialogEx* parent, const WCHAR* name, int x = 0, int y = 0, int w = 20,
                              int h = 20) {
    auto* button = new CZvButton();
    button->SetParent(parent);
    parent->AddChild(button);
    button->SetName(name);
    button->SetLocation(x, y, 0);
    button->SetSize(w, h);
    return button;
  }

  // An image box child named name (none: unnamed) at (x, y) sized w x h, showing picture.
  static CZvImageBox* AddImageBox(CZvDialogEx* parent, const WCHAR* name, const WCHAR* picture, int x, int y, int w,
                                  int h) {
    auto* box = new CZvImageBox();
    box->SetParent(parent);
    parent->AddChild(box);
    if (name != nullptr) box->SetName(name);
    box->SetLocation(x, y, 0);
    box->SetSize(w, h);
    box->SetStateImage(picture, 0, 0);
    return box;
  }

  // Adds child to parent as the control XML does (linked, then added).
  template <typename Window>
  static Window* AddWindow(CZvDialogEx* parent) {
    auto* window = new Window();
    window->SetParent(parent);
    parent->AddChild(window);
    return window;
  }

  static RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

  // An opaque w x h PNG of one colour in the temporary folder; returns its path.
  static std::u16string WritePng(int w, int h, const std::string& name, uint32_t rgb = 0x336699) {
    testsupport::PngSpec spec;
    spec.width = static_cast<uint32_t>(w);
    spec.height = static_cast<uint32_t>(h);
    spec.colorType = 2;
    for (int i = 0; i < w * h; ++i) {
      spec.samples.push_back((rgb >> 16) & 0xFF);
      spec.samples.push_back((rgb >> 8) & 0xFF);
      spec.samples.push_back(rgb & 0xFF);
    }
    const testsupport::Bytes bytes = testsupport::MakePng(spec);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return Utf8ToUtf16(path);
  }
};

// A PNG strip of four w x h frames side by side, frame k filled with colours[k].
inline std::vector<uint8_t> FourFramePng(int w, int h, const sprite_test::Rgba colours[4]) {
  std::vector<sprite_test::Rgba> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 4 * w; ++x) pixels.push_back(colours[x / w]);
  }
  return sprite_test::EncodePng(4 * w, h, pixels);
}

// An unpacked skin folder behind the attached library's skin image cache, so that the pictures
// a test writes are found by name as a loaded skin's pictures are. Made inside a test body, so
// that it is gone before the library is detached.
class SkinFolder {
 public:
  explicit SkinFolder(CSkinEngGlobal* global) : global_(global) {}
  ~SkinFolder() { global_->GetXSpriteMgr()->SetFileMgr(nullptr); }
  SkinFolder(const SkinFolder&) = delete;
  SkinFolder& operator=(const SkinFolder&) = delete;

  // A w x h picture of one colour.
  void AddSolid(const std::string& name, int w, int h, sprite_test::Rgba colour) {
    Write(name, sprite_test::SolidPng(w, h, colour));
  }
  // A strip of four w x h frames, frame k in colours[k].
  void AddFourFrames(const std::string& name, int w, int h, const sprite_test::Rgba colours[4]) {
    Write(name, FourFramePng(w, h, colours));
  }

 private:
  void Write(const std::string& name, const std::vector<uint8_t>& png) {
    folder_.Write("skin/" + name, png);
    fileMgr_.Open(2, (folder_.EnginePath() + u"\\skin").c_str(), nullptr);
    global_->GetXSpriteMgr()->SetFileMgr(&fileMgr_);
  }

  CSkinEngGlobal* global_;
  sprite_test::TempFolder folder_;
  CSkinFileMgr fileMgr_;
};

// Replaces a window's built-in help picture by four w x h frames, frame k in colours[k].
inline void SetHelpFrames(StateImageSet* help, int w, int h, const sprite_test::Rgba colours[4]) {
  const std::vector<uint8_t> png = FourFramePng(w, h, colours);
  CxImageEx strip;
  ASSERT_TRUE(strip.Decode(png.data(), png.size(), kImageFormatPng));
  help->FreeImages();
  SplitFourStateImage(help, &strip);
}

// Whether two canvases hold the same pixels.
inline bool SamePicture(CMemDIBSprite* a, CMemDIBSprite* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  for (int y = 0; y < a->GetHeight(); ++y) {
    for (int x = 0; x < a->GetWidth(); ++x) {
      const Pixel p = PixelAt(a, x, y);
      const Pixel q = PixelAt(b, x, y);
      if (p.b != q.b || p.g != q.g || p.r != q.r || p.a != q.a) return false;
    }
  }
  return true;
}

// Tip-text cases: the tip-shown flag, the tip style (4: a link), and whether the text and its
// underline are to be seen.
struct TipCase {
  int shown, style;
  bool text, underline;
};
inline constexpr TipCase kTipCases[] = {{1, 1, true, false}, {1, 4, true, true}, {0, 4, false, false}};

// Checks a 9-point tip text (boxes 5 x 9 in 6-pixel cells) whose top-left is (left, top): a pixel
// of its first glyph, and the underline row in the gap after the first cell, in colour.
inline void ExpectTip(CMemDIBSprite* canvas, int left, int top, const TipCase& c, COLORREF colour) {
  const Pixel glyph = PixelAt(canvas, left + 1, top + 1);
  const Pixel underline = PixelAt(canvas, left + 5, top + 9);
  const std::string which = "shown " + std::to_string(c.shown) + " style " + std::to_string(c.style);
  EXPECT_EQ(glyph.a, c.text ? 255 : 0) << which;
  EXPECT_EQ(underline.a, c.underline ? 255 : 0) << which;
  if (c.text) {
    EXPECT_EQ(glyph.Colour(), colour) << which;
  }
  if (c.underline) {
    EXPECT_EQ(underline.Colour(), colour) << which;
  }
  EXPECT_EQ(PixelAt(canvas, left + 5, top + 1).a, 0) << "the gap above the underline stays clear";
}

// A help-button case: the window's FixHelpButtonPositon, the option-shown flag, and the place
// the button takes while shown.
struct HelpButtonCase {
  int fixed, shown;
  RECT place;
};

// Draws the window for each case (draw lays it out and draws it) and checks its help button, a
// box whose picture is colour: hidden with the option (hiddenProbe transparent), else at its
// place, drawn there, with the option text 3 inside it.
template <typename DrawFn>
void ExpectHelpButton(CZvDialogEx* window, CZvCtrlBase* box, const std::vector<HelpButtonCase>& cases,
                      CEngDataCache2* cache, COLORREF colour, POINT hiddenProbe, DrawFn draw) {
  for (const HelpButtonCase& c : cases) {
    window->SetFixHelpButtonPositon(c.fixed);
    cache->optionShown = c.shown;
    CMemDIBSprite* canvas = draw();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(box->IsVisible(), c.shown);
    if (!c.shown) {
      EXPECT_EQ(PixelAt(canvas, hiddenProbe.x, hiddenProbe.y).a, 0) << "hidden with the option";
      continue;
    }
    const RECT& r = box->GetRect();
    EXPECT_TRUE(r.left == c.place.left && r.top == c.place.top && r.right == c.place.right &&
                r.bottom == c.place.bottom)
        << "fixed " << c.fixed << " at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(PixelAt(canvas, c.place.right - 2, c.place.top + 8).Colour(), colour) << "fixed " << c.fixed;
    EXPECT_EQ(cache->optionRect.left, c.place.left + 3) << "fixed " << c.fixed;
    EXPECT_EQ(cache->optionRect.top, c.place.top + 3) << "fixed " << c.fixed;
    RECT help{};
    window->GetHelpBtnRect(&help);
    EXPECT_TRUE(help.left == r.left && help.top == r.top && help.right == r.right && help.bottom == r.bottom);
  }
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

}  // namespace skinwindowtest
