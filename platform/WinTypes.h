// The plain types the engine is written in. Widths are fixed: LONG is 32 bits here even though
// a Linux long is 64. Handles are typed pointers to objects of this layer, never integers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/skneng.h"  // BOOL, DWORD, WCHAR, RECT, POINT, CSprite

typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef DWORD COLORREF;
// Signed on purpose of the tests below: the top bit marks a failure, which makes the value
// negative.
typedef int32_t HRESULT;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct SIZE {
  int32_t cx;
  int32_t cy;
};

constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it just like S_OK; callers that must tell the two apart have
// to compare values.
constexpr HRESULT S_FALSE = 1;
// The literal does not fit a signed 32-bit integer, hence the unsigned suffix and the cast, which
// keeps the bits and gives a negative value.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
// Shares its low 16 bits with E_ACCESSDENIED but differs in the upper half, so a check for one
// does not match the other.
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDHANDLE = static_cast<HRESULT>(0x80030006u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_UNKNOWN = static_cast<HRESULT>(0x800300FDu);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red sits in the lowest byte and the top byte stays 0: RGB(0x11, 0x22, 0x33) is 0x00332211.
  // Image rows store blue first, so the two layouts cannot be copied into each other directly.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Handles of the graphics layer (platform/Gdi.h) and of the module (platform/Module.h).
struct GdiDC;
struct GdiObject;
struct ResourceTable;
typedef GdiDC* HDC;
typedef GdiObject* HGDIOBJ;
// These object handles are all the same pointer type, so the compiler does not notice a font
// passed as a pen, and functions cannot be overloaded on them.
typedef GdiObject* HBITMAP;
typedef GdiObject* HFONT;
typedef GdiObject* HPEN;
typedef GdiObject* HBRUSH;
typedef const ResourceTable* HMODULE;
typedef HMODULE HINSTANCE;
