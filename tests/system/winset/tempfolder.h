// A fresh folder under /tmp that serves as the save folder (and the game
// folder) for the duration of a test.  Files are checked with plain standard
// library calls, independent of the code under test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/globals/globals.h"

namespace winsettest {

class CTempSaveFolder : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tazre_winsetXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_savedSave = globals::SaveFolder();
    m_savedGame = globals::GameFolder();
    globals::SaveFolder() = Engine(m_root);
    globals::GameFolder() = Engine(m_root);
  }
  void TearDown() override {
    globals::SaveFolder() = m_savedSave;
    globals::GameFolder() = m_savedGame;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  // "/tmp/x/y" as the engine writes it: "\tmp\x\y".
  static std::string Engine(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  std::string At(const std::string& relative) const { return m_root + "/" + relative; }
  std::string EngineAt(const std::string& relative) const { return Engine(At(relative)); }
  void Put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(At(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Get(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(At(relative)); }

  std::string m_root;

private:
  std::string m_savedSave;
  std::string m_savedGame;
};

}  // namespace winsettest
