// The built-in skin's pictures are decoded once for the life of the library: every fallback
// afterwards draws exactly the pictures of the first built-in skin.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "tests/engine/LibraryAttach.h"

namespace {

struct Preview {
  std::unique_ptr<CMemDIBSprite> whole;
  std::unique_ptr<CMemDIBSprite> both;
};

Preview Draw(const char16_t* path) {
  EXPECT_EQ(OndrixSknEng_LoadSkinFile(path, 1, 0, 1), 1);
  Preview out;
  CMemDIBSprite* whole = nullptr;
  int skinOk = 0;
  EXPECT_NE(OndrixSknEng_GetSkinPreview(&whole, &skinOk, 0xFFFFFFFF, 9, 1), 0);
  out.whole.reset(whole);
  CMemDIBSprite* comp = nullptr;
  CMemDIBSprite* cand = nullptr;
  CMemDIBSprite* both = nullptr;
  EXPECT_NE(OndrixSknEng_GetCompCandPreview(&comp, &cand, &both, &skinOk, 0, 1, 0xFF000000), 0);
  delete comp;
  delete cand;
  out.both.reset(both);
  return out;
}

void ExpectSamePixels(CMemDIBSprite* a, CMemDIBSprite* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->GetWidth(), b->GetWidth());
  ASSERT_EQ(a->GetHeight(), b->GetHeight());
  const size_t bytes = static_cast<size_t>(a->GetWidth()) * a->GetHeight() * 4;
  EXPECT_EQ(std::memcmp(a->GetPixelBits(), b->GetPixelBits(), bytes), 0);
}

TEST(BuiltinFallbackTest, EveryFallbackDrawsThePicturesOfTheFirst) {
  Preview first;
  {
    LibraryAttach library;
    first = Draw(nullptr);
  }
  LibraryAttach library;
  // A fresh library falls back first, then again, then loads the built-in skin on purpose.
  for (const char16_t* path : {u"/no/such/folder/a.skn", u"/no/such/folder/b.skn", static_cast<const char16_t*>(nullptr)}) {
    const Preview again = Draw(path);
    ExpectSamePixels(again.whole.get(), first.whole.get());
    ExpectSamePixels(again.both.get(), first.both.get());
  }
}

}  // namespace
