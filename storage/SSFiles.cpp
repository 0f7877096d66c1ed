/*
 * Implements the file interface by passing each call to the stream of a shared SSStreamNode. Bind
 * and Close count the users of that node, and the last Close hands the stream back to the
 * CSSFileSystem. The read position belongs to the stream, so files bound to the same node move it
 * for each other. The 32-bit calls stop at 0xFFFFFFFF, while those ending in 64 use the full
 * range. Changes set the node's dirty flag, which the manager reads when it closes the stream.
 */
#include "storage/SSFiles.h"

#include "platform/CompoundFile.h"
#include "storage/ByteBuffer.h"
#include "storage/PackageFormat.h"
#include "storage/SSFileSystem.h"

namespace {
// The first size that no longer fits in 32 bits: 4,294,967,296.
constexpr uint64_t k4GiB = uint64_t{1} << 32;
}

CSSFiles::~CSSFiles() { Close(); }

bool CSSFiles::IsBound() const { return node_ && node_->stream; }

// The arguments are checked before the old binding is closed, so a refused call leaves the file as
// it was. The stream position is not touched; OpenStream rewinds a reused stream itself.
HRESULT CSSFiles::Bind(SSStreamNode* node, const WCHAR* path, const WCHAR* name, CSSFileSystem* manager) {
  if (!node || !path || !name || !manager) return E_INVALIDARG;
  if (IsBound()) Close();
  path_ = path;
  name_ = name;
  manager_ = manager;
  node_ = node;
  ++node_->refs;
  return S_OK;
}

HRESULT CSSFiles::GetPosition64(uint64_t* position) {
  if (!position) return E_INVALIDARG;
  if (!IsBound()) return E_NOTIMPL;
  ULONGLONG at = 0;
  if (FAILED(node_->stream->Seek(0, STREAM_SEEK_CUR, &at))) return E_FAIL;
  *position = at;
  return S_OK;
}

// Close does not clear the name or the path, so both can still be asked for afterwards.
HRESULT CSSFiles::GetFileName(WCHAR* text, uint32_t capacity) { return CopyTextOut(name_, text, capacity); }

HRESULT CSSFiles::GetFilePath(WCHAR* text, uint32_t capacity) { return CopyTextOut(path_, text, capacity); }

// Compares position and length for equality, so a position beyond the end is not reported as the
// end. A stream of 4 GiB or more makes GetLength fail, and this call with it.
HRESULT CSSFiles::IsEOF(BOOL* atEnd) {
  if (!atEnd) return E_INVALIDARG;
  uint64_t position = 0;
  uint32_t length = 0;
  if (FAILED(GetPosition64(&position)) || FAILED(GetLength(&length))) return E_FAIL;
  *atEnd = (position >> 32) == 0 && static_cast<uint32_t>(position) == length;
  return S_OK;
}

// Unbinds before anything is released, so a second Close returns E_FAIL and takes no further
// count. ReleaseIdleRoot must follow CloseStream, because it acts only once the lists are empty.
HRESULT CSSFiles::Close() {
  if (!IsBound() || !manager_) return E_FAIL;
  SSStreamNode* node = node_;
  node_ = nullptr;
  if (--node->refs == 0) {
    manager_->CloseStream(node->stream);  // frees the node
    manager_->ReleaseIdleRoot();
  }
  return S_OK;
}

HRESULT CSSFiles::SeekToEnd(uint32_t* newPosition) {
  if (!IsBound()) return E_FAIL;
  IStream* stream = node_->stream;
  uint64_t size = GetStreamSize(stream);
  // This value stands when the end cannot be expressed in 32 bits: a 5 GiB stream is placed at
  // 0xFFFFFFFF and reports that position.
  uint32_t position = 0xFFFFFFFFu;
  if (size >= k4GiB) {
    stream->Seek(0xFFFFFFFFu, STREAM_SEEK_SET, nullptr);
  } else {
    position = static_cast<uint32_t>(StreamSeekToEnd(stream));
  }
  if (newPosition) *newPosition = position;
  return S_OK;
}

HRESULT CSSFiles::SeekToBegin() {
  if (!IsBound()) return E_FAIL;
  node_->stream->Seek(0, STREAM_SEEK_SET, nullptr);
  return S_OK;
}

HRESULT CSSFiles::Seek(int32_t distance, uint32_t origin, uint32_t* newPosition) {
  if (!IsBound()) return E_FAIL;
  ULONGLONG position = 0;
  if (FAILED(node_->stream->Seek(distance, origin, &position))) {
    if (newPosition) *newPosition = 0;
    return E_FAIL;
  }
  // A move past the 32-bit range is pulled back. From 0xFFFFFFFF, a distance of 10 lands on
  // 0x100000009, and the second seek returns to 0xFFFFFFFF.
  if (position >= k4GiB && FAILED(node_->stream->Seek(0xFFFFFFFFu, STREAM_SEEK_SET, &position))) return E_FAIL;
  if (newPosition) *newPosition = static_cast<uint32_t>(position);
  return S_OK;
}

HRESULT CSSFiles::SetLength(uint32_t length) {
  if (!IsBound()) return E_FAIL;
  if (FAILED(node_->stream->SetSize(length))) return E_FAIL;
  node_->dirty = 1;
  return S_OK;
}

// At 4 GiB or more it stores 0xFFFFFFFF and still fails, so callers must check the result and not
// just the number.
HRESULT CSSFiles::GetLength(uint32_t* length) {
  if (!length) return E_INVALIDARG;
  if (!IsBound()) return E_FAIL;
  uint64_t size = GetStreamSize(node_->stream);
  if (size >= k4GiB) {
    *length = 0xFFFFFFFFu;
    return E_FAIL;
  }
  *length = static_cast<uint32_t>(size);
  return S_OK;
}

// Reads from the current position. The buffer is sized for the full request and then cut to what
// arrived: asking for 100 bytes with 40 left gives a buffer of 40 and S_OK.
HRESULT CSSFiles::ReadToBuffer(uint32_t count, CByteBuffer* buffer) {
  if (!buffer) return E_INVALIDARG;
  if (!IsBound()) return E_FAIL;
  BYTE* block = nullptr;
  if (!buffer->Resize(count, &block)) return E_FAIL;
  ULONG done = 0;
  if (FAILED(node_->stream->Read(block, count, &done))) return E_FAIL;
  buffer->Resize(done);
  return S_OK;
}

HRESULT CSSFiles::ReadAll(CByteBuffer* buffer) { return ReadAllByLength(this, buffer); }

HRESULT CSSFiles::Read(const FileDataBlock* block, uint32_t* bytesRead) {
  if (!block) return E_INVALIDARG;
  // Cleared before the binding check, so that the count is 0 on the later failures too.
  if (bytesRead) *bytesRead = 0;
  if (!IsBound()) return E_FAIL;
  ULONG done = 0;
  if (FAILED(node_->stream->Read(block->data, block->size, &done))) return E_FAIL;
  if (bytesRead) *bytesRead = done;
  return S_OK;
}

HRESULT CSSFiles::Write(const FileDataBlock* block) {
  if (!block) return E_INVALIDARG;
  if (!IsBound()) return E_NOTIMPL;
  if (block->size == 0) return E_FAIL;
  ULONG written = 0;
  if (FAILED(node_->stream->Write(block->data, block->size, &written))) return E_FAIL;
  // Set before the short-write test, because a partial write has changed the stream as well: 60 of
  // 100 bytes returns E_FAIL but leaves the node dirty.
  node_->dirty = 1;
  return written < block->size ? E_FAIL : S_OK;
}

HRESULT CSSFiles::SeekToEnd64(uint64_t* newPosition) {
  if (!IsBound()) return E_NOTIMPL;
  uint64_t position = StreamSeekToEnd(node_->stream);
  if (newPosition) *newPosition = position;
  return S_OK;
}

HRESULT CSSFiles::Seek64(int64_t distance, uint32_t origin, uint64_t* newPosition) {
  if (!IsBound()) return E_NOTIMPL;
  ULONGLONG position = 0;
  if (FAILED(node_->stream->Seek(distance, origin, &position))) {
    if (newPosition) *newPosition = 0;
    return E_FAIL;
  }
  if (newPosition) *newPosition = position;
  return S_OK;
}

HRESULT CSSFiles::SetLength64(int64_t length) {
  if (!IsBound()) return E_NOTIMPL;
  if (FAILED(node_->stream->SetSize(static_cast<ULONGLONG>(length)))) return E_FAIL;
  node_->dirty = 1;
  return S_OK;
}

HRESULT CSSFiles::GetLength64(uint64_t* length) {
  if (!length) return E_INVALIDARG;
  if (!IsBound()) return E_NOTIMPL;
  *length = GetStreamSize(node_->stream);
  return S_OK;
}

// Answers 1 only while this file is the sole binding; with two files bound to a changed stream,
// both get 0. An unbound file gives 0 and S_OK.
HRESULT CSSFiles::IsDirty(BOOL* dirty) {
  if (!dirty) return E_INVALIDARG;
  *dirty = IsBound() && node_->dirty && node_->refs == 1;
  return S_OK;
}
