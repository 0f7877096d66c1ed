/*
 * Starts the preview host as a child process through the shell and checks its exit code together
 * with its printed text. The expected codes are 2 for bad options, 3 for an output folder that
 * cannot be created, 4 for a library that cannot be loaded and 0 for success. SKNENG_PREVIEW_EXE
 * and SKNENG_LIBRARY_FILE have to be string macros supplied by the build.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A leak-checker suppression for fontconfig's own configuration, which it keeps for the life of
// the process (sanitizer builds only read it).
std::string FontconfigSuppression() {
  const auto path = std::filesystem::temp_directory_path() / "skneng_preview_lsan.supp";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // host starts.
  std::ofstream(path) << "leak:libfontconfig.so\n";
  return path.string();
}

// Runs the preview host with the given arguments; returns its exit code and its output.
int RunHost(const std::string& args, std::string* output) {
  // The shell splits this line, so arguments and paths must not contain spaces. Error output is
  // merged into the pipe so that the tests can search the messages.
  const std::string command = "LSAN_OPTIONS=suppressions=" + FontconfigSuppression() + " " +
                              std::string(SKNENG_PREVIEW_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output->clear();
  while (fgets(buffer, sizeof buffer, pipe)) *output += buffer;
  const int status = pclose(pipe);
  // pclose returns a wait status that must be unpacked. A host ended by a signal yields -1, which
  // matches none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path TempDir(const char* name) {
  // The process id keeps test processes running at once apart, and clearing the folder stops
  // pictures of an earlier case from satisfying a later one.
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string("skneng_preview_") + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(PreviewHost, BadOptionExitsWithUsage) {
  std::string out;
  EXPECT_EQ(RunHost("--frobnicate", &out), 2);
  EXPECT_NE(out.find("unknown option '--frobnicate'"), std::string::npos) << out;
  EXPECT_NE(out.find("usage:"), std::string::npos);
  EXPECT_EQ(RunHost("--candidates lots", &out), 2);
}

TEST(PreviewHost, UnwritableOutputExitsBeforeLoading) {
  const auto dir = TempDir("blocked");
  const auto file = dir / "plain-file";
  std::ofstream(file) << "x";
  std::string out;
  // No folder can be created below a regular file. The library path is missing as well, so getting
  // 3 and not 4 shows that the output folder is checked first.
  EXPECT_EQ(RunHost("--lib /nonexistent.so --out " + (file / "sub").string(), &out), 3);
  EXPECT_NE(out.find("cannot create the output folder"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

TEST(PreviewHost, MissingLibraryIsReported) {
  const auto dir = TempDir("nolib");
  std::string out;
  EXPECT_EQ(RunHost("--lib /nonexistent/libskneng.so --out " + dir.string(), &out), 4);
  EXPECT_NE(out.find("cannot load /nonexistent/libskneng.so"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

TEST(PreviewHost, DrawsTheBuiltInSkinAndReportsAFailedSkin) {
  struct Case {
    std::string skin;
    const char* line;
    const char* style;
  };
  const Case cases[] = {
      {"", "skin: none given, the built-in skin was drawn", "united"},
      {"/nonexistent/blue.skn", "skin: /nonexistent/blue.skn could not be used, the built-in skin was drawn instead",
       "divided"},
  };
  for (const Case& c : cases) {
    const auto dir = TempDir("builtin");
    std::string out;
    std::string args = std::string("--lib ") + SKNENG_LIBRARY_FILE + " --out " + dir.string() + " --style " + c.style;
    if (!c.skin.empty()) args += " --skin " + c.skin;
    EXPECT_EQ(RunHost(args, &out), 0) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    for (const char* name : {"skin.png", "status.png", "compcand.png"}) {
      // A PNG signature alone is 8 bytes, so the file must hold more than that.
      EXPECT_GT(std::filesystem::file_size(dir / name), 8u) << name;
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(PreviewHost, HelpExitsCleanly) {
  std::string out;
  EXPECT_EQ(RunHost("--help", &out), 0);
  EXPECT_NE(out.find("--no-status-bar"), std::string::npos);
}

}  // namespace
