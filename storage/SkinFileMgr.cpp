#include "storage/SkinFileMgr.h"

#include <algorithm>
#include <climits>

#include "platform/File.h"
#include "platform/Path.h"
#include "storage/SSFileSystem.h"
#include "storage/SSFiles.h"
#include "storage/WindowsFile.h"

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

// The whole file, read as ReadAll reads it, for handing out: a file longer than any skin file
// needs is refused by its length before anything is read.
std::unique_ptr<CByteBuffer> ReadForHandOut(IVelFile& file) {
  static_assert(CSkinFileMgr::kMaxFileBytes <= static_cast<uint32_t>(INT_MAX), "sizes are handed out as int");
  uint32_t length = 0;
  if (file.GetLength(&length) != S_OK || length > CSkinFileMgr::kMaxFileBytes) return nullptr;
  auto buffer = std::make_unique<CByteBuffer>();
  if (file.ReadToBuffer(length, buffer.get()) != S_OK) return nullptr;
  return buffer;
}

// In folder mode a split path may name the skin folder as a whole: a folder name with a dot
// ("blue.v2") looks like a package file to the split.
std::u16string FolderModePath(const WCHAR* folder, const WCHAR* file) {
  std::u16string_view given = OrEmpty(folder);
  std::u16string_view name = OrEmpty(file);
  if (given.empty() || name.empty() || given == name) return std::u16string(given);
  std::u16string whole = JoinSkinPath(given, name);
  return GetPathKind(whole.c_str()) == PathKind::Folder ? whole : std::u16string(given);
}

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
    opened = SetFolder(FolderModePath(folder, file).c_str());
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
  // A skin's names are joined below the skin folder (a leading separator means the skin's
  // root); whether the file really lies inside is decided when it is opened.
  std::u16string_view sub = OrEmpty(folder);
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
  std::unique_ptr<CByteBuffer> buffer = ReadForHandOut(file);
  if (!buffer) return nullptr;
  *data = buffer->data.get();
  if (size) *size = static_cast<int>(buffer->size);
  return buffer;
}

BOOL CSkinFileMgr::AllocFileFromFolder(const std::u16string& folder, const WCHAR* name, void** data, int* size) {
  *data = nullptr;
  std::u16string path = JoinSkinPath(folder, OrEmpty(name));
  if (folder.empty() || OrEmpty(name).empty() || !PathExists(path.c_str())) return FALSE;
  // The file opened is exactly the one at path. In a skin folder it must also resolve (links
  // and ".." followed) inside the skin folder, and what is opened is what was checked.
  CWindowsFile file;
  if (!file.Open(path.c_str(), name, folder_.empty() ? nullptr : folder_.c_str())) return FALSE;
  std::unique_ptr<CByteBuffer> buffer = ReadForHandOut(file);
  if (!buffer) return FALSE;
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
