/*
 * Runs a control's event script by splitting it into command and argument and passing both to
 * RunCommand. The one working command turns an id into a help address and hands it to the
 * launcher.
 */
#include "controls/ZvScriptSys.h"

#include <string_view>

#include "platform/WinString.h"

#ifndef SKNENG_HELP_BASE
#error "SKNENG_HELP_BASE (the help server's base address) must be set by the build"
#endif

namespace {

constexpr std::u16string_view kSeparator = u"::";
constexpr char kHelpBase[] = SKNENG_HELP_BASE;

// A string view must not be built from a null pointer, so null becomes an empty view and Execute
// returns 0 for it.
std::u16string_view ViewOf(const WCHAR* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

int CZvScriptSys::RunCommand(const WCHAR* command, const WCHAR* argument) {
  if (WcsEqual(command, u"OpenUrlID")) OpenUrlID(argument);
  return 1;
}

int CZvScriptSys::Execute(const WCHAR* script) {
  const std::u16string_view text = ViewOf(script);
  if (text.empty()) return 0;
  // Only the first separator splits, so "OpenUrlID::12::3" passes on the argument "12::3".
  const size_t split = text.find(kSeparator);
  if (split == std::u16string_view::npos) return 0;
  const std::u16string command(text.substr(0, split));
  const std::u16string argument(text.substr(split + kSeparator.size()));
  if (command.empty() || argument.empty()) return 0;
  return RunCommand(command.c_str(), argument.c_str());
}

int CZvScriptSys::SpareCommand(const WCHAR*) { return 1; }

void CZvScriptSys::OpenUrl(const WCHAR* text) {
  if (!text || !*text) return;
  launcher_->OpenWebAddress(Utf16ToUtf8(text));
}

void CZvScriptSys::OpenUrlID(const WCHAR* id) {
  if (!id || !*id) return;
  const std::u16string address = Utf8ToUtf16(HelpAddress(id));
  OpenUrl(address.c_str());
}

void CZvScriptSys::SpareHandler(const WCHAR*) {}

std::string CZvScriptSys::HelpAddress(const WCHAR* id) {
  std::string address = kHelpBase;
  address += "id=";
  // Encoding the UTF-8 bytes keeps characters such as & in an id from adding parameters to the
  // address.
  AppendPercentEncoded(Utf16ToUtf8(id), &address);
  return address;
}
