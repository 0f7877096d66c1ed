/*
 * Helpers shared by the file implementations: a read of the remaining bytes built on the
 * interface's own calls, and a bounded string copy.
 */
#include "storage/VelFile.h"

#include <algorithm>

HRESULT ReadAllByLength(IVelFile* file, CByteBuffer* buffer) {
  if (!buffer) return E_INVALIDARG;
  uint32_t length = 0;
  if (FAILED(file->GetLength(&length))) return E_FAIL;
  return file->ReadToBuffer(length, buffer);
}

HRESULT CopyTextOut(const std::u16string& text, WCHAR* out, uint32_t capacity) {
  if (!out) return E_FAIL;
  // Equality fails too, because the terminating zero needs a unit: "abcd" needs capacity 5.
  if (capacity <= text.size()) {
    if (capacity) out[0] = 0;
    return E_FAIL;
  }
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return S_OK;
}
