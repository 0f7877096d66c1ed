// Plain files of the host's file system. Paths come in the engine's form (UTF-16, '\'
// separators) and are converted to UTF-8 with '/' at the system call. When a component of a
// path does not exist exactly as written, it is looked up in its folder without regard to
// letter case (platform/Path.h); an exact match always wins, and of several case-insensitive
// matches the one first in byte order is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Path.h"
#include "platform/WinTypes.h"

enum class PathKind { Missing, File, Folder, Other };

// The system path that an engine path names: the exact path when it exists, else the path with
// each missing component replaced by its case-insensitive match (components that match nothing
// are kept as written, so the result may name nothing).
std::string ResolveSystemPath(std::u16string_view path);

// What exists at the path (after the case resolution above); a FIFO or device is Other.
PathKind GetPathKind(const WCHAR* path);
// True when anything exists at the path.
bool PathExists(const WCHAR* path);
// Creates one folder (its parent must exist); false when it fails or something is in the way.
bool MakeFolder(const WCHAR* path);
// The full form of a path, in the engine's form: an absolute path as it is, a relative one
// joined to the current folder; "." and ".." components are resolved by text and doubled
// separators collapse. False when the current folder is unknown.
bool GetFullPath(std::u16string_view path, std::u16string* full);

// True when path (after case resolution and with every link followed) names something inside
// folder, never folder itself; false when either does not exist.
bool IsPathInside(const WCHAR* path, const WCHAR* folder);

enum class FileOrigin { Begin = 0, Current = 1, End = 2 };
enum class FileAccess {
  Read,          // an existing regular file, for reading
  ReadWrite,     // an existing regular file, for reading and writing
  CreateAlways,  // created or emptied, for reading and writing
};

// One open regular file (never a folder, FIFO or device). Handles are not inherited by child
// processes. Not copyable; closes itself on destruction.
class PlatformFile {
 public:
  PlatformFile() = default;
  ~PlatformFile();
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;

  bool Open(const WCHAR* path, FileAccess access);
  // Opens for reading the regular file that path names, only when (case resolved, every link
  // followed) it lies inside folder. The file opened is the one checked: its resolved path is
  // walked again with links refused, so a component swapped for a link meanwhile fails the open.
  bool OpenInside(const WCHAR* path, const WCHAR* folder);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads until count bytes are in or the file ends; done gets the bytes read. False on an
  // error (done then holds what was read before it).
  bool Read(void* buffer, size_t count, size_t* done);
  // Writes all count bytes; false when any could not be written.
  bool Write(const void* buffer, size_t count);
  // Moves the position; false when the result would be negative or the call fails.
  bool Seek(int64_t distance, FileOrigin origin, uint64_t* newPosition);
  bool GetPosition(uint64_t* position);
  bool GetSize(uint64_t* size);
  // Cuts or extends the file to the current position.
  bool TruncateAtPosition();
  // The last-write time in 100-nanosecond steps since 1601-01-01 (as file times count).
  bool GetLastWriteTime(uint64_t* fileTime);

 private:
  // Keeps fd when it is a regular file ready for access; closes it otherwise.
  bool Adopt(int fd, FileAccess access);

  int fd_ = -1;
};
