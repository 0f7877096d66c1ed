/*
 * Checks that the exported functions serialize on the lock owned by the engine global. Each export
 * is wrapped in a function without arguments and listed in one table, which the three tests walk:
 * once with the lock held by another thread, once with it held by the calling thread, and once
 * from several threads together. The wrappers own the sprites they receive and delete them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "LibraryAttach.h"
#include "engine/SkinEngGlobal.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"

namespace {

void Delete(CMemDIBSprite* sprite) { delete sprite; }

void CallCompCandPreview() {
  // Starts as nulls, so deleting all three stays valid when a preview makes no picture.
  CMemDIBSprite* sprites[3] = {};
  int skinOk = 0;
  OndrixSknEng_GetCompCandPreview(&sprites[0], &sprites[1], &sprites[2], &skinOk, 1, 1, 0xFFFFFFFF);
  for (CMemDIBSprite* s : sprites) Delete(s);
}
void CallSkinPreview() {
  CMemDIBSprite* sprite = nullptr;
  int skinOk = 0;
  OndrixSknEng_GetSkinPreview(&sprite, &skinOk, 0xFFFFFFFF, 5, 1);
  Delete(sprite);
}
void CallStatusBarPreview() {
  CMemDIBSprite* sprite = nullptr;
  int skinOk = 0;
  OndrixSknEng_GetStatusBarPreview(&sprite, &skinOk, 1, 1, 0xFFFFFFFF);
  Delete(sprite);
}
void CallPrimaryWorkArea() {
  RECT area{};
  OndrixSknEng_GetPrimaryMonitorWorkArea(&area);
}
void CallWorkAreaAtPoint() {
  RECT area{};
  const POINT point{5, 5};
  OndrixSknEng_GetVirtualWorkAreaContainPt(&area, &point, 2);
}
void CallLoadSkinFile() { OndrixSknEng_LoadSkinFile(nullptr, 1, 0, 1); }
void CallSetDisplayStyle() { OndrixSknEng_SetDisplayStyle(1, 0); }

struct ExportCall {
  const char* name;
  void (*call)();
};
const ExportCall kExports[] = {
    {"GetCompCandPreview", CallCompCandPreview},
    {"GetSkinPreview", CallSkinPreview},
    {"GetStatusBarPreview", CallStatusBarPreview},
    {"GetPrimaryMonitorWorkArea", CallPrimaryWorkArea},
    {"GetVirtualWorkAreaContainPt", CallWorkAreaAtPoint},
    {"LoadSkinFile", CallLoadSkinFile},
    {"SetDisplayStyle", CallSetDisplayStyle},
};

TEST(ExportsLockTest, EveryExportWaitsForTheLibraryLock) {
  LibraryAttach attach;
  CriticalSection* lock = GetSkinEngGlobal()->GetLock();
  for (const ExportCall& e : kExports) {
    SCOPED_TRACE(e.name);
    std::atomic<bool> done{false};
    lock->Enter();
    std::thread caller([&] {
      e.call();
      done = true;
    });
    // Gives the caller time to reach the lock. An export that did not take it could finish in
    // these 50 ms and set done, failing the check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // Must come before the join: the caller is blocked on this lock, and joining while holding it
    // would deadlock.
    lock->Leave();
    caller.join();
    EXPECT_TRUE(done.load());
  }
}

TEST(ExportsLockTest, LockIsRecursiveForTheThreadHoldingIt) {
  LibraryAttach attach;
  // Declared after attach so that it is destroyed first; the lock belongs to the global and has to
  // be released before the library detaches.
  ScopedLock held(GetSkinEngGlobal()->GetLock());
  for (const ExportCall& e : kExports) {
    SCOPED_TRACE(e.name);
    e.call();  // would never return with a lock that is not recursive
  }
}

TEST(ExportsLockTest, ExportsFromSeveralThreadsAtOnce) {
  LibraryAttach attach;
  constexpr int kThreads = 6;
  constexpr int kRounds = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another entry, so different exports overlap: with seven entries,
        // thread 2 begins at index 2 and ends at index 1.
        for (size_t i = 0; i < std::size(kExports); ++i) kExports[(i + t) % std::size(kExports)].call();
        OndrixSknEng_SetDisplayStyle((t + round) % 2, round % 2);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Which thread writes last is not fixed, but every call passes style 0 or 1, so another value
  // would mean a broken write.
  const int style = GetSkinEngGlobal()->GetDisplayStyle();
  EXPECT_TRUE(style == 0 || style == 1);
}

}  // namespace
