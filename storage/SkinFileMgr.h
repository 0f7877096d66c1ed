// The one door through which the engine reads a skin's files: a skin package or an unpacked
// skin folder. A file is handed out whole as a pointer into a block the manager owns, followed
// by at least two zero bytes; it stays valid until FreeFile or Close. An empty file inside a
// package comes back as a null pointer with size 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "storage/ByteBuffer.h"

class CSSFileSystem;

// The mode of a skin open.
enum SkinFileOpenMode : int {
  SKIN_OPEN_PACKAGE_OR_FAIL = 0,  // a package when a file name is given, else a failure
  SKIN_OPEN_PACKAGE = 1,          // a package: folder + file name
  SKIN_OPEN_FOLDER = 2,           // an unpacked skin folder: the folder alone
  SKIN_OPEN_PACKAGE_OR_FAIL2 = 3, // as 0
};

class CSkinFileMgr {
 public:
  // A file handed out is read whole: a longer one is refused by its length before it is read.
  // No file of a usable skin comes near (documents are refused above 1 MB, pictures above
  // 8,388,608 pixels, 32 MB even as an uncompressed 32-bit bitmap).
  static constexpr uint32_t kMaxFileBytes = 64u << 20;

  CSkinFileMgr();
  virtual ~CSkinFileMgr();
  CSkinFileMgr(const CSkinFileMgr&) = delete;
  CSkinFileMgr& operator=(const CSkinFileMgr&) = delete;

  // Opens a skin (mode is a SkinFileOpenMode; any other value fails but is still stored).
  // Buffers handed out earlier stay valid.
  BOOL Open(int mode, const WCHAR* folder, const WCHAR* file);
  // Closes the skin and frees every buffer handed out.
  void Close();
  // Reads the file name from the skin's sub-folder folder (null or empty: the top level). data
  // is null first; on success it points to the content and size (optional) holds its length.
  // A manager that is not open reads plain files: folder joined with name.
  BOOL AllocFile(const WCHAR* folder, const WCHAR* name, void** data, int* size = nullptr);
  // Gives back a buffer handed out by AllocFile and nulls the caller's pointer; a pointer no
  // buffer holds changes nothing.
  void FreeFile(void** data);

  int GetMode() const { return mode_; }
  bool HasPackage() const { return package_ != nullptr; }
  const std::u16string& GetFolder() const { return folder_; }
  size_t HandedOutCount() const { return handedOut_.size(); }

 private:
  BOOL LoadSSFile(const WCHAR* folder, const WCHAR* file);
  BOOL SetFolder(const WCHAR* folder);
  std::unique_ptr<CByteBuffer> AllocFileFromSSFile(CSSFileSystem* package, void** data, int* size,
                                                   const WCHAR* folder, const WCHAR* name);
  BOOL AllocFileFromFolder(const std::u16string& folder, const WCHAR* name, void** data, int* size);

  int mode_ = 0;
  std::unique_ptr<CSSFileSystem> package_;
  std::u16string folder_;
  std::vector<std::unique_ptr<CByteBuffer>> handedOut_;
  std::vector<std::u16string> spareTexts_;
};
