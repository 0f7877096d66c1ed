// GIF through giflib's record interface: every frame becomes an 8-bit palette picture of the
// logical screen's size, filled with the transparent index (or the background index) where the
// frame does not cover it. A file with two frames or more keeps them all as frames; the picture
// itself is frame 0. The frames together stay below the kit's pixel limit, and each of them is
// charged to the picture's pixel budget.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ImageDecoders.h"
#include "platform/xImage.h"

namespace {

constexpr int kMaxFrames = 1024;

struct GifInput {
  const BYTE* data;
  size_t size;
  size_t pos;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  GifInput* in = static_cast<GifInput*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(length), in->size - in->pos);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Reads the current frame's lines into a screen-sized picture.
bool ReadFrame(GifFileType* gif, int transparent, CxImage& frame, std::vector<GifPixelType>& line) {
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map == nullptr || map->ColorCount <= 0 || map->ColorCount > 256 || desc.Width <= 0 || desc.Height <= 0) return false;
  const DWORD width = gif->SWidth > 0 ? static_cast<DWORD>(gif->SWidth) : static_cast<DWORD>(desc.Left + desc.Width);
  const DWORD height = gif->SHeight > 0 ? static_cast<DWORD>(gif->SHeight) : static_cast<DWORD>(desc.Top + desc.Height);
  if (frame.Create(width, height, 8, kImageFormatGif) == nullptr) return false;
  ImageColor* palette = frame.MutablePalette();
  for (int i = 0; i < 256; ++i) {
    palette[i] = i < map->ColorCount ? ImageColor{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0}
                                     : ImageColor{0, 0, 0, 0};
  }
  const int count = map->ColorCount;
  int fill = transparent >= 0 ? transparent : gif->SBackGroundColor;
  if (fill < 0 || fill >= count) fill = 0;
  std::memset(frame.GetBits(), fill, static_cast<size_t>(frame.GetPixelBytes()));
  if (transparent >= 0 && transparent < 256) {
    frame.SetTransparentIndex(transparent);
    frame.SetTransparentColor(ImageColor{palette[transparent].blue, palette[transparent].green, palette[transparent].red, 0});
  }

  line.resize(static_cast<size_t>(desc.Width));
  auto storeLine = [&](int y) {
    const int64_t canvasY = static_cast<int64_t>(desc.Top) + y;
    if (canvasY < 0 || canvasY >= static_cast<int64_t>(height)) return true;
    BYTE* row = frame.GetRow(static_cast<DWORD>(height - 1 - canvasY));
    for (int x = 0; x < desc.Width; ++x) {
      if (line[x] >= count) return false;
      const int64_t canvasX = static_cast<int64_t>(desc.Left) + x;
      if (canvasX >= 0 && canvasX < static_cast<int64_t>(width)) row[canvasX] = line[x];
    }
    return true;
  };
  if (desc.Interlace) {
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK || !storeLine(y)) return false;
      }
    }
    return true;
  }
  for (int y = 0; y < desc.Height; ++y) {
    if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK || !storeLine(y)) return false;
  }
  return true;
}

// An empty frame charged to the same budget as the picture.
std::unique_ptr<CxImage> NewFrame(const CxImage& image) {
  auto frame = std::make_unique<CxImage>(kImageFormatGif);
  frame->SetPixelBudget(image.GetPixelBudget());
  return frame;
}

}  // namespace

bool DecodeGifImage(CxImage& image, const BYTE* data, size_t size) {
  if (data == nullptr || size < 6 || std::memcmp(data, "GIF", 3) != 0) return false;
  GifInput input{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadGifBytes, &error));
  if (!gif) return false;
  // Frame 0 is decoded into the image itself; a second frame starts the frame list with a copy
  // of it.
  std::vector<std::unique_ptr<CxImage>> frames;
  std::vector<GifPixelType> line;
  uint64_t totalBytes = 0;
  int transparent = -1;
  int decoded = 0;
  bool done = false;
  while (!done) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) break;
    switch (record) {
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif.get()) != GIF_OK) {
          done = true;
          break;
        }
        std::unique_ptr<CxImage> frame;
        if (decoded > 0) frame = NewFrame(image);
        CxImage& target = decoded == 0 ? image : *frame;
        if (!ReadFrame(gif.get(), transparent, target, line)) {
          if (decoded == 0) return false;
          done = true;
          break;
        }
        totalBytes += target.GetPixelBytes() * (decoded == 1 ? 2 : 1);  // the second frame adds frame 0's copy
        if (totalBytes > CxImage::kMaxPixelBytes) {
          done = true;
          break;
        }
        if (decoded == 1) {
          std::unique_ptr<CxImage> first = NewFrame(image);
          if (!first->Copy(image)) {
            done = true;
            break;
          }
          frames.push_back(std::move(first));
        }
        if (frame) frames.push_back(std::move(frame));
        ++decoded;
        transparent = -1;
        if (decoded >= kMaxFrames) done = true;
        break;
      }
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif.get(), &code, &ext) != GIF_OK) {
          done = true;
          break;
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
          GraphicsControlBlock gcb;
          if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        while (ext != nullptr) {
          if (DGifGetExtensionNext(gif.get(), &ext) != GIF_OK) {
            done = true;
            break;
          }
        }
        break;
      }
      case TERMINATE_RECORD_TYPE:
      default:
        done = true;
        break;
    }
  }
  // A damaged tail after the first frame keeps the frames read so far.
  if (decoded == 0) return false;
  for (auto& f : frames) {
    f->SetPixelBudget(nullptr);  // the budget is the picture owner's, set for this decode
    image.AddFrame(std::move(f));
  }
  return true;
}
