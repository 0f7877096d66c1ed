// A whole unpacked skin from one input (see harness/SkinInput.h for the framing): the dialog
// documents, the skin information document, pictures (generated ones of hostile size too),
// folders, links and huge sparse files are written to a folder in memory (/dev/shm), loaded in
// folder mode through the exports and drawn with the deterministic text backend.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness/SkinInput.h"
#include "platform/Path.h"

#ifndef SKNENG_FUZZ_FREETYPE
#define SKNENG_FUZZ_FREETYPE 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned round = 0;
  fuzzskin::ScratchRoot* root = fuzzskin::AttachOnce(SKNENG_FUZZ_FREETYPE != 0);
  if (!root) return 0;
  const fuzzskin::SkinInput input = fuzzskin::ParseSkinInput(data, size);
  // Two folders in turn, so that every input is a new path and so a real load.
  const std::string folder = root->Path() + ((++round & 1) ? "/skinA" : "/skinB");
  if (!fuzzskin::WriteSkinFolder(folder, input, root->Path())) return 0;
  fuzzskin::LoadAndDraw(FromSystemPath(folder), input.mode < 0 ? 2 : input.mode, input);
  return 0;
}
