// Draws the library's built-in pictures into resources/PNG/<id>.png, and optionally a contact
// sheet of all of them (enlarged, over a checkerboard, with a mock status bar and bulb button)
// for looking at the design. Usage: resgen <output folder> [--sheet <path prefix>]
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/MemDIBSprite.h"
#include "platform/WinString.h"
#include "tools/common/PngWriter.h"
#include "tools/resgen/GlyphMask.h"
#include "tools/resgen/Icons.h"

namespace {

using resgen::Color;
using resgen::Picture;

// The image only borrows the canvas's pixel pointer, so the canvas has to stay alive until
// WritePng returns. A failed canvas conversion and a failed write both come back as false.
bool Save(const Picture& picture, const std::string& path) {
  CMemDIBSprite canvas;
  if (!picture.ToCanvas(&canvas)) return false;
  pngwriter::BgraImage image;
  image.pixels = canvas.GetPixelBits();
  image.width = canvas.GetWidth();
  image.height = canvas.GetHeight();
  return pngwriter::WritePng(path, image);
}

// No pixel that can be seen may be exact magenta: it is keyed out when drawn at its own size.
bool HasVisibleMagenta(const Picture& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      uint8_t rgba[4];
      picture.Get(x, y, rgba);
      // Any alpha above zero counts as visible, even 1 of 255. The test uses the 8-bit straight
      // values from Get, because rounding can turn a near-magenta float colour into exact magenta.
      if (rgba[3] != 0 && rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 255) return true;
    }
  }
  return false;
}

// Each source pixel becomes a scale x scale block: with x = 180 and scale 4, source column 2 fills
// target columns 188 to 191. The pixel's alpha travels as the colour's opacity, so transparent
// parts let the target show through.
void Lay(const Picture& source, Picture* target, int x, int y, int scale) {
  for (int sy = 0; sy < source.Height(); ++sy) {
    for (int sx = 0; sx < source.Width(); ++sx) {
      uint8_t rgba[4];
      source.Get(sx, sy, rgba);
      const Color c = resgen::Rgb(rgba[0], rgba[1], rgba[2], rgba[3] / 255.0f);
      for (int ky = 0; ky < scale; ++ky) {
        for (int kx = 0; kx < scale; ++kx) target->Blend(x + sx * scale + kx, y + sy * scale + ky, c, 1.0f);
      }
    }
  }
}

void Label(Picture* target, const std::string& text, int x, int y) {
  const std::u16string wide = Utf8ToUtf16(text);
  const resgen::GlyphMask mask = resgen::RenderGlyph(wide.c_str(), u"DejaVu Sans", 12, false);
  target->BlendMask(mask.coverage, mask.width, mask.height, x, y, resgen::Rgb(0x33, 0x33, 0x33));
}

// Stretches columns [fixedLeft, width - fixedRight) of a picture to a new width.
Picture StretchColumns(const Picture& source, int width, int fixedLeft, int fixedRight) {
  Picture out(width, source.Height());
  const int middle = source.Width() - fixedLeft - fixedRight;
  const int wanted = width - fixedLeft - fixedRight;
  for (int x = 0; x < width; ++x) {
    int sx = x;
    // The right edge is tested first. When no middle columns are wanted, every x from fixedLeft on
    // lands here, so the division by wanted below is never reached with zero.
    if (x >= width - fixedRight) {
      sx = x - width + source.Width();
    } else if (x >= fixedLeft) {
      // Nearest-column sampling, rounded down. Going from 62 to 111 columns with 27 and 12 fixed,
      // middle is 23 and wanted is 72: x = 98 reads 27 + 71 * 23 / 72 = 49, and x = 99 takes the
      // right branch and reads column 50.
      sx = fixedLeft + (x - fixedLeft) * middle / wanted;
    }
    for (int y = 0; y < source.Height(); ++y) {
      uint8_t rgba[4];
      source.Get(sx, y, rgba);
      out.Blend(x, y, resgen::Rgb(rgba[0], rgba[1], rgba[2], rgba[3] / 255.0f), 1.0f);
    }
  }
  return out;
}

// Frames lie side by side in the strip, so with frameWidth 20, k = 2 reads columns 40 to 59.
Picture Frame(const Picture& strip, int frameWidth, int k) {
  Picture frame(frameWidth, strip.Height());
  for (int y = 0; y < strip.Height(); ++y) {
    for (int x = 0; x < frameWidth; ++x) {
      uint8_t rgba[4];
      strip.Get(k * frameWidth + x, y, rgba);
      frame.Blend(x, y, resgen::Rgb(rgba[0], rgba[1], rgba[2], rgba[3] / 255.0f), 1.0f);
    }
  }
  return frame;
}

// Sheet part: images [first, last) and, when withMocks, the mock bar and bulb.
bool WriteSheet(const std::vector<resgen::ImageSpec>& specs, const std::vector<Picture>& pictures,
                size_t first, size_t last, bool withMocks, const std::string& path) {
  // specs and pictures are parallel lists: index i must mean the same image in both.
  constexpr int kScale = 4;
  constexpr int kLabelWidth = 180;
  int height = 20;
  int width = 0;
  for (size_t i = first; i < last; ++i) {
    const Picture& p = pictures[i];
    height += p.Height() * kScale + 14;
    // The 40 spare columns are the 16 pixel gap before the actual-size copy plus 24 at the right.
    // Keep this sum in step with the offsets used when drawing below.
    width = std::max(width, kLabelWidth + p.Width() * kScale + p.Width() + 40);
  }
  // The mocks add height only; the sheet's width comes from the picture rows alone.
  if (withMocks) height += 26 * 3 + 27 * 3 + 60;
  Picture sheet(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
      sheet.Blend(x, y, dark ? resgen::Rgb(0xd8, 0xd8, 0xd8) : resgen::Rgb(0xff, 0xff, 0xff), 1.0f);
    }
  }
  int y = 10;
  for (size_t i = first; i < last; ++i) {
    const Picture& p = pictures[i];
    Label(&sheet, std::to_string(specs[i].id) + " " + specs[i].what, 6, y);
    Lay(p, &sheet, kLabelWidth, y, kScale);
    // A flat light patch replaces the checkerboard behind the actual-size copy. It must be painted
    // before that copy is laid on top.
    for (int py = 0; py < p.Height(); ++py) {
      for (int px = 0; px < p.Width(); ++px) {
        sheet.Blend(kLabelWidth + p.Width() * kScale + 16 + px, y + py, resgen::Rgb(0xf3, 0xf3, 0xf3), 1.0f);
      }
    }
    Lay(p, &sheet, kLabelWidth + p.Width() * kScale + 16, y, 1);
    y += p.Height() * kScale + 14;
  }
  if (!withMocks) return Save(sheet, path);
  // A mock status bar: the body stretched to 155 x 26 with six buttons in their four states.
  Picture bar = StretchColumns(pictures[0], 175, 28, 7);
  // These are positions in the whole picture list, not image ids and not relative to first, so
  // reordering the built-in images changes what the mocks show.
  const int order[] = {1, 6, 3, 9, 10, 13};
  for (int b = 0; b < 6; ++b) {
    // b % 4 gives frames 0, 1, 2, 3, 0, 1. The buttons start at column 28, where the fixed left
    // part ends, and the sixth ends at column 147, just before the next pair.
    Frame(pictures[order[b]], 20, b % 4).PasteInto(&bar, 28 + 20 * b, 3);
  }
  Frame(pictures[14], 15, 0).PasteInto(&bar, 148, 3);
  Frame(pictures[15], 15, 1).PasteInto(&bar, 148, 13);
  Label(&sheet, "mock bar", 6, y);
  Lay(bar, &sheet, kLabelWidth, y, 3);
  y += 26 * 3 + 10;
  // The middle is 72 wide to hold six characters at size 12; the text starts at column 27, right
  // after the fixed left part.
  Picture bulb = StretchColumns(Frame(pictures[16], 62, 0), 27 + 72 + 12, 27, 12);
  const resgen::GlyphMask text = resgen::RenderGlyph(u"显示设置选项", u"AR PL UMing CN", 12, false);
  bulb.BlendMask(text.coverage, text.width, text.height, 27, 14 - text.height / 2, resgen::Rgb(0x6b, 0x7a, 0x8c));
  Label(&sheet, "mock bulb", 6, y);
  Lay(bulb, &sheet, kLabelWidth, y, 3);
  return Save(sheet, path);
}

}  // namespace

// Returns 2 for missing arguments, 1 if anything failed and 0 otherwise. A bad picture is reported
// and counted, but the remaining ones are still drawn.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [--sheet <path prefix>]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const char* sheet = (argc >= 4 && std::strcmp(argv[2], "--sheet") == 0) ? argv[3] : nullptr;
  const std::vector<resgen::ImageSpec> specs = resgen::BuiltinImages();
  std::vector<Picture> pictures;
  int failures = 0;
  for (const resgen::ImageSpec& spec : specs) {
    pictures.push_back(resgen::DrawImage(spec));
    // This reference holds only until the next push_back, which may move the vector's elements.
    const Picture& picture = pictures.back();
    if (HasVisibleMagenta(picture)) {
      std::fprintf(stderr, "%d: visible magenta pixel\n", spec.id);
      ++failures;
    }
    const std::string path = folder + "/" + std::to_string(spec.id) + ".png";
    if (!Save(picture, path)) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      ++failures;
    }
  }
  // A std::string must not be built from a null pointer, hence the empty fallback when no sheet
  // was asked for.
  const std::string sheetBase = sheet ? sheet : "";
  // The half-open ranges meet at 8 and 14, so no image is repeated or skipped. The first part that
  // fails stops the later ones, and the whole sheet counts as one failure.
  if (sheet && (!WriteSheet(specs, pictures, 0, 8, false, sheetBase + "-1.png") ||
                !WriteSheet(specs, pictures, 8, 14, false, sheetBase + "-2.png") ||
                !WriteSheet(specs, pictures, 14, pictures.size(), true, sheetBase + "-3.png"))) {
    std::fprintf(stderr, "%s: cannot write the sheet\n", sheet);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
