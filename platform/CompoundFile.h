// A read-only reader of compound files (structured storage: storages hold storages and
// streams), over a block of bytes in memory. Version 3 (512-byte sectors) and version 4
// (4096-byte sectors) files are read, with their FAT, DIFAT, mini FAT and mini stream.
// Objects are reference counted (Release deletes at 0) and share the bytes. Element names are
// compared as the format compares them: without regard to letter case (platform/Path.h).
//
// Hostile files are expected: every sector number is range-checked, every chain walk is bounded
// by its table and a loop is an error, a directory whose trees revisit an entry does not open,
// and a stream declaring more bytes than the file (or mini stream) holds does not open.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

// Open modes (only reading is possible here; sub-elements must be opened share-exclusive).
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGC_DEFAULT = 0;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);

class IStream {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Reads up to count bytes from the position (fewer at the end, none past it; S_OK either way).
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* bytesRead) = 0;
  // Writing calls fail: STG_E_ACCESSDENIED.
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* bytesWritten) = 0;
  // Moves the position (beyond the end is allowed; before the start is
  // STG_E_INVALIDFUNCTION). newPosition is optional.
  virtual HRESULT Seek(LONGLONG distance, DWORD origin, ULONGLONG* newPosition) = 0;
  virtual HRESULT SetSize(ULONGLONG size) = 0;

 protected:
  virtual ~IStream() = default;
};

class IStorage {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The child storage or stream of that name. STG_E_FILENOTFOUND when there is none (or it is
  // of the other kind), STG_E_ACCESSDENIED for a mode that writes, STG_E_INVALIDFLAG without
  // STGM_SHARE_EXCLUSIVE, STG_E_INVALIDNAME for a name of 32 units or more,
  // STG_E_DOCFILECORRUPT for a stream whose sectors do not hold it.
  virtual HRESULT OpenStorage(const WCHAR* name, DWORD mode, IStorage** storage) = 0;
  virtual HRESULT OpenStream(const WCHAR* name, DWORD mode, IStream** stream) = 0;
  // Writing calls fail: STG_E_ACCESSDENIED.
  virtual HRESULT CreateStorage(const WCHAR* name, DWORD mode, IStorage** storage) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;

 protected:
  virtual ~IStorage() = default;
};

// Opens the root storage of the compound file held in data (size bytes), which the storage
// objects then own together. STG_E_INVALIDHEADER / STG_E_DOCFILECORRUPT when the bytes are no
// sound compound file, STG_E_ACCESSDENIED for a mode that writes.
HRESULT StgOpenStorageOnMemory(std::unique_ptr<BYTE[]> data, uint64_t size, DWORD mode, IStorage** root);
