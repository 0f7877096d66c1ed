/*
 * Resolves relative paths against a root folder and opens the result, handing the file the
 * caller's own spelling as its name.
 */
#include "storage/WindowsFileSystem.h"

#include "platform/File.h"
#include "platform/Path.h"
#include "storage/PathFunctions.h"
#include "storage/WindowsFile.h"

int CWindowsFileSystem::SetRoot(const WCHAR* folder) {
  root_ = folder ? folder : u"";
  // An empty root must stay empty: MakeFullPath takes that as having no root. A root that is no
  // folder is still stored, though the answer is 0.
  if (!root_.empty() && root_.back() != u'\\') root_.push_back(u'\\');
  return root_.empty() || GetPathKind(root_.c_str()) == PathKind::Folder ? 1 : 0;
}

std::u16string CWindowsFileSystem::MakeFullPath(const WCHAR* path) const {
  std::u16string_view name = path ? path : u"";
  if (root_.empty() || IsAbsolutePath(name)) return std::u16string(name);
  return JoinPath(root_, name);
}

HRESULT CWindowsFileSystem::OpenFile(CWindowsFile* file, const WCHAR* path) {
  if (!file || !path) return E_INVALIDARG;
  std::u16string full = MakeFullPath(path);
  return file->Open(full.c_str(), path) ? S_OK : E_FAIL;
}
