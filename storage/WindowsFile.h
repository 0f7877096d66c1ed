// A plain file of the host's file system behind the file interface. Opened for reading only;
// the paths it was opened with stay known until the next Open.
#pragma once

#include <string>

#include "platform/File.h"
#include "storage/VelFile.h"

class CWindowsFile : public IVelFile {
 public:
  CWindowsFile() = default;
  virtual ~CWindowsFile() = default;
  CWindowsFile(const CWindowsFile&) = delete;
  CWindowsFile& operator=(const CWindowsFile&) = delete;

  // Opens path (below 260 units, also in its full form) for reading; requestedPath is kept as
  // the name. Fails for a folder, a missing file or anything that is not a regular file. With
  // confinedTo, the file must lie inside that folder with links and ".." resolved, and the file
  // opened is the one checked (platform/File.h).
  BOOL Open(const WCHAR* path, const WCHAR* requestedPath, const WCHAR* confinedTo = nullptr);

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
  PlatformFile file_;
  std::u16string fullPath_;
  std::u16string requestedPath_;
};
