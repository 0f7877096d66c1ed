// A whole skin from one input (see harness/SkinInput.h) built into a skin package (version 3
// or 4, with or without the container header, long names hashed) in memory, written under
// /dev/shm and loaded in a package mode through the exports.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness/SkinInput.h"
#include "platform/Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned round = 0;
  fuzzskin::ScratchRoot* root = fuzzskin::AttachOnce(false);
  if (!root) return 0;
  const fuzzskin::SkinInput input = fuzzskin::ParseSkinInput(data, size);
  const bool header = (size & 1) != 0;
  const bool version4 = size % 3 == 0;
  const std::string file = root->Path() + ((++round & 1) ? "/a.skn" : "/b.skn");
  if (!fuzzskin::WriteBytes(file, fuzzskin::BuildSkinPackage(input, header, version4))) return 0;
  fuzzskin::LoadAndDraw(FromSystemPath(file), input.mode < 0 ? 1 : input.mode, input);
  return 0;
}
