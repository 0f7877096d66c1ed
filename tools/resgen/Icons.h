// The built-in pictures: every PNG resource of the library, its size, its four-state frame
// layout (normal, mouse-over, pressed, disabled from left to right) and its design.
#pragma once

#include <functional>
#include <vector>

#include "tools/resgen/Raster.h"

namespace resgen {

enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

struct ImageSpec {
  int id;
  int frameWidth;
  int frameHeight;
  int frames;  // 1 for a single picture, 4 for a four-state strip
  const char* what;
  std::function<void(Picture* frame, State state)> draw;
};

std::vector<ImageSpec> BuiltinImages();

// The whole picture of a resource: its frames side by side.
Picture DrawImage(const ImageSpec& spec);

}  // namespace resgen
