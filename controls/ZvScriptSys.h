// The runner of control event scripts. A script is a command and an argument joined by "::";
// its one command, "OpenUrlID", opens the help web page for an id.
#pragma once

#include <string>

#include "platform/Launcher.h"
#include "platform/WinTypes.h"

class CZvScriptSys {
 public:
  CZvScriptSys() = default;
  virtual ~CZvScriptSys() = default;
  CZvScriptSys(const CZvScriptSys&) = delete;
  CZvScriptSys& operator=(const CZvScriptSys&) = delete;

  // Runs the command of the table equal to command (exact); any other is ignored. Always 1.
  virtual int RunCommand(const WCHAR* command, const WCHAR* argument);
  // Splits script at its first "::" and runs the command when command and argument are both
  // non-empty (the answer of RunCommand); 0 when the script does not reach a command.
  virtual int Execute(const WCHAR* script);
  virtual int SpareCommand(const WCHAR* text);
  // Opens an http or https address through the launcher; anything else is refused.
  virtual void OpenUrl(const WCHAR* text);
  // Opens the help-jump address for id: the help base, "id=" and the id percent-encoded.
  virtual void OpenUrlID(const WCHAR* id);
  virtual void SpareHandler(const WCHAR* argument);

  // The help-jump address for an id (UTF-8).
  static std::string HelpAddress(const WCHAR* id);

  // Borrowed; null restores the desktop opener.
  void SetLauncher(Launcher* launcher) { launcher_ = launcher ? launcher : &desktopLauncher_; }

 private:
  Launcher desktopLauncher_;
  Launcher* launcher_ = &desktopLauncher_;
};
