// Pixel blocks kept between bitmaps: a bitmap made from a kept block starts zeroed like a new
// one, and what is kept stays within its limits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/PixelBlockPool.h"
#include "tests/platform/GdiTestSurface.h"

namespace {

// A section of its own, zeroed or not as the layer made it.
HBITMAP Section(int width, int height, uint8_t** bits) {
  const BITMAPINFO info = SectionInfo(width, height);
  void* out = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &out, nullptr, 0);
  *bits = static_cast<uint8_t*>(out);
  return bitmap;
}

class PixelBlocks : public ::testing::Test {
 protected:
  void SetUp() override { PixelBlockPool::Instance().FreeKept(); }
  void TearDown() override { PixelBlockPool::Instance().FreeKept(); }
};

TEST_F(PixelBlocks, ASectionMadeFromAKeptBlockStartsZeroed) {
  // Sizes below, at and above the smallest kept block, each written all over and deleted
  // before the next section of its size is made.
  for (const auto& [w, h] : {std::pair{7, 5}, std::pair{32, 32}, std::pair{300, 200}}) {
    PixelBlockPool::Instance().FreeKept();
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    uint8_t* bits = nullptr;
    HBITMAP first = Section(w, h, &bits);
    ASSERT_NE(first, nullptr);
    std::memset(bits, 0xA5, bytes);
    ASSERT_TRUE(DeleteObject(first));
    EXPECT_EQ(PixelBlockPool::Instance().KeptBytes(), bytes >= PixelBlockPool::kSmallestKept ? bytes : 0u) << w;
    HBITMAP second = Section(w, h, &bits);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PixelBlockPool::Instance().KeptBytes(), 0u) << w;
    const std::vector<uint8_t> zero(bytes, 0);
    EXPECT_EQ(std::memcmp(bits, zero.data(), bytes), 0) << w << "x" << h;
    ASSERT_TRUE(DeleteObject(second));
  }
}

TEST_F(PixelBlocks, ATakerThatOverwritesGetsTheKeptBlockAsItIs) {
  PixelBlockPool& pool = PixelBlockPool::Instance();
  const size_t bytes = 64 * 1024;
  PixelBlock first = pool.TakeToOverwrite(bytes);
  ASSERT_NE(first, nullptr);
  std::memset(first.get(), 0x5A, bytes);
  const uint8_t* where = first.get();
  first.reset();
  EXPECT_EQ(pool.KeptBytes(), bytes);
  // Given back without clearing, and taken again without clearing.
  PixelBlock second = pool.TakeToOverwrite(bytes);
  ASSERT_EQ(second.get(), where);
  EXPECT_EQ(second[0], 0x5A);
  EXPECT_EQ(second[bytes - 1], 0x5A);
  EXPECT_EQ(pool.KeptBytes(), 0u);
  second.reset();
  // A taker that needs zeros gets that block zeroed.
  PixelBlock third = pool.Take(bytes);
  ASSERT_EQ(third.get(), where);
  const std::vector<uint8_t> zero(bytes, 0);
  EXPECT_EQ(std::memcmp(third.get(), zero.data(), bytes), 0);
}

TEST_F(PixelBlocks, KeptBlocksStayWithinTheirCountAndBytes) {
  PixelBlockPool& pool = PixelBlockPool::Instance();
  // More blocks than are kept, of one size: the count limits.
  const size_t small = 64 * 1024;
  for (size_t i = 0; i < PixelBlockPool::kKeptBlocks + 3; ++i) pool.Give(pool.Take(small).release(), small);
  EXPECT_EQ(pool.KeptBytes(), small);  // each taken block was the one given back
  std::vector<PixelBlock> held;
  for (size_t i = 0; i < PixelBlockPool::kKeptBlocks + 3; ++i) held.push_back(pool.Take(small));
  held.clear();
  EXPECT_EQ(pool.KeptBytes(), PixelBlockPool::kKeptBlocks * small);
  // Large blocks of different sizes, given back oldest first: the bytes limit drops the oldest.
  pool.FreeKept();
  const size_t quarter = PixelBlockPool::kKeptBytes / 4;
  for (size_t i = 0; i < 5; ++i) held.push_back(pool.Take(quarter - (i + 1) * 4096));
  for (PixelBlock& block : held) block.reset();
  held.clear();
  EXPECT_EQ(pool.KeptBytes(), 4 * quarter - (2 + 3 + 4 + 5) * 4096);
  pool.Give(pool.Take(PixelBlockPool::kKeptBytes + 4).release(), PixelBlockPool::kKeptBytes + 4);
  EXPECT_LE(pool.KeptBytes(), PixelBlockPool::kKeptBytes);
  pool.FreeKept();
  EXPECT_EQ(pool.KeptBytes(), 0u);
}

}  // namespace
