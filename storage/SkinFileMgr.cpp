#include "storage/SkinFileMgr.h"

#include <algorithm>
#include <climits>

#include "platform/File.h"
#include "platform/Path.h"
#include "storage/SSFileSystem.h"
#include "storage/SSFiles.h"
#include "storage/WindowsFile.h"
#include "storage/WindowsFileSystem.h"

namespace {

std::u16string_view OrEmpty(const WCHAR* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// folder + '\' + name, then one pass in which each pair of adjacent backslashes becomes one.
std::u16string JoinSkinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string joined(folder);
  joined.push_back(u'\\');
  joined.append(name);
  std::u16string out;
  out.reserve(joined.size());
  for (size_t i = 0; i < joined.size(); ++i) {
    out.push_back(joined[i]);
    if (joined[i] == u'\\' && i + 1 < joined.size() && joined[i + 1] == u'\\') ++i;
  }
  return out;
}

bool FitsHandOut(const CByteBuffer& buffer) { return buffer.size <= static_cast<uint64_t>(INT_MAX); }

}  // namespace

CSkinFileMgr::CSkinFileMgr() = default;

CSkinFileMgr::~CSkinFileMgr() {
  handedOut_.clear();
  package_.reset();
  spareTexts_.clear();
}

BOOL CSkinFileMgr::Open(int mode, const WCHAR* folder, const WCHAR* file) {
  mode_ = mode;
  BOOL opened = FALSE;
  bool packageMode = mode == SKIN_OPEN_PACKAGE || mode == SKIN_OPEN_PACKAGE_OR_FAIL || mode == SKIN_OPEN_PACKAGE_OR_FAIL2;
  if (packageMode && (mode == SKIN_OPEN_PACKAGE || file)) {
    opened = LoadSSFile(folder, file);
  } else if (packageMode) {
    opened = SetFolder(nullptr);
  } else if (mode == SKIN_OPEN_FOLDER) {
    opened = SetFolder(folder);
  }
  spareTexts_.clear();
  return opened;
}

void CSkinFileMgr::Close() {
  mode_ = 0;
  package_.reset();
  folder_.clear();
  handedOut_.clear();
  spareTexts_.clear();
}

BOOL CSkinFileMgr::LoadSSFile(const WCHAR* folder, const WCHAR* file) {
  package_.reset();
  std::u16string path = JoinSkinPath(OrEmpty(folder), OrEmpty(file));
  if (!OrEmpty(folder).empty() && !OrEmpty(file).empty() && PathExists(path.c_str())) {
    package_ = std::make_unique<CSSFileSystem>();
    package_->OpenReadOnly(path.c_str());
  }
  return package_ != nullptr;
}

BOOL CSkinFileMgr::SetFolder(const WCHAR* folder) {
  folder_ = OrEmpty(folder);
  if (!folder_.empty() && PathExists(folder_.c_str())) return TRUE;
  folder_.clear();
  return FALSE;
}

BOOL CSkinFileMgr::AllocFile(const WCHAR* folder, const WCHAR* name, void** data, int* size) {
  if (!data) return FALSE;
  *data = nullptr;
  if (package_) {
    std::unique_ptr<CByteBuffer> buffer = AllocFileFromSSFile(package_.get(), data, size, folder, name);
    if (!buffer) return FALSE;
    handedOut_.push_back(std::move(buffer));
    return TRUE;
  }
  std::u16string_view sub = OrEmpty(folder);
  // A name from the skin may not climb out of the skin folder.
  if (!folder_.empty() && (!IsConfinedPath(sub) || !IsConfinedPath(OrEmpty(name)))) return FALSE;
  std::u16string combined;
  if (folder_.empty()) {
    combined = sub;
  } else if (sub.empty()) {
    combined = folder_;
  } else {
    combined = JoinSkinPath(folder_, sub);
  }
  return AllocFileFromFolder(combined, name, data, size);
}

std::unique_ptr<CByteBuffer> CSkinFileMgr::AllocFileFromSSFile(CSSFileSystem* package, void** data, int* size,
                                                               const WCHAR* folder, const WCHAR* name) {
  *data = nullptr;
  if (OrEmpty(name).empty()) return nullptr;
  std::u16string path = JoinSkinPath(OrEmpty(folder), OrEmpty(name));
  CSSFiles file;
  if (package->OpenStream(path.c_str(), &file) != S_OK) return nullptr;
  auto buffer = std::make_unique<CByteBuffer>();
  if (file.ReadAll(buffer.get()) != S_OK || !FitsHandOut(*buffer)) return nullptr;
  *data = buffer->data.get();
  if (size) *size = static_cast<int>(buffer->size);
  return buffer;
}

BOOL CSkinFileMgr::AllocFileFromFolder(const std::u16string& folder, const WCHAR* name, void** data, int* size) {
  *data = nullptr;
  std::u16string path = JoinSkinPath(folder, OrEmpty(name));
  if (folder.empty() || OrEmpty(name).empty() || !PathExists(path.c_str())) return FALSE;
  // In a skin folder the file must also resolve (links followed) inside the skin folder.
  if (!folder_.empty() && !IsPathInside(path.c_str(), folder_.c_str())) return FALSE;
  CWindowsFileSystem root;
  root.SetRoot(folder.c_str());
  CWindowsFile file;
  if (root.OpenFile(&file, name) != S_OK) return FALSE;
  auto buffer = std::make_unique<CByteBuffer>();
  if (file.ReadAll(buffer.get()) != S_OK || !FitsHandOut(*buffer)) return FALSE;
  *data = buffer->data.get();
  if (size) *size = static_cast<int>(buffer->size);
  handedOut_.push_back(std::move(buffer));
  return *data != nullptr;
}

void CSkinFileMgr::FreeFile(void** data) {
  if (!data || !*data) return;
  auto it = std::find_if(handedOut_.begin(), handedOut_.end(),
                         [&](const auto& buffer) { return buffer->data.get() == *data; });
  if (it == handedOut_.end()) return;
  handedOut_.erase(it);
  *data = nullptr;
}
