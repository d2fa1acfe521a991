// A save folder for the save tests: a fresh "SaveData" folder made under a
// fake host's game folder and set as the process's save folder for the
// length of one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file.h"
#include "base/globals/globals.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/savewriter.h"

namespace savetest {

class CSaveFolder {
public:
  explicit CSaveFolder(fakevmhost::CFakeVMHost& host) : m_host((host.GameFolder() / "SaveData").string()) {
    std::filesystem::create_directories(m_host);
    std::string engine;
    EXPECT_TRUE(filesystem::FromNativePath(m_host, engine));
    m_old = globals::SaveFolder();
    globals::SaveFolder() = engine + "\\";
  }
  ~CSaveFolder() { globals::SaveFolder() = m_old; }

  std::string Host(const std::string& name) const { return m_host + "/" + name; }
  savewriter::Bytes Read(const std::string& name) const {
    savewriter::Bytes bytes;
    EXPECT_TRUE(savewriter::ReadHostFile(Host(name), bytes)) << name;
    return bytes;
  }
  void Write(const std::string& name, const savewriter::Bytes& bytes) const {
    savewriter::WriteHostFile(Host(name), bytes);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }

private:
  std::string m_host;
  std::string m_old;
};

}  // namespace savetest
