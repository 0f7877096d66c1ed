// How an image is fitted into a larger rectangle as a nine-grid: fixed margins of the source
// picture and a mode for the edges and the centre.
#pragma once

// 1 tiles the edges and the centre; any other value stretches them.
enum StretchMode : int {
  STRETCH_MODE_STRETCH = 0,
  STRETCH_MODE_TILE = 1,
};

struct StretchSettings {
  int mode = STRETCH_MODE_STRETCH;  // a StretchMode value
  int left = 0;  // widths of the fixed margins of the source picture
  int top = 0;
  int right = 0;
  int bottom = 0;
};
