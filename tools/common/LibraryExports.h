// The library's seven exports, looked up by name in a library loaded at run time, as a host
// loads it (the preview host and the tests that call the shared library do).
#pragma once

#include <dlfcn.h>

#include <string>

#include "include/skneng.h"

struct LibraryExports {
  decltype(&OndrixSknEng_GetCompCandPreview) getCompCandPreview = nullptr;
  decltype(&OndrixSknEng_GetPrimaryMonitorWorkArea) getPrimaryMonitorWorkArea = nullptr;
  decltype(&OndrixSknEng_GetSkinPreview) getSkinPreview = nullptr;
  decltype(&OndrixSknEng_GetStatusBarPreview) getStatusBarPreview = nullptr;
  decltype(&OndrixSknEng_GetVirtualWorkAreaContainPt) getVirtualWorkAreaContainPt = nullptr;
  decltype(&OndrixSknEng_LoadSkinFile) loadSkinFile = nullptr;
  decltype(&OndrixSknEng_SetDisplayStyle) setDisplayStyle = nullptr;

  // Looks every export up in the library; on failure *missing (when given) names the first
  // export the library lacks.
  bool Bind(void* handle, std::string* missing = nullptr) {
    auto find = [handle, missing]<typename F>(F* slot, const char* name) {
      *slot = reinterpret_cast<F>(dlsym(handle, name));
      if (!*slot && missing) *missing = name;
      return *slot != nullptr;
    };
    return find(&getCompCandPreview, "OndrixSknEng_GetCompCandPreview") &&
           find(&getPrimaryMonitorWorkArea, "OndrixSknEng_GetPrimaryMonitorWorkArea") &&
           find(&getSkinPreview, "OndrixSknEng_GetSkinPreview") &&
           find(&getStatusBarPreview, "OndrixSknEng_GetStatusBarPreview") &&
           find(&getVirtualWorkAreaContainPt, "OndrixSknEng_GetVirtualWorkAreaContainPt") &&
           find(&loadSkinFile, "OndrixSknEng_LoadSkinFile") && find(&setDisplayStyle, "OndrixSknEng_SetDisplayStyle");
  }
};
