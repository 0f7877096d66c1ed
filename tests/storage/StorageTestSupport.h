// Temporary folders and small file helpers for the storage tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "platform/WinTypes.h"
#include "storage/ByteBuffer.h"
#include "tests/support/CompoundFileWriter.h"

namespace storagetest {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skneng-storage-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The host path of a name below the folder ('/' separators).
  std::string Host(const std::string& name = "") const { return name.empty() ? path_ : path_ + "/" + name; }
  // The same as an engine path ('\' separators, UTF-16).
  std::u16string Engine(const std::string& name = "") const { return FromSystemPath(Host(name)); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file(Host(name));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  void MakeFolder(const std::string& name) const { std::filesystem::create_directories(Host(name)); }

 private:
  std::string path_;
};

// Bytes that differ from position to position, so that a misplaced sector shows.
inline std::string Pattern(size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t k = 0; k < size; ++k) {
    x = x * 1103515245u + 12345u;
    bytes[k] = static_cast<char>((x >> 16) ^ k);
  }
  return bytes;
}

inline std::string Content(const CByteBuffer& buffer) {
  return buffer.data ? std::string(reinterpret_cast<const char*>(buffer.data.get()), buffer.size) : std::string();
}

}  // namespace storagetest
