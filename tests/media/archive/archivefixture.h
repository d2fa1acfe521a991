// A game folder for archive tests: a fresh temporary folder that is the
// process's game folder while the fixture lives, with helpers to write
// archives into it and read readers out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "base/imemory.h"
#include "base/istring.h"
#include "interfaces/iafafile.h"
#include "tests/support/afawriter.h"
#include "tests/support/gamefolder.h"

namespace archivetest {

class CArchiveFolder : public testing::Test {
protected:
  void SetUp() override {
    m_savedGameFolder = globals::GameFolder();
    globals::GameFolder() = m_folder.EnginePath();
  }
  void TearDown() override { globals::GameFolder() = m_savedGameFolder; }

  std::string HostPath(const std::string& name) const { return m_folder.HostPath() + "/" + name; }
  void Put(const std::string& name, const afawriter::CAFAWriter& writer) const {
    ASSERT_TRUE(writer.WriteFile(HostPath(name))) << name;
  }
  void PutBytes(const std::string& name, const afawriter::Bytes& bytes) const {
    m_folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }

  testsupport::CGameFolder m_folder;

private:
  std::string m_savedGameFolder;
};

// The bytes of a read (adopting its reference); "<null>" for no buffer.
inline std::string Take(IMemory* memory) {
  if (!memory)
    return "<null>";
  const std::string bytes = memory->GetSize() > 0 ? std::string(reinterpret_cast<const char*>(memory->GetData()),
                                                                static_cast<size_t>(memory->GetSize()))
                                                  : std::string();
  memory->Release();
  return bytes;
}

inline std::vector<std::string> Listed(IAFAFile& file) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < file.GetEntryCount(); ++i) {
    common::CStringWrapper name;
    file.GetEntryName(&name, i);
    names.push_back(name.str());
  }
  return names;
}

inline std::vector<std::string> Results(IAFAFile& file) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < file.GetResultCount(); ++i) {
    common::CStringWrapper name;
    file.GetResultName(&name, i);
    names.push_back(name.str());
  }
  return names;
}

}  // namespace archivetest
