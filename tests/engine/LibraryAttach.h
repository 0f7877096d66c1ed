// Attaches the library for one test the way the loader does for libskneng.so, and detaches it
// afterwards.
#pragma once

#include "engine/LibraryMain.h"
#include "platform/Module.h"

class LibraryAttach {
 public:
  LibraryAttach() { DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr); }
  ~LibraryAttach() { DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr); }
  LibraryAttach(const LibraryAttach&) = delete;
  LibraryAttach& operator=(const LibraryAttach&) = delete;
};
