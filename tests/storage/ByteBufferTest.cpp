// Byte buffers: two zero bytes always behind the content, checked 64-bit sizes.
#include "storage/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every byte from the content's end to the block's end is zero, with at least two of them.
void ExpectZeroTail(const CByteBuffer& b) {
  // Without a block the buffer counts as empty, and there is no tail to look at.
  if (!b.data) {
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.capacity, 0u);
    return;
  }
  ASSERT_GE(b.capacity, b.size + 2);
  for (uint64_t k = b.size; k < b.capacity; ++k) ASSERT_EQ(b.data[k], 0) << k;
}

TEST(ByteBuffer, ResizeKeepsContentAndZeroTail) {
  CByteBuffer b;
  BYTE* data = nullptr;
  ASSERT_TRUE(b.Resize(1000, &data));
  EXPECT_EQ(b.size, 1000u);
  EXPECT_EQ(b.capacity, 1002u);
  std::memset(data, 'a', 1000);
  // The first block holds 1000 + 2 bytes. So 600 and 1000 fit in place, 1001 needs 1003 and moves,
  // 10 stays, and 5000 moves again.
  struct Step {
    uint64_t n;
    bool moves;
  } steps[] = {{600, false}, {1000, false}, {1001, true}, {10, false}, {5000, true}};
  // Smallest size so far. Shrinking zeroes what it cuts off, so growing from 600 back to 1000 must
  // show 600 letters and then 400 zeros, not the old letters.
  uint64_t kept = 1000;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.n);
    BYTE* before = b.data.get();
    ASSERT_TRUE(b.Resize(s.n, &data));
    EXPECT_EQ(b.size, s.n);
    EXPECT_EQ(data == before, !s.moves);
    kept = std::min(kept, s.n);
    for (uint64_t k = 0; k < kept; ++k) ASSERT_EQ(data[k], 'a');
    for (uint64_t k = kept; k < s.n; ++k) ASSERT_EQ(data[k], 0);
    ExpectZeroTail(b);
  }
  ASSERT_TRUE(b.Resize(0, &data));
  EXPECT_EQ(data, nullptr);
  ExpectZeroTail(b);
}

TEST(ByteBuffer, SizesThatCannotBeHadAreRefused) {
  CByteBuffer b;
  ASSERT_TRUE(b.Assign(3, "abc"));
  // 2^32 is one past the 32-bit range. For the other two, adding the two tail bytes would wrap
  // round to 1 and 0.
  for (uint64_t n : {uint64_t{0xFFFFFFFFu} + 1, ~uint64_t{0}, ~uint64_t{0} - 1}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(b.Resize(n));
    EXPECT_EQ(b.size, 3u);  // unchanged
    // The fourth byte compared is the first zero of the tail.
    EXPECT_EQ(std::memcmp(b.data.get(), "abc", 4), 0);
  }
  b.unit = uint64_t{1} << 63;  // a unit whose block size would overflow
  EXPECT_FALSE(b.Resize(10));
  EXPECT_EQ(b.size, 3u);
}

TEST(ByteBuffer, AssignCopyAndHeldBuffers) {
  CByteBuffer b;
  ASSERT_TRUE(b.Assign(5, "hello"));
  ASSERT_TRUE(b.Assign(5, b.data.get()));  // its own block: nothing happens
  EXPECT_EQ(std::memcmp(b.data.get(), "hello", 6), 0);
  // Source and target overlap here, so the bytes must be taken before the block is overwritten or
  // released.
  ASSERT_TRUE(b.Assign(3, b.data.get() + 2));  // from inside its own block
  EXPECT_EQ(std::memcmp(b.data.get(), "llo\0\0", 5), 0);
  ExpectZeroTail(b);
  ASSERT_TRUE(b.Assign(0, "x"));
  EXPECT_EQ(b.data, nullptr);

  std::unique_ptr<CByteBuffer> held;
  ASSERT_TRUE(CByteBuffer::AssignNew(held, 2, "hi"));
  ASSERT_TRUE(held);
  std::unique_ptr<CByteBuffer> copy;
  ASSERT_TRUE(CByteBuffer::Copy(copy, held.get()));
  EXPECT_EQ(copy->size, 2u);
  EXPECT_NE(copy->data.get(), held->data.get());
  // Copying a holder onto itself must keep the content, while a null source empties the holder and
  // still succeeds.
  ASSERT_TRUE(CByteBuffer::Copy(copy, copy.get()));
  EXPECT_EQ(copy->size, 2u);
  ASSERT_TRUE(CByteBuffer::Copy(copy, nullptr));
  EXPECT_EQ(copy, nullptr);
  ASSERT_TRUE(CByteBuffer::Alloc16(copy));
  EXPECT_EQ(copy->size, 16u);
  ExpectZeroTail(*copy);
  CByteBuffer::Delete(copy);
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
