// Kept canvases and shortcuts of the previews draw exactly what the plain way draws: composing
// into a kept canvas equals composing into a fresh one, and the pictures a forced redraw hands
// out equal each source canvas laid over the background, redraw after redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/PreviewCompose.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

size_t Bytes(CMemDIBSprite* canvas) { return static_cast<size_t>(canvas->GetWidth()) * canvas->GetHeight() * 4; }

// Random pixels with alphas 0 and 255 among them.
std::unique_ptr<CMemDIBSprite> RandomCanvas(int w, int h, std::mt19937* random) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  EXPECT_TRUE(canvas->CreateCanvas(w, h));
  unsigned char* p = canvas->GetPixelBits();
  for (size_t i = 0; i < Bytes(canvas.get()); i += 4) {
    for (int c = 0; c < 4; ++c) p[i + c] = static_cast<unsigned char>((*random)());
    const unsigned pick = (*random)() % 4;
    if (pick == 0) p[i + 3] = 0;
    if (pick == 1) p[i + 3] = 255;
  }
  return canvas;
}

bool SamePixels(CMemDIBSprite* a, CMemDIBSprite* b) {
  if (!a || !b) return a == b;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  if (a->IsEmpty() || b->IsEmpty()) return a->IsEmpty() == b->IsEmpty();
  return std::memcmp(a->GetPixelBits(), b->GetPixelBits(), Bytes(a)) == 0;
}

struct ComposeCase {
  const char* name;
  bool united;
  SIZE comp;  // {0, 0}: no composition canvas
  RECT compRect;
  SIZE cand;  // {0, 0}: no candidate canvas
  RECT candRect;
};

TEST(PreviewReuseTest, ComposingIntoAKeptCanvasGivesTheFreshPicture) {
  const ComposeCase cases[] = {
      {"united, composition only", true, {40, 20}, {5, 5, 0, 0}, {0, 0}, {}},
      {"united, candidates beyond the composition", true, {40, 20}, {0, 0, 0, 0}, {30, 10}, {20, 15, 50, 25}},
      {"divided, apart", false, {30, 10}, {0, 0, 30, 10}, {30, 20}, {10, 30, 40, 50}},
      {"divided, overlapping", false, {30, 10}, {0, 0, 30, 10}, {30, 20}, {5, 4, 35, 24}},
      {"divided, candidates inside the composition", false, {30, 30}, {0, 0, 30, 30}, {10, 10}, {5, 5, 15, 15}},
      {"divided, composition only", false, {30, 10}, {10, 10, 40, 20}, {0, 0}, {}},
      {"divided, candidates only", false, {0, 0}, {}, {30, 20}, {3, 4, 33, 24}},
  };
  std::mt19937 random(14);
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto comp = c.comp.cx > 0 ? RandomCanvas(c.comp.cx, c.comp.cy, &random) : nullptr;
    auto cand = c.cand.cx > 0 ? RandomCanvas(c.cand.cx, c.cand.cy, &random) : nullptr;
    auto fresh = ComposeCompCand(comp.get(), c.compRect, cand.get(), c.candRect, c.united);
    ASSERT_NE(fresh, nullptr);
    // A canvas kept from an earlier composition of the same size holds other pixels; one of
    // another size is made again.
    for (const SIZE kept : {SIZE{fresh->GetWidth(), fresh->GetHeight()}, SIZE{7, 3}}) {
      auto canvas = RandomCanvas(kept.cx, kept.cy, &random);
      ASSERT_TRUE(ComposeCompCandInto(canvas.get(), comp.get(), c.compRect, cand.get(), c.candRect, c.united));
      EXPECT_TRUE(SamePixels(canvas.get(), fresh.get())) << kept.cx << " x " << kept.cy;
    }
  }
  auto untouched = std::make_unique<CMemDIBSprite>();
  EXPECT_FALSE(ComposeCompCandInto(untouched.get(), nullptr, RECT{}, nullptr, RECT{}, true));
}

// Kept pixel blocks of the given size holding random pixels, as pictures deleted earlier leave
// them: a canvas made to be overwritten at that size gets one of them.
void LeaveDirtyBlocks(int w, int h, std::mt19937* random) {
  for (int i = 0; i < 2; ++i) RandomCanvas(w, h, random);
}

struct DirtyComposeCase {
  const char* name;
  bool united;
  SIZE comp;
  RECT compRect;
  SIZE cand;
  RECT candRect;
};

TEST(PreviewReuseTest, PicturesMadeOverDirtyBlocksAreThoseOfAZeroedCanvas) {
  // Canvases smaller and larger than their window rectangles, overlapping or apart: only what a
  // copy writes whole is left uncleared.
  const DirtyComposeCase cases[] = {
      {"united, candidates beyond", true, {60, 40}, {0, 0, 0, 0}, {40, 30}, {30, 20, 70, 50}},
      {"united, candidates inside", true, {70, 50}, {0, 0, 0, 0}, {40, 30}, {10, 10, 50, 40}},
      {"divided, apart", false, {60, 30}, {0, 0, 60, 30}, {60, 40}, {0, 30, 60, 70}},
      {"divided, overlapping", false, {60, 30}, {0, 0, 60, 30}, {60, 40}, {10, 20, 70, 60}},
      {"divided, composition smaller than its rect", false, {50, 20}, {0, 0, 60, 30}, {60, 40}, {0, 25, 60, 65}},
      {"divided, candidates smaller than their rect", false, {60, 30}, {0, 0, 60, 30}, {50, 30}, {5, 10, 65, 50}},
      {"divided, both larger than their rects", false, {70, 40}, {0, 0, 60, 30}, {70, 50}, {0, 30, 60, 70}},
  };
  std::mt19937 random(1405);
  for (const DirtyComposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto comp = RandomCanvas(c.comp.cx, c.comp.cy, &random);
    auto cand = RandomCanvas(c.cand.cx, c.cand.cy, &random);
    // The plain picture: a zeroed canvas of the union's size drawn into.
    auto probe = ComposeCompCand(comp.get(), c.compRect, cand.get(), c.candRect, c.united);
    ASSERT_NE(probe, nullptr);
    const int w = probe->GetWidth();
    const int h = probe->GetHeight();
    auto plain = std::make_unique<CMemDIBSprite>();
    ASSERT_TRUE(plain->CreateCanvas(w, h));
    ASSERT_TRUE(ComposeCompCandInto(plain.get(), comp.get(), c.compRect, cand.get(), c.candRect, c.united));
    LeaveDirtyBlocks(w, h, &random);
    auto fresh = ComposeCompCand(comp.get(), c.compRect, cand.get(), c.candRect, c.united);
    EXPECT_TRUE(SamePixels(fresh.get(), plain.get()));
    auto kept = RandomCanvas(w, h, &random);
    ASSERT_TRUE(ComposeCompCandInto(kept.get(), comp.get(), c.compRect, cand.get(), c.candRect, c.united));
    EXPECT_TRUE(SamePixels(kept.get(), plain.get()));

    // The whole-skin picture, with and without the status bar, a status canvas larger and
    // smaller than the status window: the status laid over transparent black, the composed
    // picture copied below it, flattened.
    for (const SIZE statusSize : {SIZE{50, 20}, SIZE{80, 40}, SIZE{30, 12}}) {
      for (const BOOL withStatusBar : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "status " << statusSize.cx << " x " << statusSize.cy << ", bar "
                                          << withStatusBar);
        auto status = RandomCanvas(50, 20, &random);
        const DWORD background = 0xC0336699u;
        int ml = 0, mt = 0, mr = 0, mb = 0, nl = 0, nt = 0, nr = 0, nb = 0;
        CMemDIBSprite::GetTransparentMargins(status.get(), &ml, &mt, &mr, &mb);
        CMemDIBSprite::GetTransparentMargins(plain.get(), &nl, &nt, &nr, &nb);
        const int sw = withStatusBar ? statusSize.cx - ml - mr : 0;
        const int sh = withStatusBar ? statusSize.cy - mt - mb : 0;
        const int kw = w - nl - nr;
        const int kh = h - nt - nb;
        const int pw = std::max(sw, kw);
        const int ph = kh + (withStatusBar ? sh + 1 : 0);
        auto expected = std::make_unique<CMemDIBSprite>();
        const bool made = expected->CreateCanvas(pw, ph);
        if (made && withStatusBar && sw > 0 && sh > 0) {
          CMemDIBSprite::AlphaBlendStretch(expected.get(), status.get(), kAlphaBlendOver, RECT{0, 0, sw, sh},
                                           RECT{ml, mt, statusSize.cx - mr, statusSize.cy - mb});
        }
        const int y = sh != 0 ? sh + 1 : 0;
        if (made) {
          CMemDIBSprite::AlphaBlendStretch(expected.get(), plain.get(), kAlphaBlendCopy, RECT{0, y, kw, y + kh},
                                           RECT{nl, nt, w - nr, h - nb});
          CMemDIBSprite::AlphaBlendWithColor(expected.get(), BackgroundToPixelOrder(background));
        }
        if (made) LeaveDirtyBlocks(pw, ph, &random);
        auto preview = BuildSkinPreview(status.get(), statusSize, plain.get(), withStatusBar, background);
        EXPECT_TRUE(SamePixels(preview.get(), made ? expected.get() : nullptr));
      }
    }
  }
}

class PreviewRedrawTest : public defaultwindowtest::AttachedLibrary {
 protected:
  struct Pictures {
    std::unique_ptr<CMemDIBSprite> composition, candidates, combined;
  };
  static Pictures ForcedRedraw(DWORD background) {
    CMemDIBSprite* p[3] = {nullptr, nullptr, nullptr};
    int skinOk = 0;
    EXPECT_EQ(OndrixSknEng_GetCompCandPreview(&p[0], &p[1], &p[2], &skinOk, 1, 1, background), 1);
    return Pictures{std::unique_ptr<CMemDIBSprite>(p[0]), std::unique_ptr<CMemDIBSprite>(p[1]),
                    std::unique_ptr<CMemDIBSprite>(p[2])};
  }
  // What each picture is by its definition: the source canvas laid over the background.
  void ExpectPlainPictures(const Pictures& got, DWORD background) {
    auto comp = CopyOverBackground(engine->GetCompCanvas(), background);
    auto cand = CopyOverBackground(engine->GetCandCanvas(), background);
    auto combined = CopyOverBackground(engine->ComposeCompCandCanvas(), background);
    ASSERT_NE(combined, nullptr);
    EXPECT_TRUE(SamePixels(got.composition.get(), comp.get()));
    EXPECT_TRUE(SamePixels(got.candidates.get(), cand.get()));
    EXPECT_TRUE(SamePixels(got.combined.get(), combined.get()));
  }
};

TEST_F(PreviewRedrawTest, ForcedRedrawsHandOutEachCanvasOverTheBackground) {
  const std::u16string example =
      Utf8ToUtf16((std::filesystem::path(SKNENG_SOURCE_DIR) / "examples" / "example-skin").string());
  struct Skin {
    const char* name;
    const WCHAR* path;
  };
  for (const Skin skin : {Skin{"built-in", nullptr}, Skin{"example", example.c_str()}}) {
    const BOOL loaded = OndrixSknEng_LoadSkinFile(skin.path, skin.path ? 2 : 0, 0, 1);
    if (skin.path) {
      ASSERT_EQ(loaded, 1);
    }
    for (const int style : {0, 1, 0}) {
      OndrixSknEng_SetDisplayStyle(style, 0);
      for (const DWORD background : {0xFFFFFFFFu, 0x80336699u, 0x00000000u}) {
        SCOPED_TRACE(std::string(skin.name) + ", style " + std::to_string(style) + ", background " +
                     std::to_string(background));
        for (int redraw = 0; redraw < 2; ++redraw) ExpectPlainPictures(ForcedRedraw(background), background);
      }
    }
  }
}

TEST_F(PreviewRedrawTest, StylesDrawTheSamePicturesWhateverStyleCameBefore) {
  // Each style's pictures as first drawn (its backgrounds drawn anew) against the same style
  // drawn again after other styles, and after a reload that drops every kept background.
  const std::u16string example =
      Utf8ToUtf16((std::filesystem::path(SKNENG_SOURCE_DIR) / "examples" / "example-skin").string());
  struct Style {
    int style, sub;
  };
  const Style order[] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 0}, {1, 0}};
  for (const WCHAR* path : {static_cast<const WCHAR*>(nullptr), example.c_str()}) {
    SCOPED_TRACE(path ? "example skin" : "built-in skin");
    struct Seen {
      std::unique_ptr<CMemDIBSprite> whole;
      Pictures redraw;
    };
    Seen first[2][2];
    std::unique_ptr<CMemDIBSprite> firstStatus;  // the status bar shows nothing of the style
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass after another skin: nothing of the first pass is kept.
      const WCHAR* other = path ? nullptr : example.c_str();
      if (pass == 1) {
        ASSERT_EQ(OndrixSknEng_LoadSkinFile(other, other ? 2 : 0, 0, 1), 1);
      }
      ASSERT_EQ(OndrixSknEng_LoadSkinFile(path, path ? 2 : 0, 0, 1), 1);
      for (const Style style : order) {
        SCOPED_TRACE(testing::Message() << "pass " << pass << ", style " << style.style << "/" << style.sub);
        // The status bar drawn before the style change is the one shown after it.
        CMemDIBSprite* statusBefore = engine->GetStatusCanvas();
        OndrixSknEng_SetDisplayStyle(style.style, style.sub);
        CMemDIBSprite* picture = nullptr;
        int skinOk = 0;
        ASSERT_EQ(OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFF204060u, 9, 1), 1);
        if (statusBefore) {
          EXPECT_EQ(engine->GetStatusCanvas(), statusBefore);
        }
        std::unique_ptr<CMemDIBSprite> whole(picture);
        Pictures redraw = ForcedRedraw(0xFFFFFFFFu);
        CMemDIBSprite* status = nullptr;
        ASSERT_EQ(OndrixSknEng_GetStatusBarPreview(&status, &skinOk, 0, 1, 0xFF204060u), 1);
        std::unique_ptr<CMemDIBSprite> statusPicture(status);
        if (!firstStatus) {
          firstStatus = std::move(statusPicture);
        } else {
          EXPECT_TRUE(SamePixels(statusPicture.get(), firstStatus.get()));
        }
        Seen& seen = first[style.style][style.sub];
        if (!seen.whole) {
          seen.whole = std::move(whole);
          seen.redraw = std::move(redraw);
          continue;
        }
        EXPECT_TRUE(SamePixels(whole.get(), seen.whole.get()));
        EXPECT_TRUE(SamePixels(redraw.composition.get(), seen.redraw.composition.get()));
        EXPECT_TRUE(SamePixels(redraw.candidates.get(), seen.redraw.candidates.get()));
        EXPECT_TRUE(SamePixels(redraw.combined.get(), seen.redraw.combined.get()));
      }
      OndrixSknEng_SetDisplayStyle(0, 0);
    }
  }
}

}  // namespace
