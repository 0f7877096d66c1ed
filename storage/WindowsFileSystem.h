// A root folder against which plain files are opened by relative path; an absolute path (one
// that begins with a separator) is taken as it is.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CWindowsFile;

class CWindowsFileSystem {
 public:
  CWindowsFileSystem() = default;
  virtual ~CWindowsFileSystem() = default;

  // root := folder with one '\' appended when missing; 1 when the root is empty or an existing
  // folder. Files are only ever read through it, so nothing is created.
  int SetRoot(const WCHAR* folder);
  // path itself when the root is empty or path is absolute; else root joined with path.
  std::u16string MakeFullPath(const WCHAR* path) const;
  // Opens path (resolved by MakeFullPath) in file for reading. E_INVALIDARG for a null
  // argument, E_FAIL when it does not open.
  HRESULT OpenFile(CWindowsFile* file, const WCHAR* path);

  const std::u16string& GetRoot() const { return root_; }

 private:
  std::u16string root_;
};
