// The previews of the built-in skin through the exports, as a host asks for them: samples written
// once into an empty cache, the whole-skin composition with and without the status bar, the
// composition/candidate pictures in both styles, and the skin flag after a failed or empty load.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::Pixel;
using defaultwindowtest::PixelAt;

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kTeal = 0xFF808000;  // 0xAABBGGRR: red 0, green 0x80, blue 0x80

using Picture = std::unique_ptr<CMemDIBSprite>;

class EndToEndPreview : public AttachedLibrary {
 protected:
  Picture SkinPreview(int count, BOOL withStatusBar, DWORD background = kWhite, int* skinOk = nullptr) {
    CMemDIBSprite* picture = nullptr;
    int ok = -1;
    OndrixSknEng_GetSkinPreview(&picture, &ok, background, count, withStatusBar);
    if (skinOk) *skinOk = ok;
    return Picture(picture);
  }
  struct CompCand {
    Picture composition, candidates, combined;
    BOOL result = 0;
  };
  CompCand CompCandPreview(DWORD background = kWhite) {
    CMemDIBSprite* a = nullptr;
    CMemDIBSprite* b = nullptr;
    CMemDIBSprite* c = nullptr;
    int ok = -1;
    CompCand out;
    out.result = OndrixSknEng_GetCompCandPreview(&a, &b, &c, &ok, 1, 1, background);
    out.composition.reset(a);
    out.candidates.reset(b);
    out.combined.reset(c);
    return out;
  }
  // The trimmed height of the status canvas as the whole-skin preview cuts it.
  int TrimmedStatusHeight() {
    int l = 0, t = 0, r = 0, b = 0;
    CMemDIBSprite::GetTransparentMargins(engine->GetStatusCanvas(), &l, &t, &r, &b);
    RECT rect{};
    engine->GetStatusRect(&rect);
    return rect.bottom - rect.top - t - b;
  }
  bool RowIs(CMemDIBSprite* picture, int y, COLORREF colour) {
    for (int x = 0; x < picture->GetWidth(); ++x) {
      if (PixelAt(picture, x, y).Colour() != colour) return false;
    }
    return true;
  }
};

TEST_F(EndToEndPreview, SamplesAreWrittenOnceIntoAnEmptyCache) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  Picture first = SkinPreview(12, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(cache->candItems.size(), 9u);  // at most nine
  EXPECT_EQ(cache->highlightIndex, 0);
  EXPECT_TRUE(WcsEqual(cache->candItems[0]->text.get(), u"柯仑"));
  EXPECT_TRUE(WcsEqual(cache->candItems[8]->text.get(), u"榀"));
  ASSERT_EQ(cache->compSegments.size(), 2u);
  EXPECT_EQ(cache->caretIndex, 9);
  Picture second = SkinPreview(3, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(cache->candItems.size(), 9u);  // the side is no longer empty
  EXPECT_EQ(second->GetWidth(), first->GetWidth());
  EXPECT_EQ(second->GetHeight(), first->GetHeight());
}

TEST_F(EndToEndPreview, CountZeroStillWritesTheCompositionAndFlags) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  Picture picture = SkinPreview(0, 1);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(cache->candItems.empty());
  EXPECT_EQ(cache->compSegments.size(), 2u);
  EXPECT_EQ(cache->compShown, 1);
  EXPECT_EQ(cache->candShown, 1);
  EXPECT_EQ(cache->pageUpDisabled, 1);
  EXPECT_EQ(cache->pageDownDisabled, 0);
}

TEST_F(EndToEndPreview, StatusBarAddsItsTrimmedHeightAndOneGapRow) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  Picture with = SkinPreview(5, 1, kTeal);
  ASSERT_NE(with, nullptr);
  const int statusHeight = TrimmedStatusHeight();
  ASSERT_GT(statusHeight, 0);
  Picture without = SkinPreview(5, 0, kTeal);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(with->GetHeight(), without->GetHeight() + statusHeight + 1);
  EXPECT_TRUE(RowIs(with.get(), statusHeight, 0x808000));  // the gap shows the background
  // Without the status bar the composed picture starts at the top: no gap row.
  EXPECT_FALSE(RowIs(without.get(), 0, 0x808000));
  EXPECT_EQ(PixelAt(without.get(), 0, 0).a, 255);  // flattened
}

TEST_F(EndToEndPreview, CompCandPreviewOfTheUnitedStyle) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  LoadBuiltIn();  // only binds the windows: the same empty path loads nothing again
  CompCand p = CompCandPreview();
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(cache->candItems.size(), 5u);
  ASSERT_NE(p.composition, nullptr);
  ASSERT_NE(p.combined, nullptr);
  EXPECT_EQ(p.candidates, nullptr);
  EXPECT_EQ(p.combined->GetWidth(), p.composition->GetWidth());
  EXPECT_EQ(p.combined->GetHeight(), p.composition->GetHeight());
  EXPECT_EQ(p.composition->GetHeight(), comp->GetHeight() + cand->GetHeight());
}

TEST_F(EndToEndPreview, CompCandPreviewOfTheDividedStyle) {
  struct Case {
    int subStyle;
    bool side;  // candidates to the right
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    OndrixSknEng_SetDisplayStyle(1, c.subStyle);
    OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
    CompCand p = CompCandPreview(kTeal);
    ASSERT_NE(p.composition, nullptr);
    ASSERT_NE(p.candidates, nullptr);
    ASSERT_NE(p.combined, nullptr);
    const int cw = p.composition->GetWidth(), ch = p.composition->GetHeight();
    const int dw = p.candidates->GetWidth(), dh = p.candidates->GetHeight();
    if (c.side) {
      // Side by side with a 5-pixel gap that neither window covers.
      EXPECT_EQ(p.combined->GetWidth(), cw + 5 + dw);
      EXPECT_EQ(p.combined->GetHeight(), std::max(ch, dh));
      EXPECT_EQ(PixelAt(p.combined.get(), cw + 2, 1).Colour(), 0x808000u);
    } else {
      EXPECT_EQ(p.combined->GetWidth(), std::max(cw, dw));
      EXPECT_EQ(p.combined->GetHeight(), ch + dh);
    }
  }
}

TEST_F(EndToEndPreview, SkinFlagAfterAFailedAndAnEmptyLoad) {
  struct Case {
    const WCHAR* path;
    int skinOk;
  };
  const Case cases[] = {{u"/nonexistent/folder/skin.skn", 0}, {nullptr, 1}, {u"/nonexistent/folder", 0}};
  for (const Case& c : cases) {
    OndrixSknEng_LoadSkinFile(c.path, c.path ? 1 : 0, 0, 1);
    int skinOk = -1;
    Picture picture = SkinPreview(5, 1, kWhite, &skinOk);
    ASSERT_NE(picture, nullptr);  // the built-in skin is drawn either way
    EXPECT_EQ(skinOk, c.skinOk);
    EXPECT_EQ(global->GetSkinKind(), 0);
    CMemDIBSprite* status = nullptr;
    skinOk = -1;
    EXPECT_EQ(OndrixSknEng_GetStatusBarPreview(&status, &skinOk, 1, 1, kWhite), 1);
    EXPECT_EQ(skinOk, c.skinOk);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetWidth(), 155);
    delete status;
  }
}

// A module whose resources lack the status-bar background.
class EndToEndWithoutStatusBackground : public EndToEndPreview {
 protected:
  void SetUp() override {
    HMODULE builtin = GetBuiltinResourceTable();
    for (size_t i = 0; i < builtin->count; ++i) {
      const ResourceEntry& e = builtin->entries[i];
      if (!(e.id == kStatusBackgroundPng && std::string(e.type) == "PNG")) entries_.push_back(e);
    }
    table_ = ResourceTable{entries_.data(), entries_.size()};
    Attach(&table_);
  }
  std::vector<ResourceEntry> entries_;
  ResourceTable table_{};
};

TEST_F(EndToEndWithoutStatusBackground, AnEmptyStatusBarLeavesNoGapAndABackgroundRow) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
  LoadBuiltIn();
  Picture picture = SkinPreview(5, 1, kTeal);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(status->GetHeight(), 0);
  Picture alone = SkinPreview(5, 0, kTeal);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(picture->GetHeight(), alone->GetHeight() + 1);
  EXPECT_FALSE(RowIs(picture.get(), 0, 0x808000));                      // composition at the top
  EXPECT_TRUE(RowIs(picture.get(), picture->GetHeight() - 1, 0x808000));  // the last row: background
}

}  // namespace
