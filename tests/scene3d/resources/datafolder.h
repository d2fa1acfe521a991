// A game folder for the 3D data tests: a fresh temporary folder that is the
// process's game folder while the fixture lives, with its "3D.afa" (entries
// added in order, packed ones as "ZLB" files under name + ".zlb") and its
// debug data folder "DebugData/01_First/3D".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "media/archive/afafile.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/afawriter.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/zlbwriter.h"

namespace scene3dtest {

class CDataFolder : public testing::Test {
protected:
  static constexpr const char* kDataFolder = "DebugData/01_First/3D";

  void SetUp() override {
    m_savedGameFolder = globals::GameFolder();
    globals::GameFolder() = m_game.EnginePath();
  }
  void TearDown() override {
    m_manager.reset();
    globals::GameFolder() = m_savedGameFolder;
  }

  // Entries of "3D.afa" (names with backslashes, Shift-JIS).
  void AddEntry(const std::string& name, const std::string& bytes) { m_archive.Add(name, bytes); }
  void AddPacked(const std::string& name, const std::string& bytes) {
    const zlbwriter::Bytes packed = zlbwriter::Pack(bytes);
    m_archive.Add(name + ".zlb", packed);
  }
  void AddRaw(const std::string& name, const zlbwriter::Bytes& bytes) { m_archive.Add(name, bytes); }
  // A loose file of the data folder (path with "/").
  void PutLoose(const std::string& path, const std::string& bytes) const {
    m_game.WriteFile(std::string(kDataFolder) + "/" + path, bytes);
  }
  std::string DataFolder() const { return m_game.EngineAt(kDataFolder); }

  // Writes "3D.afa" and opens it as the 3D application does.
  common::CInterfacePtr<IAFAFile> OpenArchive() {
    EXPECT_TRUE(m_archive.WriteFile(m_game.At("3D.afa")));
    common::CInterfacePtr<afafactory::CAFAFile> file = common::AdoptInterface(new afafactory::CAFAFile);
    EXPECT_TRUE(file->AddArchive("3D.afa"));
    return common::CInterfacePtr<IAFAFile>(file.Get());
  }

  // A manager over the written archive (or none) and the data folder.
  sealengine::CResourceManager& MakeManager(bool debugMode, bool withArchive = true) {
    const common::CInterfacePtr<IAFAFile> archive = withArchive ? OpenArchive() : common::CInterfacePtr<IAFAFile>();
    m_manager = std::make_unique<sealengine::CResourceManager>(archive.Get(), nullptr, nullptr, nullptr, debugMode);
    EXPECT_TRUE(m_manager->Init(DataFolder()));
    return *m_manager;
  }

  testsupport::CGameFolder m_game;
  afawriter::CAFAWriter m_archive{3};
  std::unique_ptr<sealengine::CResourceManager> m_manager;

private:
  std::string m_savedGameFolder;
};

inline std::string Text(IMemory* memory) {
  if (memory == nullptr || memory->GetSize() <= 0)
    return "";
  return std::string(reinterpret_cast<const char*>(memory->GetData()), static_cast<size_t>(memory->GetSize()));
}

}  // namespace scene3dtest
