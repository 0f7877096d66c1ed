/*
 * Looks resources up by a linear scan of the module's table, where the first match wins. Handles
 * and data pointers point into that table, so nothing is copied and nothing needs releasing.
 */
#include "platform/Module.h"

#include <cstring>

HRSRC FindResource(HMODULE module, int id, const char* type) {
  if (module == nullptr || type == nullptr || module->entries == nullptr) return nullptr;
  for (size_t i = 0; i < module->count; ++i) {
    const ResourceEntry& e = module->entries[i];
    if (e.id == id && e.type != nullptr && std::strcmp(e.type, type) == 0) return &e;
  }
  return nullptr;
}

const void* LoadResource(HMODULE module, HRSRC resource) {
  if (module == nullptr || resource == nullptr) return nullptr;
  return resource->data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (module == nullptr || resource == nullptr) return 0;
  return static_cast<DWORD>(resource->size);
}
