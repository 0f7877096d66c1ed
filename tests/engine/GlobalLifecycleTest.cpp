/*
 * Follows the global and the engine through creation, repeated attach and detach, using reference
 * counts to show who holds the global. The library holds one reference and a living engine
 * another, so the count is 2 when attached and 1 when only the global exists. The tests share
 * process-wide singletons, so each has to end with a detach that leaves both null for the next
 * one.
 */
#include <gtest/gtest.h>

#include "LibraryAttach.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "platform/Module.h"

namespace {

TEST(GlobalLifecycleTest, AttachTakesTheLibraryAndEngineReferences) {
  // A global left by another test would make the attach below create nothing, and the counts would
  // then describe the wrong object.
  ASSERT_EQ(GetSkinEngGlobal(), nullptr);
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
  CSkinEngGlobal* global = GetSkinEngGlobal();
  CSkinEngine2* engine = GetSkinEngine();
  ASSERT_NE(global, nullptr);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(global->GetRefCount(), 2);
  EXPECT_EQ(engine->GetGlobal(), global);
  EXPECT_EQ(global->IsInitialized(), 1);
  EXPECT_EQ(global->GetModule(), GetBuiltinResourceTable());

  // A second attach creates nothing new.
  EXPECT_EQ(DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(GetSkinEngGlobal(), global);
  EXPECT_EQ(GetSkinEngine(), engine);
  // Still 2: a repeated attach must not take another reference, since a single detach is expected
  // to bring everything down.
  EXPECT_EQ(global->GetRefCount(), 2);

  // Thread notifications change nothing.
  EXPECT_EQ(DllMain(GetBuiltinResourceTable(), DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_EQ(DllMain(GetBuiltinResourceTable(), DLL_THREAD_DETACH, nullptr), TRUE);
  EXPECT_EQ(global->GetRefCount(), 2);

  EXPECT_EQ(DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(GetSkinEngine(), nullptr);
  EXPECT_EQ(GetSkinEngGlobal(), nullptr);
  // A second detach finds nothing to delete (a double delete would abort the sanitizer build).
  EXPECT_EQ(DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr), TRUE);
}

TEST(GlobalLifecycleTest, DetachDeletesTheGlobalAlsoWithoutAnEngine) {
  // The engine needs a global to refer to, so creation order is fixed: global first, then engine.
  EXPECT_EQ(CreateSkinEngine(), nullptr);  // no global yet
  EXPECT_EQ(CreateEngineGlobal(GetBuiltinResourceTable()), 1);
  CSkinEngGlobal* global = GetSkinEngGlobal();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->GetRefCount(), 1);
  // A repeated creation succeeds without replacing the global, and the null module passed here is
  // not a reason to fail.
  EXPECT_EQ(CreateEngineGlobal(nullptr), 1);
  EXPECT_EQ(GetSkinEngGlobal(), global);
  EXPECT_EQ(global->GetRefCount(), 1);

  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr);
  EXPECT_EQ(GetSkinEngGlobal(), nullptr);
  EXPECT_EQ(GetSkinEngine(), nullptr);
}

TEST(GlobalLifecycleTest, EngineDropsItsReferenceWhenDeleted) {
  CreateEngineGlobal(GetBuiltinResourceTable());
  CSkinEngGlobal* global = GetSkinEngGlobal();
  CSkinEngine2* engine = CreateSkinEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(global->GetRefCount(), 2);
  delete engine;
  // Reading the count after the delete is valid because the library's own reference still keeps
  // the global alive.
  EXPECT_EQ(global->GetRefCount(), 1);
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr);
  EXPECT_EQ(GetSkinEngGlobal(), nullptr);
}

TEST(GlobalLifecycleTest, AttachWithoutResourcesStillBuildsTheSingletons) {
  // Declared outside the attach and detach pair because the global keeps the pointer to the table;
  // it must outlive the detach.
  const ResourceTable empty{nullptr, 0};
  DllMain(&empty, DLL_PROCESS_ATTACH, nullptr);
  ASSERT_NE(GetSkinEngine(), nullptr);
  // Even with no resources to read, the built-in skin is selected and the load answers 1.
  EXPECT_EQ(GetSkinEngine()->LoadSkinFile(nullptr, nullptr, 1, 0, 1), 1);
  EXPECT_EQ(GetSkinEngGlobal()->GetSkinKind(), SKIN_KIND_DEFAULT);
  DllMain(&empty, DLL_PROCESS_DETACH, nullptr);
  EXPECT_EQ(GetSkinEngGlobal(), nullptr);
}

}  // namespace
