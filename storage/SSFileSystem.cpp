/*
 * Opens one skin package and hands out its files as streams bound to CSSFiles objects. A request
 * runs from OpenStream through OpenRoot, which loads the package if needed, and OpenStorageChain,
 * which opens each folder level, to a stream node that files asking for the same path share. Both
 * lists compare paths through ComparePath, so differences in case or slashes lead to the same
 * node. Each open stream node keeps one count on every level of its folder chain, and CloseStream
 * gives those counts back when the last binding goes.
 */
#include "storage/SSFileSystem.h"

#include <algorithm>

#include "platform/CompoundFile.h"
#include "platform/File.h"
#include "storage/PackageFormat.h"
#include "storage/PathFunctions.h"
#include "storage/SSFiles.h"

namespace {
constexpr int kMaxChainLevels = 999;
}

// A writable root is committed before its release, and the nodes still listed then give up the one
// reference each of them owns.
CSSFileSystem::~CSSFileSystem() {
  if (root_) {
    if (!readOnly_) root_->Commit(STGC_DEFAULT);
    root_->Release();
    root_ = nullptr;
  }
  for (auto& node : streams_) {
    if (node->stream) node->stream->Release();
  }
  for (auto& node : storages_) {
    if (node->storage) node->storage->Release();
  }
}

// Both flags must be set before OpenRoot, which refuses to load unless the package is read-only
// and transient. The result is not passed on: a failure shows only as a null root, and OpenStream
// tries again.
void CSSFileSystem::OpenReadOnly(const WCHAR* path) {
  readOnly_ = 1;
  transient_ = 1;
  packagePath_ = path ? path : u"";
  if (!packagePath_.empty() && packagePath_.back() == u'\\') packagePath_.pop_back();
  OpenRoot(TRUE);
}

// Does nothing when the root is already open, so every request may call it. With checkExists 0 the
// kind of path is not looked at, and a missing package fails in the read instead.
BOOL CSSFileSystem::OpenRoot(BOOL checkExists) {
  if (root_) return TRUE;
  if (checkExists) {
    PathKind kind = GetPathKind(packagePath_.c_str());
    if (kind == PathKind::Missing || kind == PathKind::Folder) return FALSE;
  }
  // Packages are only ever read here (the writable road has no compound-file writer to use),
  // and a read creates nothing: no folder chain is made for the package.
  if (!readOnly_ || !transient_) return FALSE;
  std::unique_ptr<BYTE[]> bytes;
  uint64_t size = 0;
  if (!ReadPackageToHGlobal(packagePath_.c_str(), &bytes, &size)) return FALSE;
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorageOnMemory(std::move(bytes), size, STGM_READ | STGM_SHARE_DENY_WRITE, &root))) return FALSE;
  root_ = root;
  return TRUE;
}

// For "img\btn.png" the name is "btn.png" and the folder "img". The chain is counted before the
// stream is looked up, so each branch that does not add a new stream node must release it again.
HRESULT CSSFileSystem::OpenStream(const WCHAR* path, CSSFiles* file) {
  if (!path || !file) return E_INVALIDARG;
  HRESULT hr = E_FAIL;
  std::u16string text(path);
  std::u16string name = GetFileNamePart(text);
  IStorage* storage = nullptr;
  if (!OpenRoot(FALSE)) {
    hr = E_INVALIDARG;
  } else if ((storage = OpenStorageChain(GetParentFolder(text), TRUE)) == nullptr) {
    hr = E_FAIL;
  } else if (name.empty()) {
    ReleaseStorageChain(storage);
  } else {
    // This first search wants the identical spelling; a path that differs only in case is caught
    // later by AddStreamNode.
    auto reused = std::find_if(streams_.begin(), streams_.end(),
                               [&](const auto& node) { return node->path == text && node->opened; });
    if (reused != streams_.end()) {
      // The node already holds its own chain.
      ReleaseStorageChain(storage);
      file->Bind(reused->get(), path, name.c_str(), this);
      // The shared stream stands wherever its other users left it, so it is rewound for the new
      // opener.
      file->Seek(0, 0, nullptr);
      hr = S_OK;
    } else {
      IStream* stream = nullptr;
      if (FAILED(storage->OpenStream(MakeStorageElementName(name).c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &stream))) {
        ReleaseStorageChain(storage);
      } else {
        // The count starts at 0 because Bind adds the first one. The chain counted above now
        // belongs to this node until CloseStream.
        SSStreamNode given{text, stream, 1, 0, 0};
        SSStreamNode* node = AddStreamNode(&given);
        if (node->stream != stream) {
          // The same file under a path that differs in case: keep the stream already open.
          stream->Release();
          ReleaseStorageChain(storage);
        }
        file->Bind(node, path, name.c_str(), this);
        if (node->stream != stream) file->Seek(0, 0, nullptr);
        hr = S_OK;
      }
    }
  }
  ReleaseIdleRoot();
  return hr;
}

// Walks the path one level at a time. The added trailing separator lets the loop treat the last
// level like the others: "a\b" becomes "a\b\", giving prefix "a" with element "a", then prefix
// "a\b" with element "b".
IStorage* CSSFileSystem::OpenStorageChain(const std::u16string& folder, BOOL create) {
  if (folder.empty()) return root_;
  if (!root_) return nullptr;
  std::u16string text(folder);
  NormalizeSlashes(&text);
  if (text.back() != u'\\') text.push_back(u'\\');
  DWORD mode = STGM_SHARE_EXCLUSIVE | (readOnly_ ? STGM_READ : STGM_READWRITE);
  IStorage* parent = root_;
  size_t start = 0;
  for (size_t end = text.find(u'\\'); end != std::u16string::npos; end = text.find(u'\\', start)) {
    std::u16string prefix = text.substr(0, end);
    std::u16string element = MakeStorageElementName(std::u16string_view(text).substr(start, end - start));
    // A hit has already been counted by FindStorageByPath; a storage opened below gets its first
    // count from AddStorageNode. Either way the level ends up counted once for this caller.
    IStorage* storage = FindStorageByPath(prefix);
    if (!storage) {
      if (FAILED(parent->OpenStorage(element.c_str(), mode, &storage)) && create) {
        parent->CreateStorage(element.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &storage);
      }
      if (storage) AddStorageNode(prefix, storage);
    }
    if (!storage) {
      // Gives back the levels counted so far. When the first level fails, parent is still the root
      // and the call does nothing.
      ReleaseStorageChain(parent);
      return nullptr;
    }
    parent = storage;
    start = end + 1;
  }
  return parent;
}

// The counterpart of OpenStorageChain: takes one count off the storage's own level and off each
// level above it. Releasing "a\b" lowers "a\b" and then "a". The root is not counted and is left
// alone.
void CSSFileSystem::ReleaseStorageChain(IStorage* storage) {
  if (!storage || storage == root_) return;
  auto it = std::find_if(storages_.begin(), storages_.end(), [&](const auto& node) { return node->storage == storage; });
  if (it == storages_.end()) {
    storage->Release();
    return;
  }
  // Copied first, because releasing the node may free it together with its path.
  std::u16string path = (*it)->path;
  ReleaseStorageNode(storage);
  NormalizePath(&path);
  for (int level = 0; level < kMaxChainLevels && path.find(u'\\') != std::u16string::npos; ++level) {
    path = GetParentFolder(path);
    ReleaseStorageNodeByPath(path);
  }
}

// A stream that is not listed is ignored. After this call pointers to its node are invalid.
void CSSFileSystem::CloseStream(IStream* stream) {
  auto it = std::find_if(streams_.begin(), streams_.end(), [&](const auto& node) { return node->stream == stream; });
  if (it == streams_.end()) return;
  // The node leaves the list but stays alive here, since its path and dirty flag are still needed.
  std::unique_ptr<SSStreamNode> node = std::move(*it);
  streams_.erase(it);
  std::u16string folder = GetParentFolder(node->path);
  node->stream->Release();
  if (node->dirty && !readOnly_ && root_) root_->Commit(STGC_DEFAULT);
  node.reset();
  auto chain = std::find_if(storages_.begin(), storages_.end(),
                            [&](const auto& entry) { return ComparePath(entry->path, folder) == 0; });
  // A file at the top level has an empty folder, so it normally has no chain to release.
  if (chain != storages_.end()) ReleaseStorageChain((*chain)->storage);
}

// A hit adds a reference that the caller must give back; a miss counts nothing.
IStorage* CSSFileSystem::FindStorageByPath(const std::u16string& path) {
  for (auto& node : storages_) {
    if (ComparePath(node->path, path) == 0) {
      ++node->refs;
      return node->storage;
    }
  }
  return nullptr;
}

// Takes over the caller's reference to storage, which must not be released separately afterwards.
void CSSFileSystem::AddStorageNode(const std::u16string& path, IStorage* storage) {
  for (auto& node : storages_) {
    if (ComparePath(node->path, path) == 0) {
      ++node->refs;
      if (node->storage != storage) storage->Release();  // the level is open already
      return;
    }
  }
  storages_.push_back(std::make_unique<SSStorageNode>(SSStorageNode{path, storage, 1}));
}

// The storage is released and its node erased only when the last count goes.
void CSSFileSystem::ReleaseStorageNode(IStorage* storage) {
  auto it = std::find_if(storages_.begin(), storages_.end(), [&](const auto& node) { return node->storage == storage; });
  if (it == storages_.end() || --(*it)->refs > 0) return;
  (*it)->storage->Release();
  storages_.erase(it);
}

BOOL CSSFileSystem::ReleaseStorageNodeByPath(const std::u16string& path) {
  auto it = std::find_if(storages_.begin(), storages_.end(),
                         [&](const auto& node) { return ComparePath(node->path, path) == 0; });
  if (it == storages_.end()) return FALSE;
  if (--(*it)->refs <= 0) {
    (*it)->storage->Release();
    storages_.erase(it);
  }
  return TRUE;
}

// When the path is already listed, the existing node is returned and the caller still owns the
// stream it passed; otherwise the new node takes it over. Nodes are held by pointer, so their
// addresses survive growth of the list, which CSSFiles relies on.
SSStreamNode* CSSFileSystem::AddStreamNode(const SSStreamNode* node) {
  for (auto& entry : streams_) {
    if (ComparePath(entry->path, node->path) == 0) return entry.get();
  }
  streams_.push_back(std::make_unique<SSStreamNode>(*node));
  return streams_.back().get();
}

// Applies only to a writable transient package with both lists empty. A read-only package keeps
// its root, so its bytes need not be read again for the next file.
void CSSFileSystem::ReleaseIdleRoot() {
  if (root_ && !readOnly_ && transient_ && storages_.empty() && streams_.empty()) {
    root_->Release();
    root_ = nullptr;
  }
}
