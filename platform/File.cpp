/*
 * Turns engine paths into host paths, tolerating differences in letter case, and does file I/O on
 * plain descriptors. Paths given to the kind, folder-creation, containment and open calls go
 * through ResolveSystemPath first; GetFullPath works on text alone. Both ways of opening a
 * PlatformFile end in Adopt, which decides whether a descriptor is kept. Reads, writes and seeks
 * then share the one file position that the kernel holds for that descriptor.
 */
#include "platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// lstat does not follow links, so a dangling link counts as an exact match and no other spelling
// is searched for.
bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to case, first in byte order;
// empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!EqualNoCaseUtf8(candidate, name)) continue;
    // readdir promises no order, so the smallest name is kept to make the result repeatable: of
    // "Readme" and "README" the latter wins, as 'E' sorts before 'e'. The name is copied because
    // the next readdir may overwrite the entry.
    if (best.empty() || candidate < best) best.assign(candidate);
  }
  closedir(dir);
  return best;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Empty pieces are dropped, so "/a//b/" yields "a" and "b"; callers must deal with leading and
    // trailing slashes themselves.
    if (end > start) parts.emplace_back(path, start, end - start);
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string ResolveSystemPath(std::u16string_view path) {
  std::string exact = ToSystemPath(path);
  if (exact.empty() || EntryExists(exact)) return exact;
  std::vector<std::string> parts = SplitComponents(exact);
  std::string resolved = exact[0] == '/' ? "/" : "";
  bool lost = false;  // once a component matches nothing, the rest is kept as written
  // With "/data/map.txt" on disk, "/Data/MAP.txt" grows from "/" to "/data/" to "/data/map.txt".
  // Each lookup searches the folder already resolved, so the components must be taken left to
  // right.
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    std::string candidate = resolved + part;
    if (!lost && part != "." && part != ".." && !EntryExists(candidate)) {
      std::string match = FindNoCase(resolved, part);
      if (match.empty()) {
        // Nothing can exist below a missing component, so further lookups would be pointless;
        // keeping the rest as written also lets a new file or folder get the spelling that was
        // asked for.
        lost = true;
      } else {
        candidate = resolved + match;
      }
    }
    resolved = candidate;
    if (k + 1 < parts.size()) resolved += '/';
  }
  // The loop puts slashes only between components, so a trailing one has to be restored here.
  if (exact.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

PathKind GetPathKind(const WCHAR* path) {
  if (!path || !path[0]) return PathKind::Missing;
  struct stat st;
  // stat follows links, so a link takes the kind of its target and a dangling one is Missing.
  if (stat(ResolveSystemPath(path).c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool PathExists(const WCHAR* path) { return GetPathKind(path) != PathKind::Missing; }

bool MakeFolder(const WCHAR* path) {
  if (!path || !path[0]) return false;
  // A folder that differs only in case resolves to the existing one, so mkdir fails instead of
  // making a second.
  return mkdir(ResolveSystemPath(path).c_str(), 0777) == 0;
}

bool GetFullPath(std::u16string_view path, std::u16string* full) {
  if (!full) return false;
  std::u16string text;
  if (!IsAbsolutePath(path)) {
    std::vector<char> cwd(PATH_MAX + 1);
    if (!getcwd(cwd.data(), cwd.size())) return false;
    text = FromSystemPath(cwd.data());
    text += u'\\';
  }
  text.append(path);
  // These views point into text, which must stay unchanged until full has been built.
  std::vector<std::u16string_view> parts;
  std::u16string_view rest(text);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
    std::u16string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // A ".." at the root is dropped, so "\a\..\..\b" becomes "\b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  full->clear();
  full->push_back(u'\\');
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) full->push_back(u'\\');
    full->append(parts[k]);
  }
  // path is read again after full was rewritten, so it must not be a view of full's own contents.
  if (!parts.empty() && !path.empty() && IsPathSeparator(path.back())) full->push_back(u'\\');
  return true;
}

namespace {

// The real path (case resolved, links followed) of path when it lies inside folder, never folder
// itself; empty otherwise.
std::string RealPathInside(const WCHAR* path, const WCHAR* folder) {
  if (!path || !folder || !path[0] || !folder[0]) return std::string();
  // Given a null buffer, realpath allocates its result, hence the free calls below; free accepts
  // the null of a failed call.
  char* realFile = realpath(ResolveSystemPath(path).c_str(), nullptr);
  char* realFolder = realpath(ResolveSystemPath(folder).c_str(), nullptr);
  std::string inside;
  if (realFile && realFolder) {
    std::string_view file(realFile);
    std::string base(realFolder);
    // The closing slash stops "/database/x" from passing as inside "/data"; a root folder already
    // ends in one.
    if (base.back() != '/') base.push_back('/');
    if (file.size() > base.size() && file.compare(0, base.size(), base) == 0) inside.assign(file);
  }
  free(realFile);
  free(realFolder);
  return inside;
}

// Opens a real (link-free, absolute) path one component at a time from the root, refusing every
// link on the way: when a component was swapped for a link since the path was resolved, the
// open fails instead of following it.
int OpenRealPathNoFollow(const std::string& real, int lastFlags) {
  std::vector<std::string> parts = SplitComponents(real);
  if (real.empty() || real[0] != '/' || parts.empty()) return -1;
  int dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t k = 0; dir >= 0 && k + 1 < parts.size(); ++k) {
    // Each step starts from the descriptor of the folder just opened, not from a path looked up
    // anew. O_DIRECTORY matters here: with O_PATH, O_NOFOLLOW alone would return a descriptor for
    // the link itself.
    int next = openat(dir, parts[k].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    dir = next;
  }
  if (dir < 0) return -1;
  int fd = openat(dir, parts.back().c_str(), lastFlags | O_NOFOLLOW);
  close(dir);
  return fd;
}

}  // namespace

bool IsPathInside(const WCHAR* path, const WCHAR* folder) { return !RealPathInside(path, folder).empty(); }

PlatformFile::~PlatformFile() { Close(); }

bool PlatformFile::Open(const WCHAR* path, FileAccess access) {
  // The old file is closed before any check, so a failed open leaves the object closed.
  Close();
  if (!path || !path[0]) return false;
  std::string resolved = ResolveSystemPath(path);
  // Non-blocking, so that a FIFO cannot hold the open; it is refused just below.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= access == FileAccess::Read ? O_RDONLY : O_RDWR;
  // O_TRUNC is left out on purpose: emptying waits until Adopt has seen that this is a regular
  // file.
  if (access == FileAccess::CreateAlways) flags |= O_CREAT;
  return Adopt(open(resolved.c_str(), flags, 0666), access);
}

bool PlatformFile::OpenInside(const WCHAR* path, const WCHAR* folder) {
  Close();
  const std::string real = RealPathInside(path, folder);
  if (real.empty()) return false;
  return Adopt(OpenRealPathNoFollow(real, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), FileAccess::Read);
}

// Takes over fd in every case: it is either stored or closed, so callers never close it. The order
// matters: the type is checked first, then blocking mode is restored, and only then is a
// CreateAlways file emptied.
bool PlatformFile::Adopt(int fd, FileAccess access) {
  if (fd < 0) return false;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool ready = regular && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  if (ready && access == FileAccess::CreateAlways) ready = ftruncate(fd, 0) == 0;
  if (!ready) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void PlatformFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool PlatformFile::Read(void* buffer, size_t count, size_t* done) {
  size_t total = 0;
  if (done) *done = 0;
  if (fd_ < 0 || (!buffer && count)) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  while (total < count) {
    size_t chunk = count - total;
    if (chunk > static_cast<size_t>(SSIZE_MAX)) chunk = SSIZE_MAX;
    ssize_t n = read(fd_, out + total, chunk);
    // A signal arrived before any byte was transferred, so the same chunk is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done) *done = total;
      return false;
    }
    // End of file is a success with a short count; callers must compare done with count to notice
    // it.
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  if (done) *done = total;
  return true;
}

bool PlatformFile::Write(const void* buffer, size_t count) {
  if (fd_ < 0 || (!buffer && count)) return false;
  const auto* in = static_cast<const unsigned char*>(buffer);
  size_t total = 0;
  while (total < count) {
    size_t chunk = count - total;
    if (chunk > static_cast<size_t>(SSIZE_MAX)) chunk = SSIZE_MAX;
    ssize_t n = write(fd_, in + total, chunk);
    if (n < 0 && errno == EINTR) continue;
    // Treating a zero-byte write as failure keeps the loop from spinning. Earlier chunks stay
    // written and the position stays advanced.
    if (n <= 0) return false;
    total += static_cast<size_t>(n);
  }
  return true;
}

bool PlatformFile::Seek(int64_t distance, FileOrigin origin, uint64_t* newPosition) {
  if (fd_ < 0) return false;
  int whence = origin == FileOrigin::Begin ? SEEK_SET : origin == FileOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t result = lseek(fd_, static_cast<off_t>(distance), whence);
  if (result < 0) return false;
  if (newPosition) *newPosition = static_cast<uint64_t>(result);
  return true;
}

bool PlatformFile::GetPosition(uint64_t* position) {
  return position && Seek(0, FileOrigin::Current, position);
}

bool PlatformFile::GetSize(uint64_t* size) {
  struct stat st;
  if (!size || fd_ < 0 || fstat(fd_, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool PlatformFile::TruncateAtPosition() {
  uint64_t position = 0;
  if (!GetPosition(&position)) return false;
  // When the position lies past the end, the added range reads as zeros. The position itself does
  // not move.
  return ftruncate(fd_, static_cast<off_t>(position)) == 0;
}

bool PlatformFile::GetLastWriteTime(uint64_t* fileTime) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  struct stat st;
  if (!fileTime || fd_ < 0 || fstat(fd_, &st) != 0) return false;
  int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
  // Times before 1601 cannot be expressed in the unsigned result. One second into 1970 gives
  // 11644473601 seconds, hence 116444736010000000 steps.
  if (seconds < 0) return false;
  *fileTime = static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec / 100);
  return true;
}
