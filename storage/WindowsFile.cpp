/*
 * Puts the 32-bit and 64-bit file operations on one platform file. Open settles the paths first
 * and then opens the file; the reads, writes and seeks after it share that file's single position.
 * The 32-bit calls narrow 64-bit results and fail where a value needs more than 32 bits. SetLength
 * goes through SetLength64, and ReadAll comes back through GetLength and ReadToBuffer.
 */
#include "storage/WindowsFile.h"

#include "platform/WinString.h"
#include "storage/ByteBuffer.h"

namespace {

constexpr size_t kMaxPath = 260;
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// The cast relies on FileOrigin numbering its values 0, 1 and 2 like the FILE_ constants; the
// range check keeps other numbers out of the enum.
bool ToOrigin(uint32_t origin, FileOrigin* out) {
  if (origin > FILE_END) return false;
  *out = static_cast<FileOrigin>(origin);
  return true;
}

}  // namespace

BOOL CWindowsFile::Open(const WCHAR* path, const WCHAR* requestedPath, const WCHAR* confinedTo) {
  // The previous file and its full path are dropped before any check, so a refused path does not
  // leave the old file open.
  file_.Close();
  fullPath_.clear();
  if (!path || WcsLen(path) >= kMaxPath) return FALSE;
  std::u16string full;
  // The length is checked again here because a short relative path can grow past the limit once
  // expanded; 259 units is the longest accepted.
  if (!GetFullPath(path, &full) || full.empty() || full.size() >= kMaxPath) return FALSE;
  fullPath_ = std::move(full);
  requestedPath_ = requestedPath ? requestedPath : u"";
  const bool opened = confinedTo ? file_.OpenInside(path, confinedTo) : file_.Open(path, FileAccess::Read);
  return opened ? TRUE : FALSE;
}

HRESULT CWindowsFile::GetPosition64(uint64_t* position) {
  if (!position) return E_INVALIDARG;
  uint64_t at = 0;
  if (!file_.GetPosition(&at)) return E_FAIL;
  *position = at;
  return S_OK;
}

HRESULT CWindowsFile::GetFileName(WCHAR* text, uint32_t capacity) {
  return CopyTextOut(requestedPath_, text, capacity);
}

HRESULT CWindowsFile::GetFilePath(WCHAR* text, uint32_t capacity) { return CopyTextOut(fullPath_, text, capacity); }

// The upper half of the position is compared as well; otherwise position 4 GiB + 5 would pass for
// the end of a 5-byte file.
HRESULT CWindowsFile::IsEOF(BOOL* atEnd) {
  if (!atEnd) return E_INVALIDARG;
  uint64_t position = 0;
  uint32_t length = 0;
  GetPosition64(&position);
  GetLength(&length);
  *atEnd = (position >> 32) == 0 && static_cast<uint32_t>(position) == length;
  return S_OK;
}

HRESULT CWindowsFile::Close() {
  file_.Close();
  fullPath_.clear();
  return S_OK;
}

HRESULT CWindowsFile::SeekToEnd(uint32_t* newPosition) {
  Seek(0, FILE_END, newPosition);
  return S_OK;
}

HRESULT CWindowsFile::SeekToBegin() {
  Seek(0, FILE_BEGIN, nullptr);
  return S_OK;
}

HRESULT CWindowsFile::Seek(int32_t distance, uint32_t origin, uint32_t* newPosition) {
  // A 32-bit move cannot reach a position of 4 GiB or more: it fails and leaves the position.
  FileOrigin from;
  uint64_t before = 0;
  uint64_t after = 0;
  bool moved = ToOrigin(origin, &from) && file_.GetPosition(&before) && file_.Seek(distance, from, &after);
  // The size of a move is known only after making it, so a move too far is undone: from 4 GiB - 1,
  // a distance of 1 lands on 4 GiB, and the file goes back to the position saved in before.
  if (moved && after >= k4GiB) {
    file_.Seek(static_cast<int64_t>(before), FileOrigin::Begin, nullptr);
    moved = false;
  }
  if (!moved) {
    if (newPosition) *newPosition = 0;
    return E_FAIL;
  }
  if (newPosition) *newPosition = static_cast<uint32_t>(after);
  return S_OK;
}

// Widening keeps the value positive: 0xFFFFFFFF stays 4294967295 as an int64_t.
HRESULT CWindowsFile::SetLength(uint32_t length) { return SetLength64(length); }

HRESULT CWindowsFile::GetLength(uint32_t* length) {
  if (!length) return E_INVALIDARG;
  uint64_t size = 0;
  if (!file_.GetSize(&size)) {
    *length = 0;
    return E_FAIL;
  }
  // Both failures set length, but differently: 0 when the size cannot be had, the largest 32-bit
  // value when it does not fit.
  if (size >= k4GiB) {
    *length = 0xFFFFFFFFu;
    return E_FAIL;
  }
  *length = static_cast<uint32_t>(size);
  return S_OK;
}

HRESULT CWindowsFile::ReadToBuffer(uint32_t count, CByteBuffer* buffer) {
  // A count of 0 is refused, so ReadAll on an empty file answers E_INVALIDARG.
  if (!file_.IsOpen() || !buffer || count == 0) return E_INVALIDARG;
  BYTE* block = nullptr;
  if (!buffer->Resize(count, &block)) return E_FAIL;
  size_t done = 0;
  if (!file_.Read(block, count, &done)) return E_FAIL;
  // Cuts the buffer to the bytes that arrived. ReadAll asks for the full length wherever the
  // position is: at position 40 of a 100-byte file, 100 bytes are reserved and 60 kept.
  buffer->Resize(done);
  return S_OK;
}

HRESULT CWindowsFile::ReadAll(CByteBuffer* buffer) { return ReadAllByLength(this, buffer); }

HRESULT CWindowsFile::Read(const FileDataBlock* block, uint32_t* bytesRead) {
  if (!block) return E_INVALIDARG;
  // Cleared before the remaining checks, so a failed read reports 0 bytes. A null data pointer
  // passes only with size 0.
  if (bytesRead) *bytesRead = 0;
  if (!file_.IsOpen() || (!block->data && block->size)) return E_INVALIDARG;
  size_t done = 0;
  if (!file_.Read(block->data, block->size, &done)) return E_FAIL;
  if (bytesRead) *bytesRead = static_cast<uint32_t>(done);
  return S_OK;
}

HRESULT CWindowsFile::Write(const FileDataBlock* block) {
  if (!file_.IsOpen() || !block || (!block->data && block->size)) return E_INVALIDARG;
  return file_.Write(block->data, block->size) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SeekToEnd64(uint64_t* newPosition) {
  uint64_t position = 0;
  HRESULT hr = Seek64(0, FILE_END, &position);
  if (newPosition) *newPosition = position;
  return hr;
}

HRESULT CWindowsFile::Seek64(int64_t distance, uint32_t origin, uint64_t* newPosition) {
  FileOrigin from;
  uint64_t after = 0;
  if (!ToOrigin(origin, &from) || !file_.Seek(distance, from, &after)) {
    if (newPosition) *newPosition = 0;
    return E_FAIL;
  }
  if (newPosition) *newPosition = after;
  return S_OK;
}

// The length is set by seeking to it and cutting there, so success leaves the position at the new
// end.
HRESULT CWindowsFile::SetLength64(int64_t length) {
  if (FAILED(Seek64(length, FILE_BEGIN, nullptr))) return E_FAIL;
  return file_.TruncateAtPosition() ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::GetLength64(uint64_t* length) {
  if (!length) return E_INVALIDARG;
  return file_.GetSize(length) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::IsDirty(BOOL* dirty) {
  if (!dirty) return E_INVALIDARG;
  *dirty = 0;
  return S_OK;
}
