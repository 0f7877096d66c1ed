// Allocation failures inside the exports. This program replaces the global operator new and
// delete: once armed, the allocation that counts the countdown down to zero throws; unarmed
// they only forward to malloc and free. The nothrow forms are not failed: their callers answer
// a null result where they stand, which is not what these tests are about.
//
// Each allocation of an attach, of a skin load and of the previews is failed in turn. After
// each failure the export's answer is checked, and the next load and previews must work and
// draw exactly what an engine that never saw a failure draws. The sanitizer builds take the
// allocations at a stride (they are many times slower). A load makes about 8,000 allocations:
// the load and preview runs are cut into slices that ctest runs side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <initializer_list>
#include <ostream>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "LibraryAttach.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/FreeTypeBackend.h"
#include "platform/TextBackend.h"

namespace {

std::atomic<long> g_countdown{0};  // > 0: armed
std::atomic<bool> g_failed{false};

void* Allocate(size_t size) {
  if (g_countdown.load(std::memory_order_relaxed) > 0 && g_countdown.fetch_sub(1) == 1) {
    g_failed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kStride = 23;
#else
constexpr long kStride = 1;
#endif

// What an operation allocated before the failure is not always freed when the failure unwinds
// it (the XML parser, for one, drops its partial tree): the leak checker is told to ignore the
// allocations of an armed operation, which fails once and is bounded.
bool g_leakCheckOff = false;

void PauseLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
  if (!g_leakCheckOff) __lsan_disable();
#endif
  g_leakCheckOff = true;
}

void ResumeLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
  if (g_leakCheckOff) __lsan_enable();
#endif
  g_leakCheckOff = false;
}

// Fails the nth allocation from now on (n >= 1); 0 fails none.
void FailAllocation(long n) {
  g_failed = false;
  g_countdown = n;
  if (n > 0) PauseLeakCheck();
}

// Disarms; whether the failure happened.
bool Disarm() {
  g_countdown = 0;
  ResumeLeakCheck();
  return g_failed;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  bool operator==(const Picture&) const = default;
};

Picture Take(CMemDIBSprite* sprite) {
  Picture picture;
  if (sprite == nullptr) return picture;
  picture.width = sprite->GetWidth();
  picture.height = sprite->GetHeight();
  if (sprite->HasPixels()) {
    const unsigned char* bits = sprite->GetPixelBits();
    picture.pixels.assign(bits, bits + static_cast<size_t>(picture.width) * picture.height * 4);
  }
  delete sprite;
  return picture;
}

// What one preview export answered.
struct Preview {
  BOOL made = 0;
  int skinOk = -1;
  std::vector<Picture> pictures;
  bool operator==(const Preview&) const = default;
  // An export that answers 0 gives no picture and skinOk 0.
  bool CleanWhenZero() const {
    if (made) return true;
    if (skinOk != 0) return false;
    return std::all_of(pictures.begin(), pictures.end(), [](const Picture& p) { return p.width == 0; });
  }
};

std::ostream& operator<<(std::ostream& out, const Preview& preview) {
  out << "made " << preview.made << ", skinOk " << preview.skinOk << ", pictures";
  for (const Picture& p : preview.pictures) out << " " << p.width << "x" << p.height;
  return out;
}

Preview Collect(BOOL made, int skinOk, std::initializer_list<CMemDIBSprite*> sprites) {
  Preview preview{made, skinOk, {}};
  for (CMemDIBSprite* sprite : sprites) preview.pictures.push_back(Take(sprite));
  return preview;
}

// Each preview export, failing its failAt-th allocation (0: none); the test's own allocations
// are never failed.
Preview SkinPreview(long failAt) {
  CMemDIBSprite* picture = nullptr;
  int skinOk = -1;
  FailAllocation(failAt);
  const BOOL made = OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFFFFFFFF, 9, 1);
  Disarm();
  return Collect(made, skinOk, {picture});
}

Preview StatusBarPreview(long failAt) {
  CMemDIBSprite* picture = nullptr;
  int skinOk = -1;
  FailAllocation(failAt);
  const BOOL made = OndrixSknEng_GetStatusBarPreview(&picture, &skinOk, 1, 1, 0xFFFFFFFF);
  Disarm();
  return Collect(made, skinOk, {picture});
}

Preview CompCandPreview(long failAt) {
  CMemDIBSprite* pictures[3] = {};
  int skinOk = -1;
  FailAllocation(failAt);
  const BOOL made = OndrixSknEng_GetCompCandPreview(&pictures[0], &pictures[1], &pictures[2], &skinOk, 1, 1, 0xFFFFFFFF);
  Disarm();
  return Collect(made, skinOk, {pictures[0], pictures[1], pictures[2]});
}

using PreviewCall = Preview (*)(long failAt);
constexpr PreviewCall kPreviewCalls[] = {SkinPreview, StatusBarPreview, CompCandPreview};

std::vector<Preview> Previews() {
  std::vector<Preview> previews;
  for (PreviewCall call : kPreviewCalls) previews.push_back(call(0));
  return previews;
}

const std::u16string& ExampleSkin() {
  static const std::u16string path = [] {
    const std::string utf8 = std::string(SKNENG_SOURCE_DIR) + "/examples/example-skin";
    return std::u16string(utf8.begin(), utf8.end());  // an ASCII path
  }();
  return path;
}

BOOL LoadExample() { return OndrixSknEng_LoadSkinFile(ExampleSkin().c_str(), 2, 0, 1); }

// After a failure the library lock is free and the reference count is what attach set.
void ExpectConsistentLibrary() {
  CSkinEngGlobal* global = GetSkinEngGlobal();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->GetRefCount(), 2);
  CriticalSection* lock = global->GetLock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    lock->Enter();
    taken = true;
    lock->Leave();
  });
  other.join();
  EXPECT_TRUE(taken);
}

constexpr int kSlices = 8;

class AllocFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SelectedTextBackend();
    UseTestTextBackend();
  }
  void TearDown() override {
    Disarm();
    SelectTextBackend(previous_);
  }

  // The previews after a load in an engine that never saw a failure.
  static std::vector<Preview> CleanPreviews() {
    LibraryAttach attach;
    EXPECT_EQ(LoadExample(), 1);
    return Previews();
  }
  // A preview as the first call after a load in an engine that never saw a failure.
  static Preview CleanPreview(PreviewCall call) {
    LibraryAttach attach;
    EXPECT_EQ(LoadExample(), 1);
    return call(0);
  }

 private:
  TextBackendKind previous_ = TextBackendKind::kFreeType;
};

TEST_F(AllocFailureTest, FailedAttachLeavesNoEngineOrAWholeOne) {
  const std::vector<Preview> clean = CleanPreviews();
  ASSERT_EQ(clean[0].skinOk, 1);
  long n = 1;
  for (;; n += kStride) {
    SCOPED_TRACE(n);
    FailAllocation(n);
    DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
    if (!Disarm()) break;
    if (GetSkinEngine() == nullptr) {
      EXPECT_EQ(GetSkinEngGlobal(), nullptr);  // nothing half-built stays
      EXPECT_EQ(LoadExample(), 0);
      DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
    }
    ASSERT_NE(GetSkinEngine(), nullptr);
    EXPECT_EQ(LoadExample(), 1);
    EXPECT_EQ(Previews(), clean);
    DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr);
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 10);  // the attach was failed at several points
}

// The allocations failed in one slice: slice + 1, then every kSlices-th at the stride.
class AllocFailureSliceTest : public AllocFailureTest, public ::testing::WithParamInterface<int> {
 protected:
  static long First() { return 1 + GetParam() * kStride; }
  static constexpr long kStep = kSlices * kStride;
};

TEST_P(AllocFailureSliceTest, FailedLoadFallsBackAndTheNextLoadIsWhole) {
  const std::vector<Preview> clean = CleanPreviews();
  long n = First();
  for (;; n += kStep) {
    SCOPED_TRACE(n);
    LibraryAttach attach;
    FailAllocation(n);
    const BOOL loaded = LoadExample();
    if (!Disarm()) break;
    EXPECT_EQ(loaded, 1);
    ExpectConsistentLibrary();
    EXPECT_EQ(LoadExample(), 1);
    EXPECT_EQ(Previews(), clean);
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 1000);  // a load allocates thousands of times
}

// Each preview export alone; a call after the failed one draws what the first call of a clean
// engine draws (every preview here forces a redraw of the same sample).
TEST_P(AllocFailureSliceTest, FailedPreviewAnswersZeroAndTheNextPreviewIsWhole) {
  for (size_t call = 0; call < std::size(kPreviewCalls); ++call) {
    SCOPED_TRACE(call);
    const Preview clean = CleanPreview(kPreviewCalls[call]);
    long n = First();
    for (;; n += kStep) {
      SCOPED_TRACE(n);
      LibraryAttach attach;
      ASSERT_EQ(LoadExample(), 1);
      const Preview failed = kPreviewCalls[call](n);
      if (!g_failed) break;
      EXPECT_TRUE(failed.CleanWhenZero()) << failed;
      ExpectConsistentLibrary();
      EXPECT_EQ(LoadExample(), 1);
      EXPECT_EQ(kPreviewCalls[call](0), clean);
      if (HasFailure()) return;
    }
    EXPECT_GT(n, 50);
  }
}

// A glyph whose rendering threw is drawn whole the next time, not taken blank from the cache.
TEST_F(AllocFailureTest, FailedGlyphRenderingLeavesNoBlankGlyph) {
  LOGFONTW font{};
  font.lfHeight = -16;
  std::memcpy(font.lfFaceName, u"宋体", sizeof(u"宋体"));
  const std::shared_ptr<TextFace> face = FreeTypeTextBackendInstance().OpenFace(font);
  ASSERT_GT(face->Glyph(U'一').advance, 0);
  if (face->Glyph(U'一').coverage == nullptr) GTEST_SKIP() << "no face with CJK glyphs installed";
  long n = 1;
  for (;; ++n) {
    SCOPED_TRACE(n);
    const char32_t code = U'\u4E00' + static_cast<char32_t>(n);  // not drawn before
    FailAllocation(n);
    bool threw = false;
    try {
      face->Glyph(code);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!Disarm()) break;
    EXPECT_TRUE(threw);
    const TextGlyph& glyph = face->Glyph(code);
    EXPECT_GT(glyph.advance, 0);
    EXPECT_NE(glyph.coverage, nullptr);
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 1);
}

INSTANTIATE_TEST_SUITE_P(Slices, AllocFailureSliceTest, ::testing::Range(0, kSlices));

}  // namespace
