// One fuzz input as a whole skin: the input is cut into named parts, each part becomes a file
// (or a link, a folder, a generated picture, a large sparse file) of an unpacked skin folder or
// of a skin package, and the skin is then loaded and drawn through the exports.
//
// Framing: the bytes before the first "\n#>" are the single dialog document
// "skinConfig2.0.xml" (none when they are empty). Every "\n#>" starts a part: the rest of its line is the part's header,
// the bytes up to the next "\n#>" its content. A header is a file name below the skin folder
// ('/' or '\' between folders), or one of the directives
//   @link NAME TARGET     a symbolic link NAME to TARGET (folder skins only)
//   @dir NAME             an empty folder
//   @png NAME W H [A]     a W x H RGBA picture of one colour with alpha A (generated, cached)
//   @gif NAME W H N       a W x H screen with N one-pixel frames
//   @big NAME SIZE        a sparse file of SIZE bytes (folder skins only)
//   @opts STYLE SUB CANDS display style, sub-style and candidate count of the previews
//   @mode N               load mode (0 to 3)
// Names are confined to the skin: parts whose names leave it are dropped, so that the harness
// itself never writes outside its own folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzskin {

struct Part {
  enum class Kind { kFile, kLink, kFolder, kBig };
  Kind kind = Kind::kFile;
  std::string name;     // relative, '/' separated, confined
  std::string content;  // file bytes, or the link's target
  uint64_t size = 0;    // kBig
};

struct SkinInput {
  std::vector<Part> parts;
  int style = 0;
  int subStyle = 0;
  int candidates = 9;
  int mode = -1;  // -1: the mode that fits the skin's kind
};

// Cuts an input into parts; generated pictures are made here (and cached between inputs).
SkinInput ParseSkinInput(const uint8_t* data, size_t size);

// A folder of this process under /dev/shm (or the temporary folder) that lives until exit.
class ScratchRoot {
 public:
  ScratchRoot();
  ~ScratchRoot();
  const std::string& Path() const { return root_; }
  bool Ready() const { return !root_.empty(); }

 private:
  std::string root_;
};

// Writes the parts as an unpacked skin at folder (emptied first).
bool WriteSkinFolder(const std::string& folder, const SkinInput& input, const std::string& root);
// Builds a skin package of the file and folder parts (links and sparse files are left out).
std::string BuildSkinPackage(const SkinInput& input, bool containerHeader, bool version4);
bool WriteBytes(const std::string& path, const std::string& bytes);

// Attaches the library once for the process (the given text backend first) and hands out the
// process's scratch folder; null when either could not be made.
ScratchRoot* AttachOnce(bool freeTypeText);

// Loads a skin path through the exports and draws it (Draw) unless the load fell back to the
// built-in skin; then loads the built-in skin again, the state every input starts from.
void LoadAndDraw(const std::u16string& enginePath, int mode, const SkinInput& input);
// Draws a whole-skin preview and the composition and candidate previews of the current skin in
// the input's display style, deleting every picture.
void Draw(const SkinInput& input);

}  // namespace fuzzskin
