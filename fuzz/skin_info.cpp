// Arbitrary bytes as the skin information document of an unpacked skin, read through the skin
// file manager in folder mode and the information reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/harness/SkinInput.h"
#include "platform/Path.h"
#include "storage/SkinFileInfoXml.h"
#include "storage/SkinFileMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzskin::ScratchRoot root;
  static const std::string folder = root.Path() + "/skin";
  static const std::u16string engineFolder = FromSystemPath(folder);
  if (!root.Ready()) return 0;
  static const bool made = std::filesystem::create_directories(folder) || std::filesystem::is_directory(folder);
  if (!made) return 0;
  if (!fuzzskin::WriteBytes(folder + "/skininfo-ver2.0.xml", std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  CSkinFileMgr files;
  if (!files.Open(2, engineFolder.c_str(), engineFolder.c_str())) return 0;
  SkinFileInfo info;
  CSkinFileInfoXml reader;
  reader.GetSkinFileInformation(&info, &files);
  return 0;
}
