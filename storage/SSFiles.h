// The file interface over one stream of an open skin package. Built and destroyed as a local
// object; destruction closes the stream binding.
#pragma once

#include <string>

#include "storage/VelFile.h"

class CSSFileSystem;
struct SSStreamNode;

class CSSFiles : public IVelFile {
 public:
  CSSFiles() = default;
  ~CSSFiles();
  CSSFiles(const CSSFiles&) = delete;
  CSSFiles& operator=(const CSSFiles&) = delete;

  // Binds to node (closing an earlier binding first) and counts one binding on it.
  HRESULT Bind(SSStreamNode* node, const WCHAR* path, const WCHAR* name, CSSFileSystem* manager);
  bool IsBound() const;

  HRESULT GetPosition64(uint64_t* position) override;
  HRESULT GetFileName(WCHAR* text, uint32_t capacity) override;
  HRESULT GetFilePath(WCHAR* text, uint32_t capacity) override;
  HRESULT IsEOF(BOOL* atEnd) override;
  HRESULT Close() override;
  HRESULT SeekToEnd(uint32_t* newPosition) override;
  HRESULT SeekToBegin() override;
  HRESULT Seek(int32_t distance, uint32_t origin, uint32_t* newPosition) override;
  HRESULT SetLength(uint32_t length) override;
  HRESULT GetLength(uint32_t* length) override;
  HRESULT ReadToBuffer(uint32_t count, CByteBuffer* buffer) override;
  HRESULT ReadAll(CByteBuffer* buffer) override;
  HRESULT Read(const FileDataBlock* block, uint32_t* bytesRead) override;
  HRESULT Write(const FileDataBlock* block) override;
  HRESULT SeekToEnd64(uint64_t* newPosition) override;
  HRESULT Seek64(int64_t distance, uint32_t origin, uint64_t* newPosition) override;
  HRESULT SetLength64(int64_t length) override;
  HRESULT GetLength64(uint64_t* length) override;
  HRESULT IsDirty(BOOL* dirty) override;

 private:
  CSSFileSystem* manager_ = nullptr;
  SSStreamNode* node_ = nullptr;
  std::u16string path_;
  std::u16string name_;
};
