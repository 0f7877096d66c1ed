#include <gtest/gtest.h>

#include <cstdlib>

#include "LibraryAttach.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/FreeTypeBackend.h"
#include "platform/TextBackend.h"

namespace {

// In a fresh process: 1 when attaching the library started the font machinery, 2 when the
// first preview did not start it, 0 when only the preview did.
int AttachThenPreview() {
  UseFreeTypeTextBackend();
  LibraryAttach attach;
  if (FreeTypeBackendStarted()) return 1;
  CMemDIBSprite* pictures[3] = {};
  int skinOk = 0;
  OndrixSknEng_LoadSkinFile(nullptr, 1, 0, 0);
  OndrixSknEng_GetCompCandPreview(&pictures[0], &pictures[1], &pictures[2], &skinOk, 1, 1, 0);
  for (CMemDIBSprite* picture : pictures) delete picture;
  return FreeTypeBackendStarted() ? 0 : 2;
}

TEST(LibraryAttachTextTest, AttachMeasuresNoTextTheFirstPreviewDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, whatever ran before here
  EXPECT_EXIT(std::exit(AttachThenPreview()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
