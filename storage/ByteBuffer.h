// A growable byte block. Every byte from the content's end to the block's end is zero, and a
// block always has two bytes more than the content needs, so that text read into it can be
// parsed in place as a zero-terminated string. Sizes are 64-bit and checked: a size whose block
// cannot be computed or allocated is refused and the buffer keeps what it had.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

struct CByteBuffer {
  // The largest content a buffer takes; the file interface counts in 32 bits.
  static constexpr uint64_t kMaxContent = 0xFFFFFFFFu;

  std::unique_ptr<BYTE[]> data;  // the block; null when empty
  uint64_t size = 0;             // bytes of content
  uint64_t unit = 1;             // allocation unit
  uint64_t capacity = 0;         // bytes in the block; 0 when there is none

  // n = 0 frees the block. Otherwise the content becomes n bytes: the first min(old size, n)
  // bytes are kept and the rest is zero. data (optional) gets the block. False, with nothing
  // changed, when the block cannot be had.
  bool Resize(uint64_t n, BYTE** dataOut = nullptr);
  // The content becomes a copy of n bytes at source; a null source or n = 0 frees the block; a
  // source equal to the block itself changes nothing. False when the block cannot be had.
  bool Assign(uint64_t n, const void* source);

  // These work on a buffer held by the caller and create it when it is null.
  static bool AssignNew(std::unique_ptr<CByteBuffer>& held, uint64_t n, const void* source);
  // held gets the content of from; a null from frees held. Nothing happens when both are the
  // same buffer.
  static bool Copy(std::unique_ptr<CByteBuffer>& held, const CByteBuffer* from);
  // A 16-byte content, for a digest.
  static bool Alloc16(std::unique_ptr<CByteBuffer>& held);
  // Frees block and buffer.
  static void Free(CByteBuffer* buffer);
  static void Delete(std::unique_ptr<CByteBuffer>& held);

 private:
  // Sizes the block for n bytes of content. When a new block is needed, *previous receives the
  // old one so that the caller can copy from it before it goes.
  bool SetSize(uint64_t n, std::unique_ptr<BYTE[]>* previous);
};
