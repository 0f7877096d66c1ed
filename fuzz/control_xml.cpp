// Arbitrary bytes as a skin dialog document: parsed and indexed by the control XML manager,
// every indexed dialog built under a desktop, checked, drawn without an engine, then deleted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "engine/SharedRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file manager hands documents out followed by two zero bytes.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.push_back('\0');
  text.push_back('\0');

  CZvCtrlXmlMgr manager;
  manager.Reset(nullptr);
  manager.LoadDialogXmlDataToBuf(text.c_str());

  CZvDesktop desktop;
  for (const auto& entry : manager.GetDialogIndex()) {
    const OwnedText name = CopyOwnedText(entry->name.get());
    manager.CteateDialog(name.get(), &desktop);
  }
  desktop.RecheckSkin();
  desktop.UpdateData(1);
  desktop.UpdateCanvas(nullptr);
  manager.Clear();  // the trees hold no pointers into the documents
  desktop.FlushPendingDeletes();
  desktop.RemoveAllChildren();
  return 0;
}
