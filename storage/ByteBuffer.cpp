/*
 * Keeps a byte block whose tail behind the content is zero, so text in it can be parsed in place.
 * Resize and Assign both go through SetSize, which reuses the block while it has room and
 * otherwise hands the old one back for copying. The static helpers create the held buffer on
 * demand and then rely on Assign or Resize.
 */
#include "storage/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

bool CByteBuffer::SetSize(uint64_t n, std::unique_ptr<BYTE[]>* previous) {
  // The block is kept while it still has room for two zero bytes behind the content.
  if (data && n <= capacity && capacity - n >= 2) {
    size = n;
    // Shrinking leaves old content behind n, so the whole tail is cleared. Growing in place then
    // finds zeros between the old and the new size.
    std::memset(data.get() + n, 0, capacity - n);
    return true;
  }
  if (n > kMaxContent || unit == 0) return false;
  uint64_t units = n / unit + (n % unit ? 1 : 0);
  if (units > (kMaxContent + 2) / unit) return false;
  // Whole units plus two spare bytes: n = 20 with unit 16 gives 2 units and a block of 34 bytes.
  uint64_t bytes = unit * units + 2;
  if (bytes < n + 2) return false;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[bytes]());
  if (!block) return false;
  *previous = std::move(data);
  data = std::move(block);
  capacity = bytes;
  size = n;
  return true;
}

bool CByteBuffer::Resize(uint64_t n, BYTE** dataOut) {
  if (n == 0) {
    data.reset();
    size = 0;
    capacity = 0;
    if (dataOut) *dataOut = nullptr;
    return true;
  }
  // Read before SetSize, which overwrites size.
  uint64_t oldSize = size;
  std::unique_ptr<BYTE[]> previous;
  if (!SetSize(n, &previous)) return false;
  // previous stays null when the block was reused; the content is then already in place.
  if (previous) std::memcpy(data.get(), previous.get(), std::min(oldSize, n));
  if (dataOut) *dataOut = data.get();
  return true;
}

bool CByteBuffer::Assign(uint64_t n, const void* source) {
  if (data && source == data.get()) return true;
  if (!source || n == 0) return Resize(0);
  const BYTE* from = static_cast<const BYTE*>(source);
  // A source inside the block itself is copied out first: the block may be zeroed or replaced.
  std::unique_ptr<BYTE[]> staging;
  if (data && from > data.get() && from < data.get() + capacity) {
    staging.reset(new (std::nothrow) BYTE[n]);
    if (!staging) return false;
    std::memcpy(staging.get(), from, n);
    from = staging.get();
  }
  std::unique_ptr<BYTE[]> previous;
  if (!SetSize(n, &previous)) return false;
  std::memcpy(data.get(), from, n);
  return true;
}

bool CByteBuffer::AssignNew(std::unique_ptr<CByteBuffer>& held, uint64_t n, const void* source) {
  if (!held) held = std::make_unique<CByteBuffer>();
  return held->Assign(n, source);
}

bool CByteBuffer::Copy(std::unique_ptr<CByteBuffer>& held, const CByteBuffer* from) {
  if (!from) {
    held.reset();
    return true;
  }
  if (held.get() == from) return true;
  if (!held) held = std::make_unique<CByteBuffer>();
  // Only the content is copied; held keeps its own unit. An empty from leaves held existing but
  // without a block.
  return held->Assign(from->size, from->data.get());
}

bool CByteBuffer::Alloc16(std::unique_ptr<CByteBuffer>& held) {
  if (!held) held = std::make_unique<CByteBuffer>();
  return held->Resize(16);
}

void CByteBuffer::Free(CByteBuffer* buffer) { delete buffer; }

void CByteBuffer::Delete(std::unique_ptr<CByteBuffer>& held) { held.reset(); }
