// The compound-file reader against packages of the test writer, sound and damaged.
#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/WinString.h"
#include "storage/PackageFormat.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/PackageCorrupter.h"

namespace {

using storagetest::Pattern;
using testsupport::BuiltPackage;
using testsupport::CompoundFileOptions;
using testsupport::CompoundFileWriter;

// The mode for opening elements below the root. The same read mode with STGM_SHARE_DENY_WRITE is
// refused there with STG_E_INVALIDFLAG, although the root itself opens with it.
constexpr DWORD kSub = STGM_READ | STGM_SHARE_EXCLUSIVE;

// Releases a reference at scope end.
template <typename T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  // Hands out the raw slot for an out parameter and does not release what p already holds, so use
  // a Ref for one open call only.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// Copies the bytes because the opened storage takes ownership of its block. skip leaves out what
// precedes the compound file; it must not exceed the size, or the unsigned difference wraps.
HRESULT OpenBytes(const std::vector<uint8_t>& bytes, IStorage** root, uint64_t skip = 0) {
  std::unique_ptr<BYTE[]> copy(new BYTE[bytes.size() - skip + 1]);
  std::memcpy(copy.get(), bytes.data() + skip, bytes.size() - skip);
  return StgOpenStorageOnMemory(std::move(copy), bytes.size() - skip, STGM_READ | STGM_SHARE_DENY_WRITE, root);
}

// The whole content of a stream below root, following folders; empty optional on failure.
bool ReadPath(IStorage* root, const std::vector<std::u16string>& path, std::string* out, HRESULT* failure = nullptr) {
  IStorage* at = root;
  // An extra reference on the root lets the loop release every level alike without using up the
  // caller's own reference.
  at->AddRef();
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    IStorage* next = nullptr;
    HRESULT hr = at->OpenStorage(MakeStorageElementName(path[k]).c_str(), kSub, &next);
    // The parent goes before its child is used; ObjectsOutliveTheirParents checks that this holds.
    at->Release();
    if (FAILED(hr)) {
      if (failure) *failure = hr;
      return false;
    }
    at = next;
  }
  IStream* stream = nullptr;
  HRESULT hr = at->OpenStream(MakeStorageElementName(path.back()).c_str(), kSub, &stream);
  at->Release();
  if (FAILED(hr)) {
    if (failure) *failure = hr;
    return false;
  }
  out->clear();
  // 1000 is no multiple of a 64-byte or 512-byte sector, so on longer streams the reads begin and
  // end in the middle of sectors. A failing Read ends the loop just as the end of the stream does,
  // so true means that the stream opened; callers compare the content for the rest.
  char chunk[1000];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got) out->append(chunk, got);
  stream->Release();
  return true;
}

struct Variant {
  const char* label;
  CompoundFileOptions options;
};

// The first three option values match the labels: format version, container or not, and the number
// of extra bytes.
const Variant kVariants[] = {
    {"v3", {3, false, 0, true}},
    {"v4", {4, false, 0, true}},
    {"v3 container", {3, true, 0, true}},
    {"v4 container with extra", {4, true, 37, true}},
};

TEST(CompoundFileReader, EveryVariantRoundTripsEveryStreamSize) {
  // Sizes on both sides of the format's limits: mini sectors have 64 bytes, and streams below 4096
  // bytes live in the mini stream. So 4095 still goes through the mini FAT, while 4096 takes
  // ordinary sectors.
  const size_t kSizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 70000};
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.label);
    CompoundFileWriter writer(variant.options);
    for (size_t size : kSizes) {
      std::u16string n = u"s" + FormatInt(static_cast<int32_t>(size));
      // The two streams of one size get different Pattern arguments, size and size + 7, and each
      // is later compared with its own.
      writer.AddFile(n, Pattern(size, static_cast<unsigned>(size)));
      writer.AddFile(u"deep\\er\\" + n, Pattern(size, static_cast<unsigned>(size + 7)));
    }
    writer.AddFolder(u"empty folder");
    BuiltPackage package = writer.Build();
    Ref<IStorage> root;
    // layout.base is where the compound file starts within the package, so the container variants
    // are opened without their header.
    ASSERT_EQ(OpenBytes(package.bytes, &root, package.layout.base), S_OK);
    for (size_t size : kSizes) {
      SCOPED_TRACE(size);
      std::u16string n = u"s" + FormatInt(static_cast<int32_t>(size));
      std::string got;
      ASSERT_TRUE(ReadPath(root.p, {n}, &got));
      EXPECT_EQ(got, Pattern(size, static_cast<unsigned>(size)));
      ASSERT_TRUE(ReadPath(root.p, {u"deep", u"er", n}, &got));
      EXPECT_EQ(got, Pattern(size, static_cast<unsigned>(size + 7)));
    }
    // A folder with no children must still open as a storage.
    Ref<IStorage> empty;
    EXPECT_EQ(root->OpenStorage(u"empty folder", kSub, &empty), S_OK);
  }
}

TEST(CompoundFileReader, FatBeyondTheHeaderIsFoundThroughTheDifat) {
  // 110 FAT sectors of 128 entries need one DIFAT sector.
  CompoundFileWriter writer;
  // A FAT sector has 512 / 4 = 128 entries, each standing for one 512-byte sector, so this content
  // alone fills 110 FAT sectors. The header has room for only 109 FAT sector numbers; the last
  // must come from the DIFAT.
  std::string big = Pattern(110 * 128 * 512, 3);
  writer.AddFile(u"big", big);
  BuiltPackage package = writer.Build();
  ASSERT_FALSE(package.layout.difatSectors.empty());
  Ref<IStorage> root;
  ASSERT_EQ(OpenBytes(package.bytes, &root), S_OK);
  std::string got;
  ASSERT_TRUE(ReadPath(root.p, {u"big"}, &got));
  // A plain comparison keeps seven megabytes of content out of the failure message.
  EXPECT_TRUE(got == big);
}

TEST(CompoundFileReader, NamesMatchWithoutRegardToCase) {
  CompoundFileWriter writer;
  writer.AddFile(u"Img\\Ärger.PNG", "x");
  BuiltPackage package = writer.Build();
  Ref<IStorage> root;
  ASSERT_EQ(OpenBytes(package.bytes, &root), S_OK);
  std::string got;
  EXPECT_TRUE(ReadPath(root.p, {u"IMG", u"ärger.png"}, &got));
  EXPECT_TRUE(ReadPath(root.p, {u"img", u"ÄRGER.png"}, &got));
  HRESULT failure = S_OK;
  // Only case is folded: A and Ä remain different letters, so the name is not found.
  EXPECT_FALSE(ReadPath(root.p, {u"img", u"Arger.png"}, &got, &failure));
  EXPECT_EQ(failure, STG_E_FILENOTFOUND);
}

TEST(CompoundFileReader, OpenRefusesWrongKindsModesAndNames) {
  CompoundFileWriter writer;
  writer.AddFile(u"dir\\f", "abc");
  BuiltPackage package = writer.Build();
  Ref<IStorage> root;
  ASSERT_EQ(OpenBytes(package.bytes, &root), S_OK);
  // The name of digits has 34 characters, more than the 31 an element name can have, and is
  // refused as invalid rather than reported as missing.
  struct Case {
    const char16_t* name;
    DWORD mode;
    bool storage;
    HRESULT expected;
  } cases[] = {
      {u"dir", kSub, false, STG_E_FILENOTFOUND},  // a storage is no stream
      {u"dir", kSub, true, S_OK},
      {u"dir", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, true, STG_E_ACCESSDENIED},
      {u"dir", STGM_READ | STGM_SHARE_DENY_WRITE, true, STG_E_INVALIDFLAG},
      {u"missing", kSub, true, STG_E_FILENOTFOUND},
      {u"0123456789012345678901234567890123", kSub, true, STG_E_INVALIDNAME},
      {nullptr, kSub, true, STG_E_INVALIDPOINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.storage) {
      // Starts as a bogus non-null pointer, so finding null after a failure proves that the call
      // cleared it. Were it left in place, the Release below would be called on address 1.
      IStorage* out = reinterpret_cast<IStorage*>(1);
      EXPECT_EQ(root->OpenStorage(c.name, c.mode, &out), c.expected);
      if (FAILED(c.expected)) {
        EXPECT_EQ(out, nullptr);
      }
      if (out) out->Release();
    } else {
      IStream* out = reinterpret_cast<IStream*>(1);
      EXPECT_EQ(root->OpenStream(c.name, c.mode, &out), c.expected);
      if (out) out->Release();
    }
  }
  IStorage* created = nullptr;
  EXPECT_EQ(root->CreateStorage(u"new", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &created),
            STG_E_ACCESSDENIED);
  EXPECT_EQ(created, nullptr);
  Ref<IStorage> writable;
  // The block is left unfilled, so the write mode alone must bring the refusal, whatever the bytes
  // are.
  EXPECT_EQ(StgOpenStorageOnMemory(std::unique_ptr<BYTE[]>(new BYTE[package.bytes.size()]), package.bytes.size(),
                                   STGM_READWRITE, &writable),
            STG_E_ACCESSDENIED);
}

TEST(CompoundFileReader, StreamReadSeekAndWritingCalls) {
  CompoundFileWriter writer;
  std::string bytes = Pattern(5000);
  writer.AddFile(u"f", bytes);
  BuiltPackage package = writer.Build();
  Ref<IStorage> root;
  ASSERT_EQ(OpenBytes(package.bytes, &root), S_OK);
  Ref<IStream> stream;
  ASSERT_EQ(root->OpenStream(u"f", kSub, &stream), S_OK);
  ULONGLONG at = 0;
  char buf[16];
  // Preset to a value no read here returns, so the 0 below must have been written by the call.
  ULONG got = 99;
  EXPECT_EQ(stream->Read(buf, 0, &got), S_OK);  // a zero-length read succeeds
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(stream->Seek(4990, STREAM_SEEK_SET, &at), S_OK);
  EXPECT_EQ(stream->Read(buf, sizeof buf, &got), S_OK);  // short at the end
  EXPECT_EQ(got, 10u);
  // Of the 16 bytes asked for, 5000 - 4990 = 10 remain.
  EXPECT_EQ(std::string(buf, 10), bytes.substr(4990));
  EXPECT_EQ(stream->Seek(-5, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(at, 4995u);
  EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_CUR, &at), S_OK);
  EXPECT_EQ(at, 4994u);
  EXPECT_EQ(stream->Seek(100, STREAM_SEEK_END, &at), S_OK);  // beyond the end is allowed
  EXPECT_EQ(stream->Read(buf, sizeof buf, &got), S_OK);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &at), STG_E_INVALIDFUNCTION);
  // INT64_MAX plus the stream size of 5000 does not fit in a signed 64-bit position and must be
  // refused, not wrapped.
  EXPECT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_END, &at), STG_E_INVALIDFUNCTION);
  // The valid origins are 0 to 2, so 3 is the first unknown one.
  EXPECT_EQ(stream->Seek(0, 3, &at), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(at, 5100u);  // failed seeks leave the position
  ULONG written = 1;
  EXPECT_EQ(stream->Write("x", 1, &written), STG_E_ACCESSDENIED);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(stream->SetSize(1), STG_E_ACCESSDENIED);
  EXPECT_EQ(stream->Read(nullptr, 1, &got), STG_E_INVALIDPOINTER);
}

// Each parent is released as soon as its child is open, so the stream at the end must itself keep
// alive the package bytes it reads from.
TEST(CompoundFileReader, ObjectsOutliveTheirParents) {
  CompoundFileWriter writer;
  writer.AddFile(u"a\\b\\c", "content");
  BuiltPackage package = writer.Build();
  IStorage* root = nullptr;
  ASSERT_EQ(OpenBytes(package.bytes, &root), S_OK);
  IStorage* a = nullptr;
  ASSERT_EQ(root->OpenStorage(u"a", kSub, &a), S_OK);
  root->Release();
  IStorage* b = nullptr;
  ASSERT_EQ(a->OpenStorage(u"b", kSub, &b), S_OK);
  a->Release();
  IStream* c = nullptr;
  ASSERT_EQ(b->OpenStream(u"c", kSub, &c), S_OK);
  b->Release();
  char buf[8];
  ULONG got = 0;
  EXPECT_EQ(c->Read(buf, sizeof buf, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "content");
  // A count of 2 after one AddRef shows that only the test's own reference was left on the stream.
  EXPECT_EQ(c->AddRef(), 2u);
  EXPECT_EQ(c->Release(), 1u);
  EXPECT_EQ(c->Release(), 0u);
}

// Damaged packages: either the file does not open or the damaged stream does not; nothing
// reads out of bounds or loops (the sanitizer build checks the first, the test's end the second).
TEST(CompoundFileReader, DamagedPackagesFailCleanly) {
  using namespace testsupport;
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    CompoundFileWriter writer({version, false, 0, true});
    // 300 and 9000 bytes lie on either side of the 4096-byte limit: "small" is reached through the
    // mini FAT, "large" through the FAT. Damage to one chain must therefore leave the other stream
    // readable.
    writer.AddFile(u"small", Pattern(300));
    writer.AddFile(u"large", Pattern(9000));
    writer.AddFile(u"dir\\inner", Pattern(100));
    BuiltPackage good = writer.Build();
    const uint64_t size = good.bytes.size();
    // SetHeaderField takes byte offsets in the compound-file header: 44 is the FAT sector count,
    // 48 the first directory sector, 60 the first mini FAT sector, 68 the first DIFAT sector and
    // 76 the first FAT sector number. At 28 the value keeps the byte-order mark and sets the
    // sector shift after it to 10, where the format knows 9 and 12. A bad mini FAT start spoils
    // only the small streams, so the file itself still opens.
    struct Case {
      const char* what;
      BuiltPackage package;
      const char16_t* broken;  // the stream that must fail, or null when the file must not open
    } cases[] = {
        {"large chain loops", LoopStreamChain(good, u"large"), u"large"},
        {"small chain loops", LoopStreamChain(good, u"small"), u"small"},
        {"large chain leaves the file", ChainLeavesFile(good, u"large"), u"large"},
        {"small chain leaves the mini stream", ChainLeavesFile(good, u"small"), u"small"},
        {"large size 0xFFFFFFFF", SetStreamSize(good, u"large", 0xFFFFFFFFu), u"large"},
        {"small size larger than its chain", SetStreamSize(good, u"small", 4000), u"small"},
        {"size beyond the file", SetStreamSize(good, u"large", size + 1), u"large"},
        {"entry points to itself", EntryPointsToItself(good, u"small"), nullptr},
        {"folder child points up", ChildPointsUp(good, u"dir"), nullptr},
        {"directory chain loops", LoopDirectoryChain(good), nullptr},
        {"directory starts outside", SetHeaderField(good, 48, 0x7FFFFFFF), nullptr},
        {"FAT count beyond the file", SetHeaderField(good, 44, 0x40000000), nullptr},
        {"FAT sector outside", SetHeaderField(good, 76, 0x00FFFFFF), nullptr},
        {"DIFAT chain needed but outside", SetHeaderField(SetHeaderField(good, 44, 200), 68, 0x12345678), nullptr},
        {"mini FAT start outside", SetHeaderField(good, 60, 0x00FFFFFF), u"small"},
        {"unknown sector shift", SetHeaderField(good, 28, 0x000AFFFE), nullptr},
        {"truncated header", TruncateTo(good, 300), nullptr},
        {"truncated to the signature", TruncateTo(good, 8), nullptr},
    };
    for (Case& c : cases) {
      SCOPED_TRACE(c.what);
      Ref<IStorage> root;
      HRESULT hr = OpenBytes(c.package.bytes, &root);
      // Damage to the header, the directory or the FAT must be noticed at the open, which then
      // hands out no storage.
      if (!c.broken) {
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(root.p, nullptr);
        continue;
      }
      ASSERT_EQ(hr, S_OK);
      std::string got;
      // The failure has to come from opening the stream, since ReadPath does not report a failing
      // Read.
      EXPECT_FALSE(ReadPath(root.p, {c.broken}, &got));
      // The undamaged stream of the other kind still reads.
      const char16_t* other = std::u16string_view(c.broken) == u"large" ? u"small" : u"large";
      EXPECT_TRUE(ReadPath(root.p, {other}, &got));
    }
  }
}

}  // namespace
