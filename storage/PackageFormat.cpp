/*
 * Reads skin packages and derives the names of the elements inside them. A file is loaded whole,
 * and its container header is stripped when the header and the total length agree; otherwise the
 * file's own bytes are handed out. Names that are too long are replaced by an MD5 digest written
 * in base 48, through MD5Digest and EncodeDigestBase48. Two helpers measure streams by seeking.
 */
#include "storage/PackageFormat.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>

#include "platform/CompoundFile.h"
#include "storage/PathFunctions.h"

namespace {

// The order of the digits is part of the format: changing it changes every digest name, and
// elements stored under the old names would no longer be found.
constexpr char16_t kDigits48[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~@$%`(){}[]_";
// 48^22 is below 2^128 and 48^23 above it, so 23 digits hold any digest. The result is also
// shorter than kLongElementName.
constexpr int kDigestDigits = 23;
constexpr uint64_t kAllOnes = ~uint64_t{0};

uint32_t Get32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

BOOL ExtractPackagePayload(const BYTE* data, uint64_t size, std::unique_ptr<BYTE[]>* payload,
                           uint64_t* payloadSize) {
  // The size test comes first because the header fields below are read without further bounds
  // checks.
  if (!data || !payload || !payloadSize || size <= kContainerHeaderSize) return FALSE;
  if (Get32(data) != kContainerMagic || (data[4] | (data[5] << 8)) != kContainerVersion) return FALSE;
  uint64_t extra = Get32(data + 8);
  uint64_t length = Get32(data + 12);
  // The match must be exact: with extra 24 and length 1000 only a file of 1300 bytes passes, and
  // trailing bytes make it no container.
  if (size != kContainerHeaderSize + extra + length) return FALSE;  // 64-bit: no overflow
  // An empty payload still gets a non-null block and counts as success, so callers must look at
  // the size.
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[length ? length : 1]);
  if (!block) return FALSE;
  if (length) std::memcpy(block.get(), data + kContainerHeaderSize + extra, length);
  *payload = std::move(block);
  *payloadSize = length;
  return TRUE;
}

BOOL ReadPackageToHGlobal(const WCHAR* path, std::unique_ptr<BYTE[]>* bytes, uint64_t* size) {
  if (!bytes || !size) return FALSE;
  std::unique_ptr<BYTE[]> whole;
  uint64_t wholeSize = 0;
  if (!ReadWholeFile(path, &whole, &wholeSize, kMaxPackageBytes) || wholeSize == 0) return FALSE;
  std::unique_ptr<BYTE[]> payload;
  uint64_t payloadSize = 0;
  // A plain compound file fails the header test and is handed out whole; so is a container with an
  // empty payload.
  if (ExtractPackagePayload(whole.get(), wholeSize, &payload, &payloadSize) && payloadSize > 0) {
    *bytes = std::move(payload);
    *size = payloadSize;
  } else {
    *bytes = std::move(whole);
    *size = wholeSize;
  }
  return TRUE;
}

std::unique_ptr<CByteBuffer> MD5Digest(const void* bytes, size_t count) {
  std::unique_ptr<CByteBuffer> digest;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!bytes && count) return nullptr;
  static const unsigned char kNothing = 0;
  // With a count of 0 the digest is taken over no bytes, and kNothing only supplies a non-null
  // pointer.
  if (EVP_Digest(count ? bytes : &kNothing, count, md, &length, EVP_md5(), nullptr) != 1 || length != 16) {
    return nullptr;
  }
  if (!CByteBuffer::AssignNew(digest, 16, md)) return nullptr;
  return digest;
}

std::unique_ptr<CByteBuffer> MD5OfBuffer(const CByteBuffer* buffer) {
  if (!buffer) return nullptr;
  return MD5Digest(buffer->data.get(), buffer->size);
}

std::u16string EncodeDigestBase48(const CByteBuffer* digest) {
  if (!digest || !digest->data || digest->size != 16) return std::u16string();
  unsigned __int128 n = 0;
  // Starting at byte 15 leaves byte 0 as the least significant. A digest of 49 followed by zero
  // bytes gives the number 49, whose text starts with "11" and goes on with zeros.
  for (int k = 15; k >= 0; --k) n = (n << 8) | digest->data[k];
  std::u16string text;
  for (int k = 0; k < kDigestDigits; ++k) {
    text.push_back(kDigits48[static_cast<int>(n % 48)]);
    n /= 48;
  }
  return text;
}

std::u16string MakeStorageElementName(std::u16string_view name) {
  // 31 units are kept as they are, 32 are digested. Letter case is not folded, so names differing
  // only in case get different digests.
  if (name.size() < kLongElementName) return std::u16string(name);
  // The little-endian bytes of the units, two per unit, without a terminator.
  std::unique_ptr<BYTE[]> le(new (std::nothrow) BYTE[name.size() * 2]);
  if (!le) return std::u16string();
  for (size_t k = 0; k < name.size(); ++k) {
    le[2 * k] = static_cast<BYTE>(name[k] & 0xFF);
    le[2 * k + 1] = static_cast<BYTE>(name[k] >> 8);
  }
  std::unique_ptr<CByteBuffer> digest = MD5Digest(le.get(), name.size() * 2);
  // A failed digest arrives here as null and comes out as an empty name.
  return EncodeDigestBase48(digest.get());
}

uint64_t GetStreamSize(IStream* stream) {
  if (!stream) return kAllOnes;
  ULONGLONG current = 0;
  ULONGLONG end = 0;
  if (FAILED(stream->Seek(0, STREAM_SEEK_CUR, &current))) return kAllOnes;
  if (FAILED(stream->Seek(0, STREAM_SEEK_END, &end))) return kAllOnes;
  // Puts the caller's position back, so measuring does not disturb a read in progress.
  if (FAILED(stream->Seek(static_cast<LONGLONG>(current), STREAM_SEEK_SET, nullptr))) return kAllOnes;
  return end;
}

// Unlike GetStreamSize this leaves the stream at its end. A result of 0 can also mean an empty
// stream.
uint64_t StreamSeekToEnd(IStream* stream) {
  if (!stream) return kAllOnes;
  ULONGLONG end = 0;
  if (FAILED(stream->Seek(0, STREAM_SEEK_END, &end))) return 0;
  return end;
}
