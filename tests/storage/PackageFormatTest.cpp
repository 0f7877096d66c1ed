// Container header, element names and stream-size helpers.
#include "storage/PackageFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storage/ByteBuffer.h"

namespace {

// Builds a file with little-endian header fields: magic at 0, version at 4, extra length at 8,
// payload length at 12. The other bytes count upwards modulo 256, so a payload cut out at a
// slightly wrong offset does not compare equal. size must be at least 16.
std::vector<BYTE> Container(uint64_t size, uint32_t extra, uint32_t payload, uint32_t magic = kContainerMagic,
                            uint16_t version = 1) {
  std::vector<BYTE> b(size, 0);
  for (uint64_t k = 0; k < size; ++k) b[k] = static_cast<BYTE>(k);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, magic);
  b[4] = version & 0xFF;
  b[5] = version >> 8;
  put32(8, extra);
  put32(12, payload);
  return b;
}

TEST(ContainerHeader, LengthsMustAddUpExactly) {
  // A container needs 276 + extra + payload to equal the file size. The 276-byte file adds up too
  // but is refused, since nothing follows its header; with 4 extra bytes and an empty payload it
  // passes.
  struct Case {
    const char* what;
    std::vector<BYTE> file;
    bool container;
  } cases[] = {
      {"276 + 4 + 20 = 300", Container(300, 4, 20), true},
      {"payload one too long", Container(300, 4, 21), false},
      {"payload one too short", Container(300, 4, 19), false},
      {"exactly 276 bytes", Container(276, 0, 0), false},
      {"empty payload", Container(280, 4, 0), true},  // accepted here, read whole by the reader
      {"wrong magic", Container(300, 4, 20, 0x5457454Cu), false},
      {"version 2", Container(300, 4, 20, kContainerMagic, 2), false},
      {"sum fits only modulo 2^32", Container(300, 0xFFFFFFF0u, 0x34), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<BYTE[]> payload;
    uint64_t payloadSize = 0;
    ASSERT_EQ(ExtractPackagePayload(c.file.data(), c.file.size(), &payload, &payloadSize), c.container ? TRUE : FALSE);
    if (!c.container) continue;
    // Two bytes of the extra length are enough because the accepted cases use 4. For the first
    // case the payload starts at 280 and has 20 bytes.
    uint64_t start = 276 + (c.file[8] | (c.file[9] << 8));
    ASSERT_EQ(payloadSize, c.file.size() - start);
    EXPECT_EQ(std::memcmp(payload.get(), c.file.data() + start, payloadSize), 0);
  }
  std::unique_ptr<BYTE[]> payload;
  uint64_t payloadSize = 0;
  EXPECT_FALSE(ExtractPackagePayload(nullptr, 300, &payload, &payloadSize));
}

TEST(ElementNames, DigestFormOfLongNames) {
  // The digest of "abc" in UTF-16LE and its base-48 form.
  std::u16string abc = u"abc";
  // The length is in bytes: three UTF-16 units of two bytes each.
  std::unique_ptr<CByteBuffer> digest = MD5Digest(abc.data(), 6);
  ASSERT_TRUE(digest);
  const BYTE expected[16] = {0xce, 0x14, 0x73, 0xcf, 0x80, 0xc6, 0xb3, 0xfd,
                             0xa8, 0xe3, 0xdf, 0xc0, 0x06, 0xad, 0xc3, 0x15};
  ASSERT_EQ(digest->size, 16u);
  EXPECT_EQ(std::memcmp(digest->data.get(), expected, 16), 0);
  EXPECT_EQ(EncodeDigestBase48(digest.get()), u"U9{RKLQO@609ME1CW~05_]2");

  // 31 characters is the longest name an element can have, so it stays as it is; one more switches
  // to the 23-character digest form.
  std::u16string name31(31, u'x');
  std::u16string name32(32, u'x');
  EXPECT_EQ(MakeStorageElementName(name31), name31);
  std::u16string hashed = MakeStorageElementName(name32);
  ASSERT_EQ(hashed.size(), 23u);
  // The alphabet has no small letters, which a lookup that ignores case would confuse with the
  // capitals.
  EXPECT_EQ(hashed.find_first_not_of(u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~@$%`(){}[]_"), std::u16string::npos);
  std::u16string upper(32, u'X');
  EXPECT_NE(MakeStorageElementName(upper), hashed);  // letter case is part of the digest
  EXPECT_EQ(MakeStorageElementName(u""), u"");
}

TEST(ElementNames, Base48EdgeValues) {
  std::unique_ptr<CByteBuffer> digest;
  ASSERT_TRUE(CByteBuffer::Alloc16(digest));
  // An all-zero digest still gives 23 digits; the length does not depend on the value.
  EXPECT_EQ(EncodeDigestBase48(digest.get()), std::u16string(23, u'0'));
  std::memset(digest->data.get(), 0xFF, 16);
  // 2^128 - 1 in base 48, least significant digit first.
  unsigned __int128 n = ~static_cast<unsigned __int128>(0);
  std::u16string expected;
  const char16_t* digits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~@$%`(){}[]_";
  for (int k = 0; k < 23; ++k, n /= 48) expected.push_back(digits[static_cast<int>(n % 48)]);
  EXPECT_EQ(EncodeDigestBase48(digest.get()), expected);
  // 48^22 is about 2^122.9 and 48^23 about 2^128.5, so 128 bits need the 23rd digit.
  EXPECT_NE(expected.back(), u'0');  // 22 digits would not do
  digest->Resize(15);
  EXPECT_EQ(EncodeDigestBase48(digest.get()), u"");
  EXPECT_EQ(EncodeDigestBase48(nullptr), u"");
}

TEST(StreamSize, NullStreams) {
  // All bits set marks failure, because 0 is the valid size of an empty stream.
  EXPECT_EQ(GetStreamSize(nullptr), ~uint64_t{0});
  EXPECT_EQ(StreamSeekToEnd(nullptr), ~uint64_t{0});
}

}  // namespace
