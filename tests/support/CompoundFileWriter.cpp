/*
 * Builds a compound file in memory from a tree of nodes and returns it with the places of its
 * parts. The add functions fill nodes_, where index 0 is the root and children are held as
 * indexes; Build only reads the tree, so it can run again after more additions. Build depends on
 * its order: it numbers the directory entries, sizes the streams, settles how many sectors the
 * tables need and hands out sector numbers. Only then can it allocate the bytes and write tables,
 * streams, directory and header at the offsets PackageLayout computes.
 */
#include "tests/support/CompoundFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Path.h"
#include "platform/WinString.h"
#include "storage/PackageFormat.h"

namespace testsupport {
namespace {

// Marks used in the FAT: end of a chain, unused sector, sector of the FAT itself, sector of the
// DIFAT. kNoStream has the same value as kFree but is used in directory links, for "no entry".
constexpr uint32_t kEnd = 0xFFFFFFFEu;
constexpr uint32_t kFree = 0xFFFFFFFFu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint64_t kMini = 64;
// A stream of exactly 4096 bytes already gets sectors of its own, as Build compares with a strict
// less-than.
constexpr uint64_t kCutoff = 4096;

// Low byte first, so 0x1234 is stored as 34 12. The vector must already cover the place, since
// indexing does not grow it.
void Put16(std::vector<uint8_t>& b, uint64_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

// Rounds up: 65 bytes in units of 64 give (65 + 63) / 64 = 2. Zero gives 0, so an empty part takes
// no sectors.
uint32_t CeilDiv(uint64_t n, uint64_t unit) { return static_cast<uint32_t>((n + unit - 1) / unit); }

// The order of names in a directory tree: shorter first, then by upper-cased units.
bool NameLess(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return UpperCaseText(a) < UpperCaseText(b);
}

}  // namespace

// With 512-byte sectors a FAT sector holds 128 entries, so sector 130 is entry 2 of fatSectors[1],
// 8 bytes into it.
uint64_t PackageLayout::FatEntryOffset(uint32_t sector) const {
  uint64_t per = sectorSize / 4;
  return SectorOffset(fatSectors[sector / per]) + (sector % per) * 4;
}

// Takes a number counted in 64-byte units of the mini stream, the kind ElementPlace::start holds
// when mini is set.
uint64_t PackageLayout::MiniFatEntryOffset(uint32_t miniSector) const {
  uint64_t per = sectorSize / 4;
  return SectorOffset(miniFatSectors[miniSector / per]) + (miniSector % per) * 4;
}

// Entries take 128 bytes, 4 to a 512-byte sector: entry 5 lies 128 bytes into dirSectors[1].
uint64_t PackageLayout::DirEntryOffset(uint32_t entry) const {
  uint64_t per = sectorSize / 128;
  return SectorOffset(dirSectors[entry / per]) + (entry % per) * 128;
}

// An existing child of that name is returned, so adding a path twice makes no duplicate. The
// result is an index because push_back may move the nodes and leave references dangling.
size_t CompoundFileWriter::FindOrAddChild(size_t parent, std::u16string_view name, bool folder) {
  for (size_t child : nodes_[parent].children) {
    if (nodes_[child].name == name) return child;
  }
  Node node;
  node.name = name;
  node.path = nodes_[parent].path.empty() ? std::u16string(name) : nodes_[parent].path + u"\\" + std::u16string(name);
  node.folder = folder;
  nodes_.push_back(std::move(node));
  nodes_[parent].children.push_back(nodes_.size() - 1);
  return nodes_.size() - 1;
}

// Walks down from the root one name at a time, creating what is missing. An empty path gives 0,
// the root itself.
size_t CompoundFileWriter::EnsureFolder(std::u16string_view path) {
  size_t at = 0;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    at = FindOrAddChild(at, path.substr(start, end - start), true);
    start = end + 1;
  }
  return at;
}

void CompoundFileWriter::AddFolder(std::u16string_view path) { EnsureFolder(path); }

void CompoundFileWriter::AddFile(std::u16string_view path, std::string_view bytes) {
  size_t split = path.rfind(u'\\');
  size_t parent = split == std::u16string_view::npos ? 0 : EnsureFolder(path.substr(0, split));
  size_t node = FindOrAddChild(parent, split == std::u16string_view::npos ? path : path.substr(split + 1), false);
  // Replaces the content, so the last AddFile for a path wins.
  nodes_[node].bytes.assign(bytes);
}

// A folder that cannot be opened gives false. Entries that are neither folders nor regular files
// are passed over.
bool CompoundFileWriter::AddTree(const std::string& folder) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = std::filesystem::relative(it->path(), folder, error).string();
    std::u16string path = FromSystemPath(relative);
    if (it->is_directory()) {
      AddFolder(path);
    } else if (it->is_regular_file()) {
      std::vector<uint8_t> bytes = ReadBytes(it->path().string());
      AddFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  }
  return !error;
}

BuiltPackage CompoundFileWriter::Build() const {
  BuiltPackage out;
  PackageLayout& layout = out.layout;
  const bool v4 = options_.majorVersion == 4;
  const uint64_t ss = v4 ? 4096 : 512;
  const uint64_t per = ss / 4;
  layout.sectorSize = ss;

  // Directory ids in depth-first order; the element names each node is stored under.
  std::vector<size_t> order;
  std::vector<uint32_t> idOf(nodes_.size());
  std::vector<size_t> pending = {0};
  while (!pending.empty()) {
    size_t n = pending.back();
    pending.pop_back();
    idOf[n] = static_cast<uint32_t>(order.size());
    order.push_back(n);
    // Pushed in reverse so that the first child is popped first. A root with A (holding x) and B
    // gets the ids root 0, A 1, x 2, B 3; the root entry has to be number 0.
    for (auto it = nodes_[n].children.rbegin(); it != nodes_[n].children.rend(); ++it) pending.push_back(*it);
  }
  auto elementName = [&](size_t n) {
    if (n == 0) return nodes_[0].name;
    return options_.hashLongNames ? MakeStorageElementName(nodes_[n].name) : nodes_[n].name;
  };

  // Small streams go to the mini stream, the others to sectors of their own.
  uint64_t miniBytes = 0;
  uint32_t regularSectors = 0;
  std::vector<ElementPlace> place(nodes_.size());
  for (size_t n : order) {
    const Node& node = nodes_[n];
    place[n].entry = idOf[n];
    place[n].size = node.bytes.size();
    if (node.folder || node.bytes.empty()) {
      place[n].start = kEnd;
    } else if (node.bytes.size() < kCutoff) {
      place[n].mini = true;
      // Each small stream starts on a 64-byte boundary: files of 100 and 10 bytes get start 0 with
      // 2 mini sectors and start 2 with 1, and miniBytes ends at 192.
      place[n].start = static_cast<uint32_t>(miniBytes / kMini);
      place[n].sectors = CeilDiv(node.bytes.size(), kMini);
      miniBytes += uint64_t{place[n].sectors} * kMini;
    } else {
      place[n].start = regularSectors;  // relative for now
      place[n].sectors = CeilDiv(node.bytes.size(), ss);
      regularSectors += place[n].sectors;
    }
  }
  uint32_t miniSectorCount = static_cast<uint32_t>(miniBytes / kMini);
  uint32_t dirCount = CeilDiv(order.size(), ss / 128);
  uint32_t miniFatCount = CeilDiv(miniSectorCount, per);
  uint32_t miniStreamCount = CeilDiv(miniBytes, ss);
  uint32_t others = dirCount + miniFatCount + miniStreamCount + regularSectors;
  uint32_t fatCount = 1;
  uint32_t difatCount = 0;
  // The FAT also has entries for its own sectors and those of the DIFAT, so the counts are raised
  // until they cover themselves. With 128 entries per sector, 127 other sectors fit one FAT
  // sector, while 128 others make 129 in all and need two.
  for (;;) {
    uint32_t needDifat = fatCount > 109 ? CeilDiv(fatCount - 109, per - 1) : 0;
    uint32_t needFat = CeilDiv(others + fatCount + needDifat, per);
    if (needFat <= fatCount && needDifat == difatCount) break;
    fatCount = std::max(fatCount, needFat);
    difatCount = needDifat;
  }
  uint32_t next = 0;
  auto take = [&next](uint32_t count, std::vector<uint32_t>* list) {
    uint32_t first = next;
    for (uint32_t k = 0; k < count; ++k) list->push_back(next++);
    return first;
  };
  take(fatCount, &layout.fatSectors);
  take(difatCount, &layout.difatSectors);
  take(dirCount, &layout.dirSectors);
  take(miniFatCount, &layout.miniFatSectors);
  take(miniStreamCount, &layout.miniStreamSectors);
  // Stream sectors come after all the tables, so their relative starts can be shifted now. Mini
  // starts stay as they are, since they count within the mini stream, and empty streams keep kEnd.
  uint32_t firstRegular = next;
  uint32_t total = next + regularSectors;
  for (size_t n : order) {
    if (!place[n].mini && place[n].sectors) place[n].start += firstRegular;
  }

  layout.base = options_.containerHeader ? 276 + uint64_t{options_.extraBytes} : 0;
  // The extra sector is the header's, which is why SectorOffset adds 1 to the sector number.
  uint64_t fileSize = ss + uint64_t{total} * ss;
  std::vector<uint8_t>& b = out.bytes;
  b.assign(layout.base + fileSize, 0);
  auto at = [&](uint32_t sector) { return layout.SectorOffset(sector); };

  // FAT, with the chains of every run of sectors.
  std::vector<uint32_t> fat(uint64_t{fatCount} * per, kFree);
  for (uint32_t s : layout.fatSectors) fat[s] = kFatSect;
  for (uint32_t s : layout.difatSectors) fat[s] = kDifSect;
  auto chainRun = [&fat](const std::vector<uint32_t>& run) {
    // A run of sectors 3, 4, 5 is stored as 3 -> 4, 4 -> 5, 5 -> kEnd. An empty run writes
    // nothing.
    for (size_t k = 0; k < run.size(); ++k) fat[run[k]] = k + 1 < run.size() ? run[k + 1] : kEnd;
  };
  chainRun(layout.dirSectors);
  chainRun(layout.miniFatSectors);
  chainRun(layout.miniStreamSectors);
  std::vector<uint32_t> miniFat(uint64_t{miniFatCount} * per, kFree);
  for (size_t n : order) {
    const ElementPlace& p = place[n];
    for (uint32_t k = 0; k < p.sectors; ++k) {
      uint32_t link = k + 1 < p.sectors ? p.start + k + 1 : kEnd;
      (p.mini ? miniFat : fat)[p.start + k] = link;
    }
  }
  for (size_t k = 0; k < fat.size(); ++k) Put32(b, at(layout.fatSectors[k / per]) + (k % per) * 4, fat[k]);
  for (size_t k = 0; k < miniFat.size(); ++k) Put32(b, at(layout.miniFatSectors[k / per]) + (k % per) * 4, miniFat[k]);

  // Stream bytes.
  for (size_t n : order) {
    const Node& node = nodes_[n];
    const ElementPlace& p = place[n];
    for (uint64_t done = 0; done < node.bytes.size();) {
      uint64_t unit = p.mini ? kMini : ss;
      uint64_t index = p.start + done / unit;
      // A mini sector is found through the sector of the mini stream that holds it: with 512-byte
      // sectors, mini sector 9 begins at byte 576, so 64 bytes into miniStreamSectors[1].
      uint64_t offset = p.mini ? at(layout.miniStreamSectors[index * kMini / ss]) + (index * kMini) % ss : at(index);
      uint64_t chunk = std::min<uint64_t>(unit, node.bytes.size() - done);
      std::copy_n(node.bytes.data() + done, chunk, b.begin() + offset);
      done += chunk;
    }
  }

  // Directory: the children of each storage form a balanced binary tree in name order.
  for (uint32_t k = 0; k < dirCount * (ss / 128); ++k) {
    uint64_t e = layout.DirEntryOffset(k);
    Put32(b, e + 68, kNoStream);
    Put32(b, e + 72, kNoStream);
    Put32(b, e + 76, kNoStream);
  }
  std::vector<uint32_t> left(nodes_.size(), kNoStream), right(nodes_.size(), kNoStream), child(nodes_.size(), kNoStream);
  for (size_t n : order) {
    std::vector<size_t> kids = nodes_[n].children;
    // Sorted by the stored names, because a digest can fall elsewhere in the order than the name
    // it replaces, and a lookup follows the stored ones.
    std::sort(kids.begin(), kids.end(), [&](size_t x, size_t y) { return NameLess(elementName(x), elementName(y)); });
    // Takes the middle of the half-open range [lo, hi) as the subtree's root and returns its entry
    // id. With three children, the second becomes the top and the first and third its left and
    // right.
    auto build = [&](auto&& self, size_t lo, size_t hi) -> uint32_t {
      if (lo >= hi) return kNoStream;
      size_t mid = (lo + hi) / 2;
      left[kids[mid]] = self(self, lo, mid);
      right[kids[mid]] = self(self, mid + 1, hi);
      return idOf[kids[mid]];
    };
    child[n] = build(build, 0, kids.size());
  }
  for (size_t n : order) {
    uint64_t e = layout.DirEntryOffset(idOf[n]);
    std::u16string name = elementName(n);
    // The name field has 64 bytes, 31 units and a terminator; a longer name would run into the
    // length written at offset 64.
    if (name.size() > 31) name.resize(31);  // a name that cannot be stored whole
    for (size_t k = 0; k < name.size(); ++k) Put16(b, e + 2 * k, name[k]);
    // Length in bytes with the terminator: the 10 units of "Root Entry" give 22.
    Put16(b, e + 64, static_cast<uint16_t>((name.size() + 1) * 2));
    b[e + 66] = n == 0 ? 5 : nodes_[n].folder ? 1 : 2;
    b[e + 67] = 1;  // black
    Put32(b, e + 68, left[n]);
    Put32(b, e + 72, right[n]);
    Put32(b, e + 76, nodes_[n].folder ? child[n] : kNoStream);
    if (n == 0) {
      // The root entry holds the start and length of the mini stream, in place of a stream of its
      // own.
      Put32(b, e + 116, miniStreamCount ? layout.miniStreamSectors[0] : kEnd);
      Put32(b, e + 120, static_cast<uint32_t>(miniBytes));
    } else {
      Put32(b, e + 116, place[n].start);
      Put32(b, e + 120, static_cast<uint32_t>(place[n].size));
    }
    layout.elements[nodes_[n].path] = place[n];
  }

  // DIFAT sectors: the FAT sectors beyond the header's 109.
  for (size_t k = 0; k < layout.difatSectors.size(); ++k) {
    uint64_t d = at(layout.difatSectors[k]);
    for (uint64_t e = 0; e + 1 < per; ++e) {
      // Each DIFAT sector lists per - 1 FAT sectors and keeps its last slot for the link to the
      // next. With 512-byte sectors the first covers indexes 109 to 235 and the second starts at
      // 236.
      uint64_t index = 109 + k * (per - 1) + e;
      Put32(b, d + e * 4, index < fatCount ? layout.fatSectors[index] : kFree);
    }
    Put32(b, d + (per - 1) * 4, k + 1 < layout.difatSectors.size() ? layout.difatSectors[k + 1] : kEnd);
  }

  // Header.
  uint64_t h = layout.base;
  static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(kSig), std::end(kSig), b.begin() + h);
  Put16(b, h + 24, 0x3E);
  Put16(b, h + 26, v4 ? 4 : 3);
  Put16(b, h + 28, 0xFFFE);
  // Sector size as a power of two: 2^9 = 512, 2^12 = 4096. The 6 after it gives the mini sector
  // size in the same way, 64.
  Put16(b, h + 30, v4 ? 12 : 9);
  Put16(b, h + 32, 6);
  // Version 3 requires zero here; only version 4 stores the number of directory sectors.
  Put32(b, h + 40, v4 ? dirCount : 0);
  Put32(b, h + 44, fatCount);
  Put32(b, h + 48, layout.dirSectors[0]);
  Put32(b, h + 56, 4096);
  Put32(b, h + 60, miniFatCount ? layout.miniFatSectors[0] : kEnd);
  Put32(b, h + 64, miniFatCount);
  Put32(b, h + 68, difatCount ? layout.difatSectors[0] : kEnd);
  Put32(b, h + 72, difatCount);
  for (uint32_t k = 0; k < 109; ++k) Put32(b, h + 76 + 4 * k, k < fatCount ? layout.fatSectors[k] : kFree);

  if (options_.containerHeader) {
    Put32(b, 0, 0x5457454Bu);
    Put16(b, 4, 1);
    Put32(b, 8, options_.extraBytes);
    // Counts the compound file alone, without the header and extra block in front of it.
    Put32(b, 12, static_cast<uint32_t>(fileSize));
  }
  return out;
}

bool CompoundFileWriter::WriteTo(const std::string& path) const { return WriteBytes(path, Build().bytes); }

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // After a failed open the stream is already in a failed state, so the write does nothing and the
  // result is false.
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
