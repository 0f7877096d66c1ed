// Process attach and detach of libskneng.so: the loader runs these as it maps and unmaps the
// library.
#include "engine/LibraryMain.h"
#include "platform/Module.h"

namespace {

__attribute__((constructor)) void AttachLibrary() {
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void DetachLibrary() {
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
