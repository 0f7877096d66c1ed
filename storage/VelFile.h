// The storage layer's file interface: 19 operations, each answering an HRESULT (S_OK,
// E_INVALIDARG, E_FAIL, and E_NOTIMPL for a package stream that is bound to nothing).
// Implemented by CWindowsFile (a plain file) and CSSFiles (a stream inside a skin package).
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

struct CByteBuffer;

// Where to read to or what to write, and how many bytes.
struct FileDataBlock {
  void* data = nullptr;
  uint32_t size = 0;
};

// Seek origins.
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;

class IVelFile {
 public:
  virtual HRESULT GetPosition64(uint64_t* position) = 0;
  // Copy the name (as it was asked for) or the full path with a terminating zero into text,
  // which holds capacity units. E_FAIL for a null text or one too small (then empty).
  virtual HRESULT GetFileName(WCHAR* text, uint32_t capacity) = 0;
  virtual HRESULT GetFilePath(WCHAR* text, uint32_t capacity) = 0;
  virtual HRESULT IsEOF(BOOL* atEnd) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT SeekToEnd(uint32_t* newPosition) = 0;
  virtual HRESULT SeekToBegin() = 0;
  virtual HRESULT Seek(int32_t distance, uint32_t origin, uint32_t* newPosition) = 0;
  virtual HRESULT SetLength(uint32_t length) = 0;
  virtual HRESULT GetLength(uint32_t* length) = 0;
  virtual HRESULT ReadToBuffer(uint32_t count, CByteBuffer* buffer) = 0;
  virtual HRESULT ReadAll(CByteBuffer* buffer) = 0;
  virtual HRESULT Read(const FileDataBlock* block, uint32_t* bytesRead) = 0;
  virtual HRESULT Write(const FileDataBlock* block) = 0;
  virtual HRESULT SeekToEnd64(uint64_t* newPosition) = 0;
  virtual HRESULT Seek64(int64_t distance, uint32_t origin, uint64_t* newPosition) = 0;
  virtual HRESULT SetLength64(int64_t length) = 0;
  virtual HRESULT GetLength64(uint64_t* length) = 0;
  virtual HRESULT IsDirty(BOOL* dirty) = 0;

 protected:
  // Objects are destroyed through their concrete class.
  ~IVelFile() = default;
};

// The body of ReadAll shared by every implementation: the whole rest of the file from the
// current position, sized by GetLength. E_INVALIDARG for a null buffer, E_FAIL when the length
// is unknown, else what ReadToBuffer gives.
HRESULT ReadAllByLength(IVelFile* file, CByteBuffer* buffer);

// Copies text (with its terminating zero) into a caller's buffer of capacity units; the
// GetFileName/GetFilePath rule above.
HRESULT CopyTextOut(const std::u16string& text, WCHAR* out, uint32_t capacity);
