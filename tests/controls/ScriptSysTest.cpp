/*
 * Checks the way from a script text to an opened web page. A script is split into command and
 * argument, the id is percent-encoded and appended to the help base, and the finished address goes
 * to a launcher. The script tests put a recording launcher in that last place, so they start no
 * program and can compare whole addresses. The launcher tests check the address filter on its own
 * and then run a real child process, which needs a POSIX shell, /proc and a test process without
 * other children.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/ZvScriptSys.h"
#include "platform/Launcher.h"
#include "platform/WinString.h"

namespace {

// Records every address instead of opening it.
class RecordingLauncher : public Launcher {
 public:
  // The address is recorded before it is checked, so an empty list means that the launcher was not
  // called at all, not that it refused.
  bool OpenWebAddress(const std::string& address) override {
    opened.push_back(address);
    return IsWebAddress(address);
  }
  std::vector<std::string> opened;
};

class ScriptSysTest : public ::testing::Test {
 protected:
  void SetUp() override { scripts.SetLauncher(&launcher); }
  // Declared before scripts, which is given its address, so it is destroyed after it.
  RecordingLauncher launcher;
  CZvScriptSys scripts;
};

const std::string kBase = SKNENG_HELP_BASE;

TEST_F(ScriptSysTest, HelpBaseIsAWebAddressEndingInTheJumpPath) {
  const std::string suffix = "/cgi-bin/zvidjump.so?";
  // Guards the subtraction below: with a shorter base the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(kBase.size(), suffix.size());
  // The base ends in "?", so "id=" can follow it directly as the first query parameter.
  EXPECT_EQ(kBase.substr(kBase.size() - suffix.size()), suffix);
  EXPECT_TRUE(IsWebAddress(kBase));
}

TEST_F(ScriptSysTest, SplitsAtTheFirstSeparator) {
  struct Case {
    const char16_t* script;
    int answer;
    const char* openedId;  // null: nothing opened
  };
  // The answer tells whether both sides of the first "::" hold text, not whether the command was
  // known. "OpenUrlID:::" splits into the command and ":", which is encoded as %3A. Command names
  // are case-sensitive.
  const Case cases[] = {
      {u"OpenUrlID::1024", 1, "1024"},
      {u"OpenUrlID::12::3", 1, "12%3A%3A3"},  // everything after the first "::"
      {u"OpenUrlID::", 0, nullptr},
      {u"::1024", 0, nullptr},
      {u"OpenUrlID", 0, nullptr},
      {u"OpenUrlID:1024", 0, nullptr},
      {u"", 0, nullptr},
      {u"openurlid::1024", 1, nullptr},  // unknown command: ignored, still 1
      {u"Other::x", 1, nullptr},
      {u"OpenUrlID:::", 1, "%3A"},
  };
  for (const Case& c : cases) {
    // All cases share one launcher, so the addresses of the case before must go first.
    launcher.opened.clear();
    EXPECT_EQ(scripts.Execute(c.script), c.answer) << Utf16ToUtf8(c.script);
    if (c.openedId) {
      ASSERT_EQ(launcher.opened.size(), 1u) << Utf16ToUtf8(c.script);
      EXPECT_EQ(launcher.opened[0], kBase + "id=" + c.openedId);
    } else {
      EXPECT_TRUE(launcher.opened.empty()) << Utf16ToUtf8(c.script);
    }
  }
  EXPECT_EQ(scripts.Execute(nullptr), 0);
}

TEST_F(ScriptSysTest, IdIsPercentEncodedSoItCannotChangeTheAddress) {
  scripts.OpenUrlID(u"a b&c=d/../#x?\"'中");
  ASSERT_EQ(launcher.opened.size(), 1u);
  // Raw "&" would start another parameter and "#" a fragment. The last character is encoded byte
  // by byte from its UTF-8 form, E4 B8 AD. The letters, digits and "-._~" of the second call pass
  // unchanged.
  EXPECT_EQ(launcher.opened[0], kBase + "id=a%20b%26c%3Dd%2F..%2F%23x%3F%22%27%E4%B8%AD");
  EXPECT_TRUE(IsWebAddress(launcher.opened[0]));
  scripts.OpenUrlID(u"-._~AZaz09");
  EXPECT_EQ(launcher.opened.back(), kBase + "id=-._~AZaz09");
}

TEST_F(ScriptSysTest, EmptyIdOrTextOpensNothing) {
  scripts.OpenUrlID(u"");
  scripts.OpenUrlID(nullptr);
  scripts.OpenUrl(u"");
  scripts.OpenUrl(nullptr);
  EXPECT_TRUE(launcher.opened.empty());
  EXPECT_EQ(scripts.SpareCommand(u"x"), 1);
}

TEST(LauncherTest, AcceptsOnlyWebAddresses) {
  struct Case {
    const char* address;
    bool accepted;
  };
  // The scheme may be in either case, but something must follow "//". Spaces, control characters,
  // DEL and bytes above ASCII are refused anywhere, which is why ids have to be encoded first.
  const Case cases[] = {
      {"http://host/x?id=1", true}, {"https://host", true},       {"HTTPS://Host/", true},
      {"http://", false},           {"https://", false},          {"ftp://host/", false},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"-x http://host", false},
      {"http://host/a b", false},   {"http://host/\n", false},    {"http://host/\x7f", false},
      {"http://h\xC3\xA9", false},  {"", false},                  {"/usr/bin/xterm", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.accepted) << c.address;
  Launcher refusing("program-that-must-not-run");
  EXPECT_FALSE(refusing.OpenWebAddress("file:///etc/passwd"));
}

// Runs a small recorder program in place of the desktop opener: the address must arrive as one
// argument, unchanged, no other descriptor of the host may reach it, and the program must be
// reaped without the caller waiting.
TEST(LauncherTest, PassesTheAddressAsOneArgumentAndLeavesNoZombie) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/launcher-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/args";
  const std::string program = std::string(dir) + "/recorder";
  {
    // The inner block closes the stream before the launch: the script must be fully written, and
    // Linux refuses to execute a file still open for writing.
    std::ofstream script(program);
    // Records the argument count, whether descriptor 50 is open, and the first argument. It writes
    // to a .part file and renames it, so the loop below cannot read half a result.
    script << "#!/bin/sh\ninherited=no\n[ -e /proc/$$/fd/50 ] && inherited=yes\n"
           << "printf '%s|%s|%s' \"$#\" \"$inherited\" \"$1\" > " << out << ".part && mv " << out << ".part " << out
           << "\n";
  }
  // A descriptor of the host that the opener must not inherit.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // A fixed number lets the script look for it. dup2 leaves the copy without close-on-exec, so it
  // would reach the program unless the launcher prevents that.
  ASSERT_EQ(dup2(pipeEnds[0], 50), 50);
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  // Full of characters a shell would expand or split at, so any shell on the way would change the
  // text. The space is written %20 because the filter refuses a real one.
  const std::string address = "https://host/cgi-bin/zvidjump.so?id=$(touch%20x);a'b\"c`d`";
  Launcher launcher(program);
  ASSERT_TRUE(launcher.OpenWebAddress(address));
  std::string recorded;
  // The launcher does not wait for the program, so the result is polled for up to 200 * 10 ms, two
  // seconds.
  for (int i = 0; i < 200 && recorded.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    recorded = text.str();
  }
  EXPECT_EQ(recorded, "1|no|" + address);
  close(50);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  // The reaper collects the child: soon no child of ours is left to wait for.
  bool reaped = false;
  for (int i = 0; i < 200 && !reaped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // waitpid answers 0 while a child is still running and -1 with ECHILD once there is none.
    reaped = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
  }
  EXPECT_TRUE(reaped);
  // The files go first, since rmdir removes only an empty directory.
  std::remove(out.c_str());
  std::remove(program.c_str());
  rmdir(dir);
  // A program that cannot be started is reported to the caller as false.
  EXPECT_FALSE(Launcher("/nonexistent/opener").OpenWebAddress("https://host/"));
}

}  // namespace
