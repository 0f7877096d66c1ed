// Public interface of libskneng.so: the seven exports a host calls and the picture type they
// hand back. Pictures are 32-bit, bytes B, G, R, A, rows bottom-up, 4 x width bytes a row,
// straight alpha. The caller owns every picture it receives and deletes it with delete.
#pragma once

#include <cstdint>

#ifndef SKNENG_PLATFORM_TYPES_DEFINED
#define SKNENG_PLATFORM_TYPES_DEFINED
typedef int32_t BOOL;
typedef uint32_t DWORD;
typedef char16_t WCHAR;
struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
struct POINT {
  int32_t x;
  int32_t y;
};
#endif

// Anything drawable. The slot order of these virtual operations is part of the interface.
class CSprite {
 public:
  virtual ~CSprite() = default;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int IsEmpty() = 0;
};

#ifndef SKNENG_LIBRARY_BUILD
// The host's view of a picture: the sprite operations plus its pixel bits.
class CMemDIBSprite : public CSprite {
 public:
  virtual const unsigned char* GetBits() = 0;
};
#else
class CMemDIBSprite;
#endif

#define SKNENG_EXPORT extern "C" __attribute__((visibility("default")))

SKNENG_EXPORT BOOL OndrixSknEng_GetCompCandPreview(CMemDIBSprite** composition, CMemDIBSprite** candidates,
                                                   CMemDIBSprite** combined, int* skinOk, BOOL forceRedraw,
                                                   BOOL useSample, DWORD background);
SKNENG_EXPORT BOOL OndrixSknEng_GetPrimaryMonitorWorkArea(RECT* workArea);
SKNENG_EXPORT BOOL OndrixSknEng_GetSkinPreview(CMemDIBSprite** preview, int* skinOk, DWORD background,
                                               int candidateCount, BOOL withStatusBar);
SKNENG_EXPORT BOOL OndrixSknEng_GetStatusBarPreview(CMemDIBSprite** preview, int* skinOk, BOOL forceRedraw,
                                                    BOOL useSample, DWORD background);
SKNENG_EXPORT BOOL OndrixSknEng_GetVirtualWorkAreaContainPt(RECT* workArea, const POINT* point, int fallback);
// path is UTF-16; '/' and '\' both separate folders.
SKNENG_EXPORT BOOL OndrixSknEng_LoadSkinFile(const WCHAR* path, int mode, int stamp, BOOL updateNow);
SKNENG_EXPORT void OndrixSknEng_SetDisplayStyle(int style, int subStyle);
