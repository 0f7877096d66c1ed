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
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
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

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

}  // namespace skinwindowtest
