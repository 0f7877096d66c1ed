/*
 * Generates a skin in memory as a list of named files, the pictures and two XML documents, which
 * can then be written as a folder or as one package. SkinWriter encodes the pictures first, then
 * builds the windows' XML, appending picture copies to the same list where controls want their
 * own, and adds the XML files last. Copies hold the same shared pointer to the bytes, so many of
 * them cost hardly any memory, and the folder writer uses that pointer to recognise them.
 */
#include "tests/support/WorstSkin.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/WinString.h"
#include "tests/support/CompoundFileWriter.h"
#include "tests/support/ImageFixtures.h"

namespace testsupport {

namespace {

// The largest picture a skin picture may be, and a fifth of the skin's budget of two of them.
constexpr uint32_t kLargestWidth = 4096, kLargestHeight = 2048;
// Two largest pictures hold 2 * 4096 * 2048 = 16777216 pixels. Five of 1831 x 1832 hold 16771960,
// just below that; five of 1832 x 1832 would hold 16781120 and exceed it.
constexpr uint32_t kFifthWidth = 1831, kFifthHeight = 1832;
constexpr int kGifFrames = 1024;  // the most frames the GIF reader decodes
constexpr int kWhole = 8192;      // a control over the whole of any window

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Opaque pixels of a smooth colour ramp (0x00RRGGBB), so that a JPEG of it stays small.
std::vector<uint32_t> Ramp(uint32_t width, uint32_t height) {
  // The size is widened before the multiplication so that the product is computed as size_t.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Each channel stays below 255, so none spills into its neighbour: x = 4095 at width 4096
      // gives 1044225 / 4096 = 254.
      const uint32_t r = x * 255 / width, g = y * 255 / height, b = (x + y) * 255 / (width + height);
      pixels[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
    }
  }
  return pixels;
}

// At 16 bits a channel an RGBA pixel takes 8 bytes, so this picture decodes to 64 MiB of samples.
std::string LargestPng() { return Text(MakeZeroPng(kLargestWidth, kLargestHeight, 6, 16, true)); }
std::string ProgressiveJpeg(uint32_t width, uint32_t height) {
  return Text(MakeJpeg(width, height, Ramp(width, height), false, true));
}

// Frame 0 covers the screen; the others are one pixel each.
std::string ManyFramesGif(uint32_t width, uint32_t height) {
  std::vector<GifFrame> frames(kGifFrames);
  frames[0].width = static_cast<int>(width), frames[0].height = static_cast<int>(height);
  frames[0].indices.assign(static_cast<size_t>(width) * height, 1);
  for (size_t i = 1; i < frames.size(); ++i) {
    // The remainder keeps the pixel inside the screen. At width 1831 the frames 1 to 1023 each get
    // a column of their own, and index 2 differs from the 1 that frame 0 painted there.
    frames[i].left = static_cast<int>(i % width), frames[i].width = 1, frames[i].height = 1, frames[i].indices = {2};
  }
  return Text(MakeGif(static_cast<int>(width), static_cast<int>(height), {0x000000, 0x3060C0, 0xC06030, 0xFFFFFF},
                      frames));
}

std::string Bmp32(uint32_t width, uint32_t height) {
  BmpSpec spec;
  spec.width = static_cast<int32_t>(width), spec.height = static_cast<int32_t>(height), spec.bpp = 32;
  // Rows of 32-bit pixels already end on a four-byte boundary, so four bytes a pixel fill the
  // bitmap without padding.
  spec.pixels.assign(4 * static_cast<size_t>(width) * height, 0x80);
  return Text(MakeBmp(spec));
}

std::string Icon32(uint32_t width, uint32_t height) {
  const size_t count = static_cast<size_t>(width) * height;
  const std::vector<uint32_t> pixels(count, 0xFF4080C0u);
  // A zero in an icon's mask means opaque, which agrees with the alpha of 0xFF in the pixels.
  const std::vector<uint8_t> mask(count, 0);
  return Text(MakeIco(MakeIconDib(static_cast<int>(width), static_cast<int>(height), 32, {}, pixels, mask),
                      static_cast<int>(width), static_cast<int>(height), 32));
}

std::string SmallPng() {
  PngSpec spec;
  spec.width = 3, spec.height = 3, spec.colorType = 2;
  // Red runs 0, 40, 80 along each row while green and blue stay constant, so the three columns can
  // be told apart. Nine pixels of three samples make 27 values.
  for (int i = 0; i < 9; ++i) spec.samples.insert(spec.samples.end(), {uint32_t(40 * (i % 3)), 90, 200});
  return Text(MakePng(spec));
}

// The pictures of a set, named as WorstSkinPictureNames gives them.
std::vector<std::string> PictureBytes(WorstPictures pictures) {
  switch (pictures) {
    case WorstPictures::kTwoLargest:
      return {LargestPng(), ProgressiveJpeg(kLargestWidth, kLargestHeight)};
    case WorstPictures::kEveryFormat:
      return {Text(MakeZeroPng(kFifthWidth, kFifthHeight, 6, 16, true)), ProgressiveJpeg(kFifthWidth, kFifthHeight),
              Bmp32(kFifthWidth, kFifthHeight), Icon32(kFifthWidth, kFifthHeight),
              ManyFramesGif(kFifthWidth, kFifthHeight)};
    case WorstPictures::kSmall:
      return {SmallPng()};
  }
  return {};
}

// Text is joined without escaping, here and in Attr and Control, so names and values must not
// contain quotes, ampersands or angle brackets. The attributes argument is finished XML from Attr.
std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
// Plain numbers, a literal 0 included, select this overload because int is an exact match, while a
// string would need a conversion.
std::string Attr(const std::string& name, int value) { return Attr(name, std::to_string(value)); }
// Members and children are finished XML. A control without children gets no CTRL_CHILD element at
// all.
std::string Control(const std::string& cls, const std::string& name, const std::string& members,
                    const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + Member("Name", Attr("name", name)) + members +
         "</CTRL_PROPE>" + (children.empty() ? "" : "<CTRL_CHILD>" + children + "</CTRL_CHILD>") + "</CONTROL>";
}
std::string Stretch(int mode) {
  return Member("Stretch", Attr("mode", mode) + Attr("left", 1) + Attr("top", 1) + Attr("right", 1) + Attr("bottom", 1));
}
std::string Whole() {
  return Member("Location", Attr("x", 0) + Attr("y", 0) + Attr("Align", 0)) +
         Member("Size", Attr("w", kWhole) + Attr("h", kWhole));
}
std::string Fonts() {
  const std::string face = Attr("chfont_name", "宋体") + Attr("enfont_name", "Arial") + Attr("chfont_size", 12) +
                           Attr("enfont_size", 12) + Attr("chfont_bold", 0) + Attr("enfont_bold", 0);
  return Member("CompFont", face + Attr("english_color", "0x6d4a1f") + Attr("chinese_color", "0x333333")) +
         Member("CandFont", face + Attr("normal_color", "0x333333") + Attr("hot_color", "0x8a7a00"));
}
std::string WindowMembers(const std::string& background, int stretchMode) {
  return Member("TextOutMargin", Attr("left", 10) + Attr("top", 6) + Attr("right", 10) + Attr("bottom", 6)) +
         Stretch(stretchMode) + Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", background));
}

// Holds the growing file list while the XML is put together. The list starts with one entry for
// each name in names_, and PictureFor relies on finding those originals there.
class SkinWriter {
 public:
  SkinWriter(const WorstSkinSpec& spec) : spec_(spec), names_(WorstSkinPictureNames(spec.pictures)) {
    const std::vector<std::string> bytes = PictureBytes(spec.pictures);
    // Names and bytes are paired by index, so WorstSkinPictureNames and PictureBytes must list a
    // set in the same order and with the same length.
    for (size_t i = 0; i < names_.size(); ++i) {
      files_.push_back({names_[i], std::make_shared<const std::string>(bytes[i])});
    }
  }

  // Can be called once for each writer, because the file list is moved out at the end and
  // boxCount_ is not reset.
  WorstSkinFiles Build() {
    const std::string background = names_.front();
    std::string status = Boxes("status");
    for (int i = 0; i < spec_.statusButtons; ++i) {
      status += Control("Button", "button" + std::to_string(i),
                        Whole() + Stretch(spec_.stretchMode) +
                            Member("ZV_BTN_BKGROUND", Attr("ZVCS_UNDIFINE", PictureFor(i))));
    }
    // The default equals the largest picture, 4096 x 2048, so the status bar matches a background
    // of that size.
    int statusW = int{kLargestWidth}, statusH = int{kLargestHeight};
    if (spec_.windows == WorstWindows::kStatusTakesAll) statusW = 3840, statusH = 2160;
    // 1920 x 1080 is 2073600 pixels, a quarter of the 8294400 in 3840 x 2160.
    if (spec_.windows == WorstWindows::kShared) statusW = 1920, statusH = 1080;
    const std::string statusMembers = Member("Size", Attr("w", statusW) + Attr("h", statusH)) +
                                      Stretch(spec_.stretchMode) +
                                      Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", background));
    std::string unite = Boxes("unite") + PicFrames();
    // Windows grow to their backgrounds, so the others name the picture in each mode except the
    // one where the status bar takes the whole area.
    const std::string windowBackground = spec_.windows != WorstWindows::kStatusTakesAll ? background : "";
    // The divided window has no members of its own; its composition and candidate windows are
    // nested as children, each with its own fonts, background and boxes.
    const std::string dialogs =
        Control("StatusDialog", "输入法状态栏", statusMembers, status) +
        Control("UniteDialog", "同窗口的主窗体", Fonts() + WindowMembers(windowBackground, spec_.stretchMode), unite) +
        Control("DivideDialog", "分窗口的主窗体", "",
                Control("CompDialog", "输入窗", Fonts() + WindowMembers(windowBackground, spec_.stretchMode),
                        Boxes("comp")) +
                    Control("CandDialog", "候选窗", Fonts() + WindowMembers(windowBackground, spec_.stretchMode),
                            Boxes("cand")));
    // The XML files are added after the windows are built, so they follow the pictures and any
    // copies that PictureFor appended.
    Add("skininfo-ver2.0.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"2.0\" "
                        "guid=\"6b1f0d2a-8c3e-4d5f-a061-7b8c9d0e1f23\" name=\"worst\" type=\"1\"/></SKININFO>");
    Add("skinConfig2.0.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>" + dialogs + "</SKIN>");
    return std::move(files_);
  }

 private:
  // The picture the n-th control draws: one of the set in turn, or a copy of it of its own.
  std::string PictureFor(int n) {
    // With five pictures, n = 7 selects index 2, fifth.bmp; with ownPictures the result is
    // own/7_fifth.bmp. The reference points into names_, so appending to files_ does not disturb
    // it.
    const std::string& shared = names_[static_cast<size_t>(n) % names_.size()];
    if (!spec_.ownPictures) return shared;
    const std::string own = "own/" + std::to_string(n) + "_" + shared;
    for (const WorstSkinFile& file : files_) {
      if (file.name == shared) {
        files_.push_back({own, file.bytes});
        // The loop has to end here: push_back may reallocate files_, which would leave the loop's
        // iterators and the file reference dangling.
        break;
      }
    }
    return own;
  }

  void Add(const std::string& name, std::string bytes) {
    files_.push_back({name, std::make_shared<const std::string>(std::move(bytes))});
  }

  std::string Boxes(const std::string& window) {
    std::string boxes;
    for (int i = 0; i < spec_.imageBoxes; ++i) {
      // The counter runs on from window to window, so no two boxes have the same number. With
      // three boxes a window, the status bar takes 0 to 2 and the united window 3 to 5.
      boxes += Control("ImageBox", window + std::to_string(i),
                       Whole() + Stretch(spec_.stretchMode) +
                           Member("ZV_IMAGEBOX_BKGROUND", Attr("ZVCS_NORMAL", PictureFor(boxCount_++))));
    }
    return boxes;
  }

  std::string PicFrames() {
    std::string frames;
    // The last picture serves as both mask and default picture and the first as the frame; in the
    // one-picture set these are the same file.
    const std::string& last = names_.back();
    for (int i = 0; i < spec_.picFrames; ++i) {
      frames += Control("PicFrame", "frame" + std::to_string(i),
                        Whole() + Member("ZV_PICFRAME_FRAME", Attr("ZVCS_NORMAL", names_.front())) +
                            Member("ZV_PICFRAME_MASK", Attr("ZVCS_NORMAL", last)) +
                            Member("ZV_PICFRAME_DEFAULTPIC", Attr("ZVCS_NORMAL", last)));
    }
    return frames;
  }

  WorstSkinSpec spec_;
  std::vector<std::string> names_;
  WorstSkinFiles files_;
  int boxCount_ = 0;
};

}  // namespace

// Order matters beyond matching PictureBytes: the first name becomes the window background and the
// last the mask of the picture frames.
std::vector<std::string> WorstSkinPictureNames(WorstPictures pictures) {
  switch (pictures) {
    case WorstPictures::kTwoLargest:
      return {"largest.png", "largest.jpg"};
    case WorstPictures::kEveryFormat:
      return {"fifth.png", "fifth.jpg", "fifth.bmp", "fifth.ico", "fifth.gif"};
    case WorstPictures::kSmall:
      return {"small.png"};
  }
  return {};
}

WorstSkinFiles MakeWorstSkin(const WorstSkinSpec& spec) { return SkinWriter(spec).Build(); }

bool WriteWorstSkinFolder(const std::string& folder, const WorstSkinFiles& files) {
  namespace fs = std::filesystem;
  // Copies of one picture become links to one file: a skin of many large copies costs the
  // engine its reads, not the test its disk.
  std::map<const std::string*, fs::path> written;
  // Failures to create a folder or remove an old file are not checked by themselves; they surface
  // when the target cannot be written.
  std::error_code error;
  for (const WorstSkinFile& file : files) {
    const fs::path target = fs::path(folder) / file.name;
    fs::create_directories(target.parent_path(), error);
    // An old target must go first. A hard link cannot be created over an existing name, and
    // writing into a file left from an earlier run would change every other name linked to it.
    fs::remove(target, error);
    if (const auto same = written.find(file.bytes.get()); same != written.end()) {
      fs::create_hard_link(same->second, target, error);
      // Where linking fails, for instance on a file system without hard links, the code goes on to
      // write a full copy.
      if (!error) continue;
    }
    std::ofstream out(target, std::ios::binary);
    out.write(file.bytes->data(), static_cast<std::streamsize>(file.bytes->size()));
    if (!out) return false;
    written.emplace(file.bytes.get(), target);
  }
  return true;
}

bool WriteWorstSkinPackage(const std::string& file, const WorstSkinFiles& files) {
  CompoundFileWriter writer;
  for (const WorstSkinFile& file : files) {
    // Package paths separate folders with a backslash, so own/3_small.png is stored as
    // own\3_small.png. The loop variable hides the file parameter, which is the package's path
    // again after the loop.
    std::u16string path = Utf8ToUtf16(file.name);
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    writer.AddFile(path, *file.bytes);
  }
  return writer.WriteTo(file);
}

}  // namespace testsupport
