/*
 * Checks the pictures and the XML carried in the built-in resource table, without going through
 * the engine's own windows or image class. A picture is looked up by number, decoded with libpng's
 * simplified interface and held against a table of frame sizes. Lookup and decoding both report
 * failure through the ok flag of the result, so the tests assert it before they touch a pixel. The
 * frames of a picture lie side by side, so frame k starts at column k * frameWidth. The tests only
 * read the table and can run in any order.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "defaultskin/DefaultSkinXml.h"
#include "platform/Module.h"

namespace {

struct Decoded {
  bool ok = false;
  png_uint_32 format = 0;  // the file's own format flags
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first

  // Does no bounds check and needs a decoded picture. In a strip 80 pixels wide, (20, 1) is byte
  // (80 + 20) * 4 = 400.
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Decoded DecodePng(const void* data, size_t size) {
  Decoded out;
  png_image image;
  // libpng requires the structure to be zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return out;
  // Has to be saved before image.format is overwritten below. Reading the header fills in the
  // file's own format; setting PNG_FORMAT_RGBA then asks libpng to convert, after which the
  // original would be lost.
  out.format = image.format;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first, which is what At relies on. No
  // background colour or colour map is needed, because the output keeps its alpha and is not a
  // palette.
  out.ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return out;
}

// One row of the table below. Only opaque = true is tested; false makes no demand, so a picture
// without transparency would pass there too.
struct Expected {
  int id;
  int frameWidth;
  int frameHeight;
  int frames;
  bool opaque;
};

// Every picture the windows load, with its size and frame layout.
constexpr Expected kImages[] = {
    {8802, 36, 26, 1, false},                                                         // status-bar body
    {8804, 20, 20, 4, true},  {8805, 20, 20, 4, true},  {8806, 20, 20, 4, true},      // status buttons
    {8807, 20, 20, 4, true},  {8808, 20, 20, 4, true},  {8809, 20, 20, 4, true},
    {8810, 20, 20, 4, true},  {8811, 20, 20, 4, true},  {8812, 20, 20, 4, true},
    {8813, 20, 20, 4, true},  {8814, 20, 20, 4, true},  {8815, 20, 20, 4, true},
    {8816, 20, 20, 4, true},
    {8818, 15, 10, 4, false}, {8819, 15, 10, 4, false},                               // minimise, menu
    {8600, 62, 27, 4, false}, {8601, 62, 27, 4, false},                               // bulb, help image
    {8602, 17, 17, 4, false}, {8603, 18, 19, 4, false},                               // candidate, photo frame
    {8800, 7, 11, 4, false},  {8801, 7, 11, 4, false},                                // page up, page down
};

Decoded LoadBuiltinPng(int id) {
  HMODULE module = GetBuiltinResourceTable();
  HRSRC resource = FindResource(module, id, "PNG");
  // A missing resource gives the same ok = false as a picture that cannot be decoded.
  if (!resource) return Decoded();
  return DecodePng(LoadResource(module, resource), SizeofResource(module, resource));
}

// Compares two frames row by row, alpha included. The rows of a frame are not contiguous in
// memory, so one memcmp cannot cover the whole frame.
bool SameFrame(const Decoded& image, int frameWidth, int a, int b) {
  for (int y = 0; y < image.height; ++y) {
    if (std::memcmp(image.At(a * frameWidth, y), image.At(b * frameWidth, y), static_cast<size_t>(frameWidth) * 4)) {
      return false;
    }
  }
  return true;
}

TEST(ResourcesTest, EveryPictureHasItsSizeAndFrameLayoutAsTruecolourWithAlpha) {
  for (const Expected& e : kImages) {
    SCOPED_TRACE(e.id);
    const Decoded image = LoadBuiltinPng(e.id);
    ASSERT_TRUE(image.ok);
    // 8-bit RGBA in the file itself: a palette picture would get index 1 keyed out.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_LINEAR, 0u);
    // The exact match also rules out grey pictures and pictures without alpha. The two checks
    // before it only make a palette or 16-bit file easier to recognise in the output.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    EXPECT_EQ(image.width, e.frameWidth * e.frames);
    EXPECT_EQ(image.height, e.frameHeight);
    // The four states look different from each other.
    for (int a = 0; a + 1 < e.frames; ++a) {
      // Each pair is compared once: four frames give six comparisons, a single frame none.
      for (int b = a + 1; b < e.frames; ++b) EXPECT_FALSE(SameFrame(image, e.frameWidth, a, b)) << a << " " << b;
    }
    bool magenta = false;
    bool allOpaque = true;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.At(x, y);
        // Fully transparent magenta is allowed, since it cannot be seen anyway.
        if (p[3] != 0 && p[0] == 255 && p[1] == 0 && p[2] == 255) magenta = true;
        if (p[3] != 255) allOpaque = false;
      }
    }
    EXPECT_FALSE(magenta) << "a visible pixel would be keyed out";
    if (e.opaque) {
      EXPECT_TRUE(allOpaque);
    }
  }
}

TEST(ResourcesTest, SkinChangeButtonAndControlTemplateAreNotCarried) {
  HMODULE module = GetBuiltinResourceTable();
  EXPECT_EQ(FindResource(module, 8817, "PNG"), nullptr);
  EXPECT_EQ(FindResource(module, 8500, "XML_FILE"), nullptr);
  // This lookup must succeed, which shows that the table can be searched for the type "XML_FILE"
  // and that the null result above means an absent entry.
  EXPECT_NE(FindResource(module, kDefaultSkinXmlId, "XML_FILE"), nullptr);
}

// The stretched parts of the nine-grids (the status-bar body between its fixed 28 and 7
// columns, the bulb and help images between 27 and 12) must be uniform so that any width looks
// the same.
TEST(ResourcesTest, StretchedColumnsAreUniform) {
  struct Grid {
    int id;
    int frameWidth;
    int frames;
    int fixedLeft;
    int fixedRight;
  };
  const Grid grids[] = {{8802, 36, 1, 28, 7}, {8600, 62, 4, 27, 12}, {8601, 62, 4, 27, 12}};
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.id);
    const Decoded image = LoadBuiltinPng(g.id);
    ASSERT_TRUE(image.ok);
    for (int k = 0; k < g.frames; ++k) {
      // The stretched part runs from first up to, but not including, end. For frame 1 of 8600 that
      // is 62 + 27 = 89 to 124 - 12 = 112. For 8802 it is 28 to 29, a single column, so there is
      // nothing to compare.
      const int first = k * g.frameWidth + g.fixedLeft;
      const int end = (k + 1) * g.frameWidth - g.fixedRight;
      for (int x = first + 1; x < end; ++x) {
        for (int y = 0; y < image.height; ++y) {
          // Each pixel is compared with the first stretched column of its own row. Rows may differ
          // from each other, so a vertical gradient passes.
          ASSERT_EQ(std::memcmp(image.At(x, y), image.At(first, y), 4), 0) << "frame " << k << " x " << x << " y " << y;
        }
      }
    }
  }
}

}  // namespace
