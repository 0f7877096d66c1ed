/*
 * Makes a copy of a well-formed package and overwrites one value or cuts its tail; the source
 * package is left unchanged. Byte positions come from the layout recorded with the package, which
 * locates sector links, directory entries and the start of the compound file. The layout is copied
 * along unaltered, so after the change it still describes the undamaged package.
 */
#include "tests/support/PackageCorrupter.h"

#include <string>

namespace testsupport {
namespace {

// Stores the value with its low byte first: 0x00FFFFF0 becomes F0 FF FF 00. The four bytes must
// already exist in the buffer.
void Put32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

// The path must be one recorded in the layout, since at() throws for an unknown key.
const ElementPlace& Place(const BuiltPackage& package, std::u16string_view path) {
  return package.layout.elements.at(std::u16string(path));
}

uint64_t LinkOffset(const BuiltPackage& package, const ElementPlace& place, uint32_t sector) {
  return place.mini ? package.layout.MiniFatEntryOffset(sector) : package.layout.FatEntryOffset(sector);
}

}  // namespace

BuiltPackage LoopStreamChain(const BuiltPackage& package, std::u16string_view path) {
  BuiltPackage out = package;
  const ElementPlace& place = Place(package, path);
  // The last sector is found by adding to the first, which requires a stream laid out in
  // consecutive sectors and holding at least one: start 5 with 3 sectors gives 7.
  Put32(out.bytes, LinkOffset(package, place, place.start + place.sectors - 1), place.start);
  return out;
}

BuiltPackage ChainLeavesFile(const BuiltPackage& package, std::u16string_view path) {
  BuiltPackage out = package;
  const ElementPlace& place = Place(package, path);
  // The format's special link values lie close to 0xFFFFFFFF, so this one reads as a sector number
  // and not as the end of the chain.
  Put32(out.bytes, LinkOffset(package, place, place.start), 0x00FFFFF0u);
  return out;
}

BuiltPackage EntryPointsToItself(const BuiltPackage& package, std::u16string_view path) {
  BuiltPackage out = package;
  const ElementPlace& place = Place(package, path);
  Put32(out.bytes, package.layout.DirEntryOffset(place.entry) + 68, place.entry);
  return out;
}

BuiltPackage ChildPointsUp(const BuiltPackage& package, std::u16string_view folder) {
  BuiltPackage out = package;
  const std::vector<uint8_t>& b = package.bytes;
  uint64_t root = package.layout.DirEntryOffset(0);
  // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted
  // by 24 does not fit a signed int.
  uint32_t top = b[root + 76] | (b[root + 77] << 8) | (b[root + 78] << 16) | (uint32_t{b[root + 79]} << 24);
  Put32(out.bytes, package.layout.DirEntryOffset(Place(package, folder).entry) + 76, top);
  return out;
}

BuiltPackage SetStreamSize(const BuiltPackage& package, std::u16string_view path, uint64_t size) {
  BuiltPackage out = package;
  uint64_t at = package.layout.DirEntryOffset(Place(package, path).entry) + 120;
  Put32(out.bytes, at, static_cast<uint32_t>(size));
  // The high half follows the low one: a size of 0x100000005 is stored as 5 and then 1.
  Put32(out.bytes, at + 4, static_cast<uint32_t>(size >> 32));
  return out;
}

BuiltPackage LoopDirectoryChain(const BuiltPackage& package) {
  BuiltPackage out = package;
  const std::vector<uint32_t>& dir = package.layout.dirSectors;
  Put32(out.bytes, package.layout.FatEntryOffset(dir.back()), dir.front());
  return out;
}

BuiltPackage SetHeaderField(const BuiltPackage& package, uint64_t offset, uint32_t value) {
  BuiltPackage out = package;
  Put32(out.bytes, package.layout.base + offset, value);
  return out;
}

BuiltPackage TruncateTo(const BuiltPackage& package, uint64_t size) {
  BuiltPackage out = package;
  // A size at or above the current length leaves the copy whole, as resize would otherwise append
  // zeros.
  if (size < out.bytes.size()) out.bytes.resize(size);
  return out;
}

BuiltPackage SetContainerLengths(const BuiltPackage& package, uint32_t extra, uint32_t payload) {
  BuiltPackage out = package;
  // These offsets count from the package's first byte, whereas SetHeaderField counts from
  // layout.base.
  Put32(out.bytes, 8, extra);
  Put32(out.bytes, 12, payload);
  return out;
}

}  // namespace testsupport
