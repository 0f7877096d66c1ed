// Process attach and detach of libskneng.so: the loader runs these as it maps and unmaps the
// library.
//
// When the library is unloaded (dlclose), the detach below runs before the library's static
// objects are destroyed. When the process ends with exit() instead, the static objects of every
// library are destroyed first, so deleting the engine afterwards would reach into freed
// objects: in that case the detach is skipped and the process takes the memory back.
//
// The exit is noticed by the destructor of a static object of this library. Its destruction is
// registered with this library's handle, so an unload drops it with the library; a handler
// registered with atexit() instead may outlive the unload where atexit is intercepted (as by
// ThreadSanitizer) and would then be called into unmapped code.
#include "engine/LibraryMain.h"
#include "platform/Module.h"

namespace {

bool g_processExiting = false;

struct ProcessExitNotice {
  ~ProcessExitNotice() { g_processExiting = true; }
};

ProcessExitNotice g_exitNotice;

__attribute__((constructor)) void AttachLibrary() {
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void DetachLibrary() {
  if (g_processExiting) return;
  DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
