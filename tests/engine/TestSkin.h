// Small skins written by the tests: the same files as an unpacked folder or as a package, with
// solid backgrounds whose colours tell which skin (or which dialog document) was drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/WinString.h"
#include "tests/support/CompoundFileWriter.h"
#include "tests/support/ImageFixtures.h"

namespace testskin {

// Relative path ('/' between folders) and content of each file.
using SkinFiles = std::vector<std::pair<std::string, std::string>>;

inline std::string SolidPng(int w, int h, uint32_t rgb) {
  testsupport::PngSpec spec;
  spec.width = static_cast<uint32_t>(w);
  spec.height = static_cast<uint32_t>(h);
  spec.colorType = 6;
  for (int i = 0; i < w * h; ++i) spec.samples.insert(spec.samples.end(), {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255});
  const testsupport::Bytes bytes = testsupport::MakePng(spec);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
inline std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
inline std::string Control(const std::string& cls, const std::string& name, const std::string& members,
                           const std::string& children = "") {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + Member("Name", Attr("name", name)) + members +
         "</CTRL_PROPE>" + (children.empty() ? "" : "<CTRL_CHILD>" + children + "</CTRL_CHILD>") + "</CONTROL>";
}
inline std::string Margins(int m) {
  const std::string v = std::to_string(m);
  return Member("TextOutMargin", Attr("left", v) + Attr("top", v) + Attr("right", v) + Attr("bottom", v));
}
inline std::string Background(const std::string& file) {
  return Member("Stretch", Attr("mode", "0") + Attr("left", "2") + Attr("top", "2") + Attr("right", "2") +
                               Attr("bottom", "2")) +
         Member("ZV_DIALOG_BKGROUND", Attr("ZVCS_NORMAL", file));
}
inline std::string Document(const std::string& controls) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>" + controls + "</SKIN>";
}
inline std::string InfoDocument(const std::string& version = "2.0") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKININFO><FILE version=\"" + version +
         "\" guid=\"5d1e0c1a-7b2f-4c3d-9e8f-0a1b2c3d4e5f\" name=\"t\" type=\"1\"/></SKININFO>";
}

// The three top-level windows. statusSize is "w,h" of the status bar; every window draws the
// picture background names; unite and divide members are added to those windows.
struct Windows {
  std::string background = "bg.png";
  int statusW = 100, statusH = 24;
  std::string uniteMembers;
  std::string compMembers, candMembers;  // of the divided window's composition and candidate windows
};
inline std::string StatusWindow(const Windows& w) {
  return Control("StatusDialog", "输入法状态栏",
                 Member("Size", Attr("w", std::to_string(w.statusW)) + Attr("h", std::to_string(w.statusH))) +
                     Background(w.background));
}
inline std::string UniteWindow(const Windows& w) {
  return Control("UniteDialog", "同窗口的主窗体", Margins(4) + Background(w.background) + w.uniteMembers);
}
inline std::string DivideWindow(const Windows& w) {
  return Control("DivideDialog", "分窗口的主窗体", "",
                 Control("CompDialog", "输入窗", Margins(4) + Background(w.background) + w.compMembers) +
                     Control("CandDialog", "候选窗", Margins(4) + Background(w.background) + w.candMembers));
}

// A whole skin in one dialog document, with its background picture in colour rgb.
inline SkinFiles MakeSkin(uint32_t rgb, const Windows& w = {}) {
  return {{"skininfo-ver2.0.xml", InfoDocument()},
          {w.background, SolidPng(8, 8, rgb)},
          {"skinConfig2.0.xml", Document(StatusWindow(w) + UniteWindow(w) + DivideWindow(w))}};
}

// Files with the same relative path are replaced, others added.
inline void Put(SkinFiles* files, const std::string& path, const std::string& bytes) {
  for (auto& file : *files) {
    if (file.first == path) {
      file.second = bytes;
      return;
    }
  }
  files->emplace_back(path, bytes);
}

inline void WriteFolder(const std::filesystem::path& root, const SkinFiles& files) {
  std::filesystem::create_directories(root);
  for (const auto& [path, bytes] : files) {
    const std::filesystem::path target = root / path;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

inline std::u16string PackagePath(const std::string& path) {
  std::u16string wide = Utf8ToUtf16(path);
  for (char16_t& c : wide) {
    if (c == u'/') c = u'\\';
  }
  return wide;
}

inline bool WritePackage(const std::filesystem::path& file, const SkinFiles& files,
                         testsupport::CompoundFileOptions options = {}) {
  testsupport::CompoundFileWriter writer(options);
  for (const auto& [path, bytes] : files) writer.AddFile(PackagePath(path), bytes);
  return writer.WriteTo(file.string());
}

}  // namespace testskin
