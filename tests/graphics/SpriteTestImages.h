// Small pictures made in memory for the sprite tests: PNG and GIF bytes, temporary folders,
// and resource tables that stand in for the library's module.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Module.h"
#include "platform/WinString.h"

namespace sprite_test {

// One pixel as R, G, B, A.
struct Rgba {
  uint8_t r, g, b, a;
};

// An RGBA PNG of rows top-down.
inline std::vector<uint8_t> EncodePng(int width, int height, const std::vector<Rgba>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// A width x height PNG of one colour, with pixel (x, y) set to mark when x >= 0.
inline std::vector<uint8_t> SolidPng(int width, int height, Rgba fill, int x = -1, int y = -1,
                                     Rgba mark = {0, 0, 0, 255}) {
  std::vector<Rgba> pixels(static_cast<size_t>(width) * height, fill);
  if (x >= 0) pixels[static_cast<size_t>(y) * width + x] = mark;
  return EncodePng(width, height, pixels);
}

inline int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF with a 4-colour palette (R, G, B) and one frame per index list (rows top-down).
inline std::vector<uint8_t> EncodeGif(int width, int height, const std::vector<Rgba>& palette,
                                      const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) return {};
  GifColorType colours[4] = {};
  for (size_t i = 0; i < palette.size() && i < 4; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
  for (const auto& frame : frames) {
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y) {
      std::vector<GifPixelType> row(frame.begin() + y * width, frame.begin() + (y + 1) * width);
      ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
  return ok ? out : std::vector<uint8_t>{};
}

// A folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sprites-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The folder in the engine's form ('\' separators).
  std::u16string EnginePath() const { return ToEngine(path_); }
  // Writes bytes to relative (with '/' separators), creating its folders.
  std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return full.string();
  }
  static std::u16string ToEngine(const std::string& systemPath) {
    std::u16string text = Utf8ToUtf16(systemPath);
    for (auto& c : text) {
      if (c == u'/') c = u'\\';
    }
    return text;
  }

 private:
  std::string path_;
};

// A module of "PNG" resources made of byte blocks the test keeps alive.
class TestModule {
 public:
  void Add(int id, const std::vector<uint8_t>& bytes, const char* type = "PNG") {
    blocks_.push_back(bytes);
    ids_.push_back(id);
    types_.push_back(type);
  }
  HMODULE Handle() {
    entries_.clear();
    for (size_t i = 0; i < blocks_.size(); ++i) {
      entries_.push_back(ResourceEntry{types_[i], ids_[i], blocks_[i].data(), blocks_[i].size()});
    }
    table_ = ResourceTable{entries_.data(), entries_.size()};
    return &table_;
  }

 private:
  std::vector<std::vector<uint8_t>> blocks_;
  std::vector<int> ids_;
  std::vector<const char*> types_;
  std::vector<ResourceEntry> entries_;
  ResourceTable table_{};
};

}  // namespace sprite_test
