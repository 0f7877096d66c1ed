// Opens arbitrary bytes as a skin package through the skin file manager and reads every file it
// can name, and the skin information document.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Path.h"
#include "storage/SkinFileInfoXml.h"
#include "storage/SkinFileMgr.h"

namespace {

struct Name {
  const char16_t* folder;
  const char16_t* file;
};

// The names the seed packages hold, and a few near them.
const Name kNames[] = {
    {nullptr, u"skininfo-ver2.0.xml"},
    {nullptr, u"skinConfig2.0.xml"},
    {nullptr, u"skinConfig-status-ver2.0.xml"},
    {nullptr, u"empty"},
    {nullptr, u"a file name of thirty-two chars!"},
    {u"img", u"a.png"},
    {u"img", u"b.png"},
    {u"img", u"c.png"},
    {u"IMG", u"B.PNG"},
    {u"img\\sub", u"d.png"},
    {u"a folder name of more than thirty-one", u"f.png"},
    {u"img\\sub\\..", u"a.png"},
};

// A folder of this process for the package file, removed when the process ends.
class WorkFolder {
 public:
  WorkFolder() {
    char pattern[] = "/tmp/fuzz-package-XXXXXX";
    if (const char* made = mkdtemp(pattern)) host_ = made;
  }
  ~WorkFolder() {
    if (host_.empty()) return;
    unlink(PackageFile().c_str());
    rmdir(host_.c_str());
  }
  bool Ready() const { return !host_.empty(); }
  std::u16string Engine() const { return FromSystemPath(host_); }
  std::string PackageFile() const { return host_ + "/p.skn"; }

 private:
  std::string host_;
};

WorkFolder& Work() {
  static WorkFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorkFolder& work = Work();
  if (!work.Ready()) return 0;
  FILE* out = fopen(work.PackageFile().c_str(), "wb");
  if (!out) return 0;
  bool written = fwrite(data, 1, size, out) == size;
  written = fclose(out) == 0 && written;
  if (!written) return 0;

  CSkinFileMgr files;
  files.Open(1, work.Engine().c_str(), u"p.skn");
  volatile unsigned sum = 0;
  for (const Name& name : kNames) {
    void* bytes = nullptr;
    int length = 0;
    if (!files.AllocFile(name.folder, name.file, &bytes, &length) || !bytes) continue;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int k = 0; k < length + 2; ++k) sum = sum + p[k];  // the content and its two zero bytes
    files.FreeFile(&bytes);
  }
  SkinFileInfo info;
  CSkinFileInfoXml reader;
  reader.GetSkinFileInformation(&info, &files);
  return 0;
}
