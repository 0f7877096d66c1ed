#include "engine/PreviewCompose.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "controls/ZvDialogEx.h"
#include "graphics/MemDIBSprite.h"

namespace {

using Pixel = std::array<unsigned char, 4>;  // B, G, R, A

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{0, 0, 255, 255};
constexpr Pixel kBlue{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};

unsigned char* At(CMemDIBSprite* canvas, int x, int y) {
  const int w = canvas->GetWidth();
  const int h = canvas->GetHeight();
  return canvas->GetPixelBits() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
}

Pixel Get(CMemDIBSprite* canvas, int x, int y) {
  Pixel p;
  std::memcpy(p.data(), At(canvas, x, y), 4);
  return p;
}

void Fill(CMemDIBSprite* canvas, const RECT& r, Pixel p) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) std::memcpy(At(canvas, x, y), p.data(), 4);
  }
}

std::unique_ptr<CMemDIBSprite> Canvas(int w, int h, Pixel fill) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  EXPECT_TRUE(canvas->CreateCanvas(w, h));
  Fill(canvas.get(), RECT{0, 0, w, h}, fill);
  return canvas;
}

std::string Text(Pixel p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Every pixel of canvas inside r is p.
void ExpectArea(CMemDIBSprite* canvas, const RECT& r, Pixel p, const char* what) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      ASSERT_EQ(Get(canvas, x, y), p) << what << " at " << x << ", " << y << ": " << Text(Get(canvas, x, y));
    }
  }
}

TEST(PreviewComposeTest, BackgroundByteOrder) {
  EXPECT_EQ(BackgroundToPixelOrder(0x80112233u), 0x80332211u);
  EXPECT_EQ(BackgroundToPixelOrder(0x00FF0000u), 0x000000FFu);
  EXPECT_EQ(BackgroundToPixelOrder(0xFF00FF00u), 0xFF00FF00u);
}

TEST(PreviewComposeTest, CopyOverBackgroundKeepsTheWholeSource) {
  EXPECT_EQ(CopyOverBackground(nullptr, 0), nullptr);
  auto source = Canvas(5, 4, kClear);
  Fill(source.get(), RECT{1, 1, 3, 3}, kRed);
  Fill(source.get(), RECT{4, 0, 5, 1}, Pixel{10, 20, 30, 0});  // invisible colour
  auto copy = CopyOverBackground(source.get(), 0x80112233u);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetWidth(), 5);
  ASSERT_EQ(copy->GetHeight(), 4);
  const Pixel background{0x11, 0x22, 0x33, 0x80};  // cleared from 0xAABBGGRR
  EXPECT_EQ(Get(copy.get(), 0, 0), background);
  EXPECT_EQ(Get(copy.get(), 4, 0), background);
  EXPECT_EQ(Get(copy.get(), 1, 1), kRed);
  EXPECT_EQ(Get(copy.get(), 2, 2), kRed);
  EXPECT_NE(copy->GetPixelBits(), source->GetPixelBits());
}

TEST(PreviewComposeTest, DividedUnionWithTransparentGaps) {
  auto comp = Canvas(4, 3, kRed);
  auto cand = Canvas(3, 2, kBlue);
  struct Case {
    const char* name;
    RECT compRect;
    RECT candRect;
    int width, height;
    RECT compAt, candAt;
  };
  const Case cases[] = {
      {"candidates below right", {100, 50, 104, 53}, {106, 56, 109, 58}, 9, 8, {0, 0, 4, 3}, {6, 6, 9, 8}},
      {"candidates above left", {100, 50, 104, 53}, {-20, -30, -17, -28}, 124, 83, {120, 80, 124, 83},
       {0, 0, 3, 2}},
      {"touching", {0, 0, 4, 3}, {0, 3, 3, 5}, 4, 5, {0, 0, 4, 3}, {0, 3, 3, 5}},
  };
  for (const Case& c : cases) {
    auto composed = ComposeCompCand(comp.get(), c.compRect, cand.get(), c.candRect, false);
    ASSERT_NE(composed, nullptr) << c.name;
    ASSERT_EQ(composed->GetWidth(), c.width) << c.name;
    ASSERT_EQ(composed->GetHeight(), c.height) << c.name;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        POINT p{x, y};
        auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
        Pixel want = in(c.candAt) ? kBlue : in(c.compAt) ? kRed : kClear;
        ASSERT_EQ(Get(composed.get(), x, y), want) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

TEST(PreviewComposeTest, CandidatesOverlappingTheCompositionAreLaidOverIt) {
  // The candidate window is moved onto the composition window's lower rows; its top rows are
  // transparent margin, one row is half transparent, the rest opaque.
  auto comp = Canvas(4, 4, kRed);
  auto cand = Canvas(4, 6, kBlue);
  Fill(cand.get(), RECT{0, 0, 4, 1}, Pixel{9, 9, 9, 0});     // invisible, with a colour
  Fill(cand.get(), RECT{0, 1, 4, 2}, kClear);
  Fill(cand.get(), RECT{0, 4, 4, 5}, Pixel{10, 20, 30, 0});  // invisible below the composition
  Fill(cand.get(), RECT{0, 5, 4, 6}, Pixel{255, 0, 0, 128});
  auto composed = ComposeCompCand(comp.get(), RECT{0, 0, 4, 4}, cand.get(), RECT{0, 2, 4, 8}, false);
  ASSERT_NE(composed, nullptr);
  ASSERT_EQ(composed->GetWidth(), 4);
  ASSERT_EQ(composed->GetHeight(), 8);
  ExpectArea(composed.get(), RECT{0, 0, 4, 4}, kRed, "composition rows stay visible");
  ExpectArea(composed.get(), RECT{0, 4, 4, 6}, kBlue, "opaque candidate rows");
  // Where nothing lies below, the candidate pixels are copied as they are.
  ExpectArea(composed.get(), RECT{0, 6, 4, 7}, (Pixel{10, 20, 30, 0}), "copied transparent row");
  ExpectArea(composed.get(), RECT{0, 7, 4, 8}, (Pixel{255, 0, 0, 128}), "copied half-transparent row");

  // A half-transparent candidate row over the composition blends with it.
  auto half = Canvas(4, 1, Pixel{255, 0, 0, 128});
  auto blended = ComposeCompCand(comp.get(), RECT{0, 0, 4, 4}, half.get(), RECT{0, 1, 4, 2}, false);
  ASSERT_NE(blended, nullptr);
  Pixel p = Get(blended.get(), 2, 1);
  EXPECT_EQ(p[3], 255);
  EXPECT_GT(p[0], 100);
  EXPECT_GT(p[2], 100);
  EXPECT_EQ(Get(blended.get(), 2, 0), kRed);
}

TEST(PreviewComposeTest, UnitedTakesTheCanvasSizeAndCopiesIt) {
  auto comp = Canvas(10, 6, kClear);
  Fill(comp.get(), RECT{2, 1, 8, 5}, kGreen);
  Fill(comp.get(), RECT{0, 0, 1, 1}, Pixel{1, 2, 3, 0});
  // The window rect's size does not count in the united style, only its corner.
  auto composed = ComposeCompCand(comp.get(), RECT{200, 300, 200, 300}, nullptr, RECT{1, 1, 50, 50}, true);
  ASSERT_NE(composed, nullptr);
  ASSERT_EQ(composed->GetWidth(), 10);
  ASSERT_EQ(composed->GetHeight(), 6);
  EXPECT_EQ(std::memcmp(composed->GetPixelBits(), comp->GetPixelBits(), 10 * 6 * 4), 0);

  // Divided without candidates: the composition window alone at its rect.
  auto alone = ComposeCompCand(comp.get(), RECT{-5, -5, 5, 1}, nullptr, RECT{}, false);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetWidth(), 10);
  EXPECT_EQ(alone->GetHeight(), 6);
  // Candidates alone: the missing composition window counts as the empty rect at (0, 0).
  auto cand = Canvas(3, 2, kBlue);
  auto candOnly = ComposeCompCand(nullptr, RECT{}, cand.get(), RECT{40, 30, 43, 32}, false);
  ASSERT_NE(candOnly, nullptr);
  ASSERT_EQ(candOnly->GetWidth(), 43);
  ASSERT_EQ(candOnly->GetHeight(), 32);
  ExpectArea(candOnly.get(), RECT{40, 30, 43, 32}, kBlue, "candidates");
  ExpectArea(candOnly.get(), RECT{0, 0, 43, 30}, kClear, "above the candidates");

  EXPECT_EQ(ComposeCompCand(nullptr, RECT{}, nullptr, RECT{}, true), nullptr);
}

// A status canvas 20 x 10 with an opaque block trimmed to 16 x 8, and a composed canvas 12 x 6
// trimmed to 10 x 4.
struct PreviewParts {
  std::unique_ptr<CMemDIBSprite> status = Canvas(20, 10, kClear);
  std::unique_ptr<CMemDIBSprite> composed = Canvas(12, 6, kClear);
  PreviewParts() {
    Fill(status.get(), RECT{2, 1, 18, 9}, kRed);
    Fill(status.get(), RECT{2, 1, 3, 2}, kGreen);  // the trimmed picture's top-left
    Fill(composed.get(), RECT{1, 1, 11, 5}, kBlue);
    Fill(composed.get(), RECT{1, 1, 2, 2}, kGreen);
  }
};

constexpr DWORD kBackground = 0xFF112233u;  // 0xAABBGGRR
constexpr Pixel kBackgroundPixel{0x11, 0x22, 0x33, 0xFF};

TEST(PreviewComposeTest, SkinPreviewTrimsStacksWithAGapAndFlattens) {
  PreviewParts parts;
  auto preview = BuildSkinPreview(parts.status.get(), SIZE{20, 10}, parts.composed.get(), 1, kBackground);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetWidth(), 16);
  ASSERT_EQ(preview->GetHeight(), 4 + 8 + 1);
  EXPECT_EQ(Get(preview.get(), 0, 0), kGreen);
  ExpectArea(preview.get(), RECT{1, 0, 16, 8}, kRed, "status");
  ExpectArea(preview.get(), RECT{0, 8, 16, 9}, kBackgroundPixel, "gap row");
  EXPECT_EQ(Get(preview.get(), 0, 9), kGreen);
  ExpectArea(preview.get(), RECT{1, 9, 10, 13}, kBlue, "composition and candidates");
  ExpectArea(preview.get(), RECT{10, 9, 16, 13}, kBackgroundPixel, "right of the narrower picture");
}

TEST(PreviewComposeTest, SkinPreviewWithoutStatusBarHasNoGap) {
  PreviewParts parts;
  auto preview = BuildSkinPreview(parts.status.get(), SIZE{20, 10}, parts.composed.get(), 0, kBackground);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetWidth(), 10);
  ASSERT_EQ(preview->GetHeight(), 4);
  EXPECT_EQ(Get(preview.get(), 0, 0), kGreen);
  ExpectArea(preview.get(), RECT{1, 0, 10, 4}, kBlue, "composition and candidates");
}

TEST(PreviewComposeTest, EmptyTrimmedStatusLeavesOnlyTheBackgroundRowAtTheBottom) {
  PreviewParts parts;
  CMemDIBSprite emptyStatus;  // no canvas: no margins, no size
  const DWORD halfBackground = 0x80112233u;
  auto preview = BuildSkinPreview(&emptyStatus, SIZE{0, 0}, parts.composed.get(), 1, halfBackground);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetWidth(), 10);
  ASSERT_EQ(preview->GetHeight(), 5);
  EXPECT_EQ(Get(preview.get(), 0, 0), kGreen);  // no gap at the top
  ExpectArea(preview.get(), RECT{1, 0, 10, 4}, kBlue, "composition and candidates");
  // The last row was transparent: it takes the background colour with its alpha.
  ExpectArea(preview.get(), RECT{0, 4, 10, 5}, (Pixel{0x11, 0x22, 0x33, 0x80}), "last row");
}

TEST(PreviewComposeTest, SkinPreviewFlattensHalfTransparentPixels) {
  auto composed = Canvas(2, 1, Pixel{0, 0, 200, 128});
  Fill(composed.get(), RECT{1, 0, 2, 1}, kBlue);
  auto preview = BuildSkinPreview(nullptr, SIZE{0, 0}, composed.get(), 0, 0xFF000000u);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetWidth(), 2);
  Pixel p = Get(preview.get(), 0, 0);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[2], (200 * 128) >> 8);  // over black
  EXPECT_EQ(Get(preview.get(), 1, 0), kBlue);
}

}  // namespace

// A wide and a tall window beside each other are each within a screen, but the picture holding
// both would be the size of their square: it is not made.
TEST(PreviewComposeTest, WindowsWhoseUnionExceedsTwoScreensMakeNoPicture) {
  constexpr int kSide = CZvDialogEx::kMaxWindowSide;
  auto wide = Canvas(kSide, 1, kRed);
  auto tall = Canvas(1, kSide, kBlue);
  EXPECT_EQ(ComposeCompCand(wide.get(), RECT{0, 0, kSide, 1}, tall.get(), RECT{kSide, 0, kSide + 1, kSide}, false),
            nullptr);
  // The same windows one above the other fit.
  auto stacked = ComposeCompCand(wide.get(), RECT{0, 0, kSide, 1}, wide.get(), RECT{0, 1, kSide, 2}, false);
  ASSERT_NE(stacked, nullptr);
  EXPECT_EQ(stacked->GetHeight(), 2);
}
