// A fixture for EX tests that touch files and notices: a fake main system
// with a fresh game folder (the engine's current folder for the test),
// console mode so that notices become debug-output lines, and a capture of
// those lines.  Everything it changes is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "tests/support/fakevmhost.h"

namespace extest {

class CEXFolderTest : public ::testing::Test {
protected:
  CEXFolderTest() { m_host.SetCodeName("code.ain"); }
  void SetUp() override {
    globals::ConsoleMode() = true;
    globals::DebugToStdout() = false;
  }
  void TearDown() override {
    globals::ConsoleMode() = m_savedConsole;
    globals::DebugToStdout() = m_savedStdout;
  }

  // The game folder in engine form, and the engine path of a file below it
  // ("a/b.ex" -> "<game>\a\b.ex").
  std::string GameFolder() const { return globals::GameFolder(); }
  std::string EnginePath(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return GameFolder() + "\\" + relative;
  }
  std::filesystem::path HostPath(const std::string& relative) const { return m_host.GameFolder() / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = HostPath(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    Write(relative, std::string(bytes.begin(), bytes.end()));
  }
  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(HostPath(relative)); }
  // The bytes of a file below the game folder; empty when it cannot be read.
  std::string Read(const std::string& relative) const {
    std::ifstream file(HostPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::vector<std::string> Lines() const { return m_output.Lines(); }
  bool HasLine(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

private:
  // Taken before the host switches console mode on.
  bool m_savedConsole = globals::ConsoleMode().load();
  bool m_savedStdout = globals::DebugToStdout().load();

protected:
  // The main system and the game folder.
  fakevmhost::CFakeVMHost m_host;
  CDebugOutputCapture m_output;
};

}  // namespace extest
