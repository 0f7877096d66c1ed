// The background cache: what is stored under which keys, what a look-up rebuilds from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/GroundCanvasCache.h"
#include "graphics/MemDIBSprite.h"

namespace {

struct Keys {
  int k1 = 1, k2 = 1, k3 = 0, k4 = 4, k5 = 20;
};

// A canvas whose pixel (x, y) holds x in its blue and green bytes (low, high) and y in red.
std::unique_ptr<CMemDIBSprite> ColumnCanvas(int width, int height) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  if (!canvas->CreateCanvas(width, height)) return canvas;
  unsigned char* bits = canvas->GetPixelBits();
  for (int y = 0; y < height; ++y) {
    unsigned char* row = bits + static_cast<size_t>(height - 1 - y) * 4 * width;
    for (int x = 0; x < width; ++x) {
      row[4 * x] = static_cast<unsigned char>(x & 0xFF);
      row[4 * x + 1] = static_cast<unsigned char>(x >> 8);
      row[4 * x + 2] = static_cast<unsigned char>(y);
      row[4 * x + 3] = 255;
    }
  }
  return canvas;
}

int ColumnAt(CMemDIBSprite* canvas, int x, int y) {
  unsigned char bgra[4] = {};
  if (!CMemDIBSprite::GetPixel(canvas, x, y, bgra)) return -1;
  return bgra[0] | (bgra[1] << 8);
}

class GroundCacheTest : public ::testing::Test {
 protected:
  void Store(int width, int height, const Keys& k = Keys{}, int mode = 0) {
    auto canvas = ColumnCanvas(width, height);
    cache.SetCacheCompCanvas(canvas.get(), k.k1, k.k2, k.k3, k.k4, k.k5, mode);
  }
  BOOL Get(int width, int height, const Keys& k = Keys{}, int mode = 0) {
    return cache.GetCopyCompCanvas(mode, &out, k.k1, k.k2, k.k3, k.k4, width, height, k.k5);
  }

  CGroundCanvasCache cache;
  CMemDIBSprite out;
};

TEST_F(GroundCacheTest, NarrowerCopyKeepsLeftPartAndRightEnd) {
  Store(300, 40);
  ASSERT_EQ(Get(200, 40), 1);
  ASSERT_EQ(out.GetWidth(), 200);
  ASSERT_EQ(out.GetHeight(), 40);
  for (int x : {0, 19}) EXPECT_EQ(ColumnAt(&out, x, 0), x);
  for (int x : {20, 100, 199}) EXPECT_EQ(ColumnAt(&out, x, 39), x + 100);
  // The cached canvas is a copy: the caller's canvas is its own.
  EXPECT_NE(cache.GetCompEntry().canvas.get(), nullptr);
}

TEST_F(GroundCacheTest, ZeroSplitColumnIsHalfTheWidth) {
  Keys k;
  k.k5 = 0;
  Store(300, 10, k);
  ASSERT_EQ(Get(201, 10, k), 1);
  EXPECT_EQ(ColumnAt(&out, 99, 0), 99);
  EXPECT_EQ(ColumnAt(&out, 100, 0), 300 - 101);
  EXPECT_EQ(ColumnAt(&out, 200, 0), 299);
}

TEST_F(GroundCacheTest, SizesThatMiss) {
  Store(300, 40);
  EXPECT_EQ(Get(200, 41), 0);
  EXPECT_EQ(Get(320, 40), 0);
  Store(320, 40);
  EXPECT_EQ(cache.GetCompEntry().canvas->GetWidth(), 320);
  Store(200, 40);
  EXPECT_EQ(cache.GetCompEntry().canvas->GetWidth(), 320);
  EXPECT_EQ(Get(320, 40), 1);
}

TEST_F(GroundCacheTest, EveryStoredHeightHits) {
  // A lower or taller background under the same keys replaces the cached one, so that its own
  // height is found again.
  for (int height : {40, 30, 50, 40}) {
    Store(300, height);
    EXPECT_EQ(Get(300, height), 1) << height;
    EXPECT_EQ(Get(250, height), 1) << height;
  }
}

TEST_F(GroundCacheTest, EveryKeyCounts) {
  Store(300, 40);
  for (int which = 0; which < 5; ++which) {
    Keys k;
    int* fields[] = {&k.k1, &k.k2, &k.k3, &k.k4, &k.k5};
    *fields[which] += 1;
    EXPECT_EQ(Get(300, 40, k), 0) << which;
  }
  Keys divided;
  divided.k3 = 1;
  Store(250, 40, divided);
  EXPECT_EQ(Get(250, 40, divided), 1);
  EXPECT_EQ(Get(250, 40), 0);
}

TEST_F(GroundCacheTest, TiledBackgroundsAreNeverCached) {
  Store(300, 40);
  EXPECT_EQ(Get(300, 40, Keys{}, 1), 0);
  Store(300, 40, Keys{}, 2);  // another mode changes nothing
  EXPECT_EQ(Get(300, 40), 1);
  Store(300, 40, Keys{}, 1);
  EXPECT_EQ(cache.GetCompEntry().canvas, nullptr);
  EXPECT_EQ(Get(300, 40), 0);
}

TEST_F(GroundCacheTest, EntriesAreSeparateAndReset) {
  auto canvas = ColumnCanvas(100, 20);
  cache.SetCacheCandCanvas(canvas.get(), 1, 1, 1, 4, 0, 0);
  EXPECT_EQ(cache.GetCopyCandCanvas(0, &out, 1, 1, 1, 4, 100, 20, 0), 1);
  EXPECT_EQ(cache.GetCopyCompCanvas(0, &out, 1, 1, 1, 4, 100, 20, 0), 0);
  Store(100, 20);
  cache.Reset();
  const CanvasCacheEntry* entries[] = {&cache.GetCompEntry(), &cache.GetCandEntry()};
  for (const CanvasCacheEntry* e : entries) {
    EXPECT_EQ(e->canvas, nullptr);
    EXPECT_EQ(e->k1, 0);
    EXPECT_EQ(e->k2, 2);
    EXPECT_EQ(e->k3, 2);
    EXPECT_EQ(e->k4, 4);
    EXPECT_EQ(e->k5, 0);
  }
  EXPECT_EQ(cache.GetCopyCandCanvas(0, &out, 1, 1, 1, 4, 100, 20, 0), 0);
}

TEST_F(GroundCacheTest, OutOfRangeSplitColumnsStayInside) {
  for (int k5 : {1000, -50, 2147483647, -2147483647 - 1}) {
    Keys k;
    k.k5 = k5;
    Store(300, 4, k);
    ASSERT_EQ(Get(200, 4, k), 1) << k5;
    EXPECT_EQ(out.GetWidth(), 200);
  }
  // A failed canvas creation still counts as a hit.
  Store(300, 4);
  EXPECT_EQ(Get(0, 4), 1);
  EXPECT_EQ(out.IsEmpty(), 1);
}

TEST_F(GroundCacheTest, ARebuiltCanvasKeepsNothingOfWhatItHeldAtTheSameSize) {
  // The canvas handed in is reused at its size: the rebuilt pixels are those a fresh, zeroed
  // canvas gets, for split columns inside, at and beyond both edges.
  for (int width : {300, 200, 7, 1}) {
    for (int k5 : {0, 1, 20, 150, 199, 200, 299, 300, 1000, -1, -50, 2147483647, -2147483647 - 1}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << " split " << k5);
      Keys k;
      k.k5 = k5;
      Store(300, 3, k);
      CGroundCanvasCache plain;
      auto cached = ColumnCanvas(300, 3);
      plain.SetCacheCompCanvas(cached.get(), k.k1, k.k2, k.k3, k.k4, k.k5, 0);
      CMemDIBSprite fresh;
      ASSERT_EQ(plain.GetCopyCompCanvas(0, &fresh, k.k1, k.k2, k.k3, k.k4, width, 3, k.k5), 1);
      ASSERT_TRUE(out.CreateCanvas(width, 3));
      std::memset(out.GetPixelBits(), 0xA5, static_cast<size_t>(width) * 3 * 4);
      ASSERT_EQ(Get(width, 3, k), 1);
      ASSERT_EQ(out.GetWidth(), width);
      EXPECT_EQ(std::memcmp(out.GetPixelBits(), fresh.GetPixelBits(), static_cast<size_t>(width) * 3 * 4), 0);
    }
  }
}

TEST_F(GroundCacheTest, EveryRebuiltColumnComesFromTheColumnTheTwoCopiesName) {
  // The left part (0, 0, s, h) copied to column 0, then the right end (cw - (w - s), 0, cw, h)
  // copied to column s, both limited to the pictures; at the cached width every column is its
  // own, whatever the split.
  const int cw = 64;
  for (int width : {cw, cw - 1, 33, 7, 1}) {
    for (int k5 : {0, 1, 5, 32, width - 1, width, width + 5, cw, cw + 1, -1, -50, 2147483647, -2147483647 - 1}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << " split " << k5);
      Keys k;
      k.k5 = k5;
      Store(cw, 2, k);
      ASSERT_EQ(Get(width, 2, k), 1);
      const int64_t s = k5 != 0 ? k5 : width / 2;
      const int64_t first = std::clamp<int64_t>(s, 0, cw);
      const int64_t at = std::clamp<int64_t>(s, 0, width);
      const int64_t from = std::clamp<int64_t>(int64_t{cw} - (width - s), 0, cw);
      for (int x = 0; x < width; ++x) {
        const int64_t expected = x >= at && from + (x - at) < cw ? from + (x - at) : x < first ? x : -1;
        ASSERT_NE(expected, -1) << x;
        for (int y = 0; y < 2; ++y) ASSERT_EQ(ColumnAt(&out, x, y), expected) << x << ", " << y;
      }
    }
  }
}

// Backgrounds put aside with their display style come back with it, and what is put aside
// stays within its limits and goes with a reset.
class GroundCacheStyleTest : public GroundCacheTest {
 protected:
  struct Style {
    int flag, placement;
  };
  static Keys KeysOf(Style style) {
    Keys k;
    k.k3 = style.flag * 10 + style.placement;
    return k;
  }
  void StoreBoth(Style style, int width) {
    Store(width, 40, KeysOf(style));
    auto canvas = ColumnCanvas(width / 2, 20);
    const Keys k = KeysOf(style);
    cache.SetCacheCandCanvas(canvas.get(), k.k1, k.k2, k.k3, k.k4, k.k5, 0);
  }
  // Both backgrounds of the style found, as they were stored.
  bool Hits(Style style, int width) {
    const Keys k = KeysOf(style);
    if (Get(width, 40, k) != 1 || ColumnAt(&out, width - 1, 39) != width - 1) return false;
    return cache.GetCopyCandCanvas(0, &out, k.k1, k.k2, k.k3, k.k4, width / 2, 20, k.k5) == 1 &&
           ColumnAt(&out, width / 2 - 1, 19) == width / 2 - 1;
  }
  bool Misses(Style style, int width) {
    const Keys k = KeysOf(style);
    return Get(width, 40, k) == 0 && cache.GetCopyCandCanvas(0, &out, k.k1, k.k2, k.k3, k.k4, width / 2, 20, k.k5) == 0;
  }
  void Change(Style from, Style to) { cache.ChangeStyle(from.flag, from.placement, to.flag, to.placement); }

  const Style united{0, 0};
  const Style below{1, 0};
  const Style right{1, 1};
};

TEST_F(GroundCacheStyleTest, AStyleChangeAndBackFindsTheBackgroundsAgain) {
  StoreBoth(united, 300);
  Change(united, below);
  EXPECT_TRUE(Misses(united, 300));
  EXPECT_EQ(cache.GetCompEntry().canvas, nullptr);
  StoreBoth(below, 260);
  Change(below, united);
  EXPECT_TRUE(Hits(united, 300));
  EXPECT_TRUE(Misses(below, 260));
  Change(united, right);
  EXPECT_TRUE(Misses(below, 260));
  StoreBoth(right, 220);
  Change(right, below);
  EXPECT_TRUE(Hits(below, 260));
  Change(below, right);
  EXPECT_TRUE(Hits(right, 220));
  // No change: the entries stay where they are.
  Change(right, right);
  EXPECT_TRUE(Hits(right, 220));
  Change(right, united);
  EXPECT_TRUE(Hits(united, 300));
}

TEST_F(GroundCacheStyleTest, WhatIsPutAsideStaysWithinItsLimitsAndGoesWithAReset) {
  // More styles than are put aside: the oldest is dropped, the newer ones stay.
  const Style styles[] = {united, below, right, Style{1, 2}};
  static_assert(CGroundCanvasCache::kParkedStyles == 2);
  for (int i = 0; i < 4; ++i) {
    StoreBoth(styles[i], 100 + 10 * i);
    Change(styles[i], styles[(i + 1) % 4]);
  }
  EXPECT_TRUE(Misses(united, 100));  // dropped when the fourth style was put aside
  Change(united, right);
  EXPECT_TRUE(Hits(right, 120));
  Change(right, Style{1, 2});
  EXPECT_TRUE(Hits(Style{1, 2}, 130));

  // A background larger than all that is put aside is dropped.
  cache.Reset();
  auto large = ColumnCanvas(2048, 2049);
  cache.SetCacheCompCanvas(large.get(), 1, 1, 0, 4, 20, 0);
  ASSERT_GT(static_cast<size_t>(2048) * 2049 * 4, CGroundCanvasCache::kParkedBytes);
  Change(united, below);
  Change(below, united);
  EXPECT_EQ(cache.GetCopyCompCanvas(0, &out, 1, 1, 0, 4, 2048, 2049, 20), 0);

  // A reset drops what was put aside.
  StoreBoth(united, 300);
  Change(united, below);
  cache.Reset();
  Change(below, united);
  EXPECT_TRUE(Misses(united, 300));
}

}  // namespace
