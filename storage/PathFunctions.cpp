/*
 * Splits, joins, compares and normalizes paths as text, and does the few file system steps built
 * on them: creating a folder with its parents, testing for a file and reading one whole. The text
 * functions that split or compare first turn '/' into '\' in a copy, so both separators count as
 * equal and the caller's text stays unchanged.
 */
#include "storage/PathFunctions.h"

#include <new>

#include "platform/File.h"
#include "platform/Path.h"

namespace {

// A pass about halves a run of backslashes, so real paths need only a few; the bound merely
// guarantees an end.
constexpr int kMaxNormalizePasses = 260;

std::u16string WithBackslashes(std::u16string_view text) {
  std::u16string out(text);
  NormalizeSlashes(&out);
  return out;
}

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  std::u16string out(folder);
  if (!IsPathSeparator(out.back())) out.push_back(u'\\');
  out.append(name);
  return out;
}

// A path ending in a separator has an empty file name part.
std::u16string GetFileNamePart(std::u16string_view path) {
  std::u16string text = WithBackslashes(path);
  size_t last = text.rfind(u'\\');
  return last == std::u16string::npos ? text : text.substr(last + 1);
}

// Trailing separators go first, so "skins\blue\" gives "skins" and not "skins\blue".
std::u16string GetParentFolder(std::u16string_view path) {
  std::u16string text = WithBackslashes(path);
  while (!text.empty() && text.back() == u'\\') text.pop_back();
  size_t last = text.rfind(u'\\');
  return last == std::u16string::npos ? std::u16string() : text.substr(0, last);
}

size_t NormalizeSlashes(std::u16string* text) {
  size_t count = 0;
  for (char16_t& c : *text) {
    if (c == u'/') {
      c = u'\\';
      ++count;
    }
  }
  return count;
}

void NormalizePath(std::u16string* text) {
  NormalizeSlashes(text);
  // Each pass keeps one backslash of every pair: a run of five becomes three, then two, then one.
  for (int pass = 0; pass < kMaxNormalizePasses && text->find(u"\\\\") != std::u16string::npos; ++pass) {
    std::u16string collapsed;
    collapsed.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i) {
      collapsed.push_back((*text)[i]);
      if ((*text)[i] == u'\\' && i + 1 < text->size() && (*text)[i + 1] == u'\\') ++i;
    }
    text->swap(collapsed);
  }
  if (!text->empty() && text->back() == u'\\') text->pop_back();
}

int ComparePath(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase(WithBackslashes(a), WithBackslashes(b));
}

int CreateFolderChain(std::u16string_view folder) {
  // Three characters or fewer, such as "C:\", are taken as a root that exists, which also ends the
  // recursion.
  if (folder.size() <= 3) return 1;
  std::u16string text(folder);
  if (text.back() == u'\\') text.pop_back();
  if (GetPathKind(text.c_str()) == PathKind::Folder) return 1;
  size_t last = text.rfind(u'\\');
  if (last == std::u16string::npos) return 0;
  // The result is ignored because the outcome is decided by creating the last folder below.
  CreateFolderChain(std::u16string_view(text).substr(0, last));
  return MakeFolder(text.c_str()) ? 1 : 0;
}

BOOL FileExistsNotFolder(const WCHAR* path) {
  PathKind kind = GetPathKind(path);
  // Anything that exists and is not a folder counts, not just regular files.
  return kind != PathKind::Missing && kind != PathKind::Folder;
}

BOOL IsStringNonEmpty(const WCHAR* text) { return text && text[0] != 0; }

BOOL ReadWholeFile(const WCHAR* path, std::unique_ptr<BYTE[]>* data, uint64_t* size, uint64_t maxBytes) {
  if (!data || !size) return FALSE;
  PlatformFile file;
  uint64_t length = 0;
  if (!file.Open(path, FileAccess::Read) || !file.GetSize(&length)) return FALSE;
  // Checked before allocating, so an oversized file costs no memory.
  if (length >= 0xFFFFFFFFu || length > maxBytes) return FALSE;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[length ? length : 1]);
  if (!block) return FALSE;
  size_t done = 0;
  // A short read fails as a whole, and the outputs are set only after this point. An empty file
  // succeeds with size 0 and a non-null block.
  if (!file.Read(block.get(), length, &done) || done != length) return FALSE;
  *data = std::move(block);
  *size = length;
  return TRUE;
}
