// Test-only writer of skin packages: a compound file (version 3 with 512-byte sectors or
// version 4 with 4096-byte sectors) built from a tree of folders and files, optionally behind
// the container header. Long names are stored in their digest form unless told otherwise.
// The layout it chose is returned with the bytes so that tests can damage exact places.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct CompoundFileOptions {
  int majorVersion = 3;         // 3: 512-byte sectors; 4: 4096-byte sectors
  bool containerHeader = false; // put the "KEWT" header in front
  uint32_t extraBytes = 0;      // length of the container's extra block
  bool hashLongNames = true;    // store names of 32 units or more as their digest form
};

// Where one element of the package lies (sector numbers, directory entry id).
struct ElementPlace {
  uint32_t entry = 0;
  uint32_t start = 0;     // first sector (mini sector for a small stream)
  uint32_t sectors = 0;   // length of its chain
  bool mini = false;
  uint64_t size = 0;
};

struct PackageLayout {
  uint64_t base = 0;  // offset of the compound file in the package (276 + extra with a header)
  uint64_t sectorSize = 512;
  std::vector<uint32_t> fatSectors;
  std::vector<uint32_t> difatSectors;
  std::vector<uint32_t> dirSectors;
  std::vector<uint32_t> miniFatSectors;
  std::vector<uint32_t> miniStreamSectors;
  // Keyed by the path as added ('\' separators, as given); the root is "".
  std::map<std::u16string, ElementPlace> elements;

  uint64_t SectorOffset(uint32_t sector) const { return base + (uint64_t{sector} + 1) * sectorSize; }
  uint64_t FatEntryOffset(uint32_t sector) const;
  uint64_t MiniFatEntryOffset(uint32_t miniSector) const;
  uint64_t DirEntryOffset(uint32_t entry) const;
};

struct BuiltPackage {
  std::vector<uint8_t> bytes;
  PackageLayout layout;
};

class CompoundFileWriter {
 public:
  explicit CompoundFileWriter(CompoundFileOptions options = {}) : options_(options) {}

  // path uses '\' between folders; missing folders are created.
  void AddFile(std::u16string_view path, std::string_view bytes);
  void AddFolder(std::u16string_view path);
  // Adds every folder and file below a folder of the host, with their names as they are.
  bool AddTree(const std::string& folder);

  BuiltPackage Build() const;
  bool WriteTo(const std::string& path) const;

 private:
  struct Node {
    std::u16string name;
    std::u16string path;
    bool folder = false;
    std::string bytes;
    std::vector<size_t> children;
  };
  size_t EnsureFolder(std::u16string_view path);
  size_t FindOrAddChild(size_t parent, std::u16string_view name, bool folder);

  CompoundFileOptions options_;
  std::vector<Node> nodes_ = {Node{u"Root Entry", u"", true, {}, {}}};
};

// Writes bytes to a host file; false when it fails.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace testsupport
