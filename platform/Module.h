// The module handle: a pointer to a table of resources (type, numeric id, bytes). The library's
// own table is generated from resources/ at build time; tests may build tables of their own.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

struct ResourceEntry {
  const char* type;  // "PNG" or "XML_FILE"
  int id;
  const unsigned char* data;  // not terminated
  size_t size;
};

struct ResourceTable {
  const ResourceEntry* entries;
  size_t count;
};

typedef const ResourceEntry* HRSRC;

// The table embedded in this library.
HMODULE GetBuiltinResourceTable();

// Finds resource id of the given type ("PNG", "XML_FILE"); null when absent or module is null.
HRSRC FindResource(HMODULE module, int id, const char* type);
// The bytes of a found resource, or null.
const void* LoadResource(HMODULE module, HRSRC resource);
// The size in bytes of a found resource, or 0.
DWORD SizeofResource(HMODULE module, HRSRC resource);
