// The costliest skins the engine's limits let through, crafted by code: windows that together
// take the whole area a skin's windows may have, pictures at the largest size a picture may have
// and together at the skin's decode budget (in the formats that cost most to decode), and many
// controls drawing them stretched and smoothed over whole windows. Written as an unpacked folder
// or as a package.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// One file of a skin: its relative path ('/' between folders) and its bytes, which copies of one
// picture share.
struct WorstSkinFile {
  std::string name;
  std::shared_ptr<const std::string> bytes;
};
using WorstSkinFiles = std::vector<WorstSkinFile>;

enum class WorstPictures {
  // Two pictures of the largest size (the whole budget): a 16-bit interlaced PNG with alpha and a
  // progressive JPEG.
  kTwoLargest,
  // Five pictures of a fifth of the budget each: PNG, progressive JPEG, a GIF of many frames on a
  // screen of that size, a 32-bit BMP and an icon holding a 32-bit bitmap.
  kEveryFormat,
  // One small picture (3 x 3): the cost is all in the drawing.
  kSmall,
};

enum class WorstWindows {
  kStatusTakesAll,  // the status bar asks for a whole 3840 x 2160 screen
  kBackgrounds,     // every window grows to its background picture (the status bar's size)
  kShared,          // the status bar takes a quarter of the area, the others grow to their backgrounds
};

struct WorstSkinSpec {
  WorstWindows windows = WorstWindows::kBackgrounds;
  WorstPictures pictures = WorstPictures::kTwoLargest;
  // Image boxes in each of the four windows, each over the whole window (8192 x 8192),
  // stretched and smoothed.
  int imageBoxes = 0;
  // Each image box with its own picture file (the same bytes under another name): the pictures
  // after the first that fit are refused by the budget.
  bool ownPictures = false;
  // 1 tiles the boxes' pictures (with margins of 1, the middle of a 3 x 3 picture is a single
  // pixel), else they are stretched.
  int stretchMode = 0;
  // Picture frames in the united window sharing one mask and one default picture.
  int picFrames = 0;
  // Buttons on the status bar (beside the image boxes), each over the whole bar.
  int statusButtons = 0;
};

// The names of the pictures of that set, in the order the windows use them.
std::vector<std::string> WorstSkinPictureNames(WorstPictures pictures);
WorstSkinFiles MakeWorstSkin(const WorstSkinSpec& spec);

// The files below folder (created as needed); false when one cannot be written.
bool WriteWorstSkinFolder(const std::string& folder, const WorstSkinFiles& files);
// A skin package of the files; false when it cannot be written.
bool WriteWorstSkinPackage(const std::string& file, const WorstSkinFiles& files);

}  // namespace testsupport
