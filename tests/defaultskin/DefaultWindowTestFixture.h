// A library attached in-process with the built-in skin and the deterministic test font backend,
// for the tests of the built-in windows and of the exports.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "defaultskin/DefaultCand.h"
#include "defaultskin/DefaultComp.h"
#include "defaultskin/DefaultCompCand.h"
#include "defaultskin/DefaultStatus.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/LibraryMain.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "platform/Module.h"
#include "platform/TextBackend.h"

namespace defaultwindowtest {

// B, G, R, A of a canvas pixel, y from the top.
struct Pixel {
  int b = 0, g = 0, r = 0, a = 0;
  COLORREF Colour() const { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
};

inline Pixel PixelAt(CMemDIBSprite* canvas, int x, int y) {
  unsigned char bgra[4] = {0, 0, 0, 0};
  CMemDIBSprite::GetPixel(canvas, x, y, bgra);
  return Pixel{bgra[0], bgra[1], bgra[2], bgra[3]};
}

// Writes built-in PNG resource id into the temporary folder; returns the file's path.
inline std::string WriteResource(int id, const std::string& name) {
  HMODULE module = GetBuiltinResourceTable();
  HRSRC resource = FindResource(module, id, "PNG");
  const auto* bytes = static_cast<const char*>(LoadResource(module, resource));
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary).write(bytes, SizeofResource(module, resource));
  return path;
}

// Every pixel of a canvas, top row first (empty without a canvas).
inline std::vector<uint32_t> Pixels(CMemDIBSprite* canvas) {
  std::vector<uint32_t> out;
  if (canvas == nullptr) return out;
  for (int y = 0; y < canvas->GetHeight(); ++y) {
    for (int x = 0; x < canvas->GetWidth(); ++x) {
      const Pixel p = PixelAt(canvas, x, y);
      out.push_back(static_cast<uint32_t>(p.b | (p.g << 8) | (p.r << 16) | (p.a << 24)));
    }
  }
  return out;
}

// Where two pictures of one width first differ, as "(x, y)", or "none".
inline std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return "(" + std::to_string(static_cast<int>(i) % width) + ", " + std::to_string(static_cast<int>(i) / width) + ")";
    }
  }
  return "none";
}

class AttachedLibrary : public ::testing::Test {
 protected:
  // Attaches the library on module (the built-in resources by default) with the built-in skin.
  void Attach(HMODULE module) {
    module_ = module;
    UseTestTextBackend();
    DllMain(module_, DLL_PROCESS_ATTACH, nullptr);
    engine = GetSkinEngine();
    ASSERT_NE(engine, nullptr);
    global = engine->GetGlobal();
    cache = engine->GetDataCache();
  }
  void SetUp() override { Attach(GetBuiltinResourceTable()); }
  void TearDown() override { DllMain(module_, DLL_PROCESS_DETACH, nullptr); }

  // Selects the built-in skin and builds its windows.
  void LoadBuiltIn() {
    engine->LoadSkinFile(nullptr, nullptr, 0, 0, 1);
    pair = engine->GetDefaultCompCand();
    status = engine->GetDefaultStatus();
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(status, nullptr);
    comp = pair->GetComp();
    cand = pair->GetCand();
  }

  // Writes a composition of (kind, text) segments with the caret at index.
  void SetComposition(const std::vector<std::pair<int, std::u16string>>& segments, int caret) {
    std::vector<CompSegment> storage(segments.size());
    std::vector<const CompSegment*> list;
    for (size_t i = 0; i < segments.size(); ++i) {
      storage[i].Set(segments[i].second.c_str(), segments[i].first);
      list.push_back(&storage[i]);
    }
    cache->SetCompSegments(list);
    engine->SetCompCaret(caret);
    cache->SetCompShown(1);
  }

  void SetCandidates(const std::vector<std::u16string>& texts) {
    std::vector<const WCHAR*> list;
    for (const auto& t : texts) list.push_back(t.c_str());
    cache->SetCandidates(list);
    cache->SetCandShown(1);
    cache->SetHighlightIndex(0);
  }

  // The sample composition of the previews: "Havrel" converted, "ke'lun" being typed, caret 9.
  void SetSampleComposition() { SetComposition({{1, u"Havrel"}, {0, u"ke'lun"}}, 9); }

  // Lays out and draws the composition and candidate windows as the engine does.
  void UpdateCompCand() {
    cache->BumpCompCandVersion();
    engine->UpdateCompCand();
  }

  // Chooses the display style and builds the built-in windows in it.
  void UseStyle(int style, int subStyle) {
    engine->SetDisplayStyle(style, subStyle);
    LoadBuiltIn();
    engine->UpdateSkin();
  }

  struct ItemSpec {
    std::u16string text;
    int kind = 0;
    int valueA = 0;
    int valueB = 0;
    int iconId = 0;
  };
  // Replaces the candidates by items of the given kinds, values and icons.
  void SetItems(const std::vector<ItemSpec>& specs) {
    std::vector<CandItem> items(specs.size());
    std::vector<const CandItem*> list;
    for (size_t i = 0; i < specs.size(); ++i) {
      items[i].Set(specs[i].text.c_str(), static_cast<int>(i) + 1, 0, specs[i].kind, specs[i].valueA,
                   specs[i].valueB, specs[i].iconId);
      list.push_back(&items[i]);
    }
    cache->ReplaceCandItems(list);
    cache->SetCandShown(1);
  }
  const CandItem& Item(int i) { return *cache->candItems[static_cast<size_t>(i)]; }

  // The caret point near the top (candidates fit below) or the bottom (they flip above) of the
  // primary work area.
  POINT CaretNear(bool bottom) {
    RECT area{};
    engine->GetPrimaryMonitorWorkArea(&area);
    return POINT{area.left + 100, bottom ? area.bottom - 40 : area.top + 10};
  }

  CSkinEngine2* engine = nullptr;
  CSkinEngGlobal* global = nullptr;
  CEngDataCache2* cache = nullptr;
  CDefaultCompCand* pair = nullptr;
  CDefaultStatus* status = nullptr;
  CDefaultComp* comp = nullptr;
  CDefaultCand* cand = nullptr;

 private:
  HMODULE module_ = nullptr;
};

}  // namespace defaultwindowtest
