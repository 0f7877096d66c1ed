// Damaged copies of packages built by CompoundFileWriter, each broken in one known place.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/support/CompoundFileWriter.h"

namespace testsupport {

// The last link of the stream's chain (FAT or mini FAT) points back to its first sector.
BuiltPackage LoopStreamChain(const BuiltPackage& package, std::u16string_view path);
// The stream's first link points to a sector far beyond the end of the file.
BuiltPackage ChainLeavesFile(const BuiltPackage& package, std::u16string_view path);
// The element's directory entry names itself as its left sibling.
BuiltPackage EntryPointsToItself(const BuiltPackage& package, std::u16string_view path);
// A folder's child pointer leads back to the root's first child: a cycle across levels.
BuiltPackage ChildPointsUp(const BuiltPackage& package, std::u16string_view folder);
// The stream's directory entry declares size bytes (the low 32 bits in a version 3 file).
BuiltPackage SetStreamSize(const BuiltPackage& package, std::u16string_view path, uint64_t size);
// The directory's last sector links back to its first.
BuiltPackage LoopDirectoryChain(const BuiltPackage& package);
// One 32-bit field of the compound-file header (offset from the header's start).
BuiltPackage SetHeaderField(const BuiltPackage& package, uint64_t offset, uint32_t value);
// The package cut to its first size bytes.
BuiltPackage TruncateTo(const BuiltPackage& package, uint64_t size);
// The container header's extra and payload lengths replaced.
BuiltPackage SetContainerLengths(const BuiltPackage& package, uint32_t extra, uint32_t payload);

}  // namespace testsupport
