// Icon and cursor files: the first image of the directory, a bitmap with its AND mask or an
// embedded PNG.
#include <cstdint>
#include <cstring>

#include "platform/ImageDecoders.h"
#include "platform/xImage.h"

namespace {

constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// Checks the directory, then picks the decoder from the first bytes of the image itself, not from
// the entry's fields.
bool DecodeIcoImage(CxImage& image, const BYTE* data, size_t size) {
  if (data == nullptr || size < 6 + 16) return false;
  const uint16_t reserved = ReadLe16(data);
  const uint16_t type = ReadLe16(data + 2);
  const uint16_t count = ReadLe16(data + 4);
  if (reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  // The whole directory must be present, though just its first entry is used: two entries end at
  // byte 38.
  if (6 + static_cast<uint64_t>(count) * 16 > size) return false;
  const BYTE* entry = data + 6;
  const uint64_t bytes = ReadLe32(entry + 8);
  const uint64_t offset = ReadLe32(entry + 12);
  // The image may not overlap the directory. The sum is 64-bit, so two large 32-bit fields cannot
  // wrap past the check.
  if (offset < 6 + static_cast<uint64_t>(count) * 16 || bytes == 0 || offset + bytes > size) return false;
  const BYTE* body = data + offset;
  const size_t bodySize = static_cast<size_t>(bytes);
  bool ok;
  if (bodySize >= sizeof(kPngSignature) && std::memcmp(body, kPngSignature, sizeof(kPngSignature)) == 0) {
    ok = DecodePngImage(image, body, bodySize);
  } else {
    ok = DecodeDib(image, body, bodySize, 0, true);
  }
  return ok;
}
