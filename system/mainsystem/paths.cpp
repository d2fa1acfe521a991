/*
 * Works out the game folder and the save root. Setup normalises the process's game folder, then
 * reads a 12-byte setting file beside it. From its mode it picks the game folder itself (2), the
 * application data folder (1) or the documents folder (otherwise), the last two under "TazreSoft"
 * and the game name. Clear empties all three texts.
 */
#include "system/mainsystem/paths.h"

#include <cstring>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {
namespace {

// Little-endian: the byte at offset gives the lowest eight bits, so bytes 02 00 00 00 read as 2.
// The caller must have offset + 4 bytes.
int32_t ReadInt32(const std::string& data, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
  return static_cast<int32_t>(value);
}

}  // namespace

bool CSaveFolderSetting::Read(const std::string& fileName) {
  m_mode = 0;
  const std::string path = JoinPath(globals::GameFolder(), fileName);
  if (!IsFile(path))
    return true;
  // Only the first 12 bytes matter; a shorter file is malformed.
  filesystem::CFile file;
  if (!file.OpenRead(path))
    return false;
  std::string data(12, '\0');
  const bool read = file.Read(data.data(), 12);
  file.Close();
  return read && Parse(data);
}

bool CSaveFolderSetting::Parse(const std::string& data) {
  m_mode = 0;
  if (data.size() < 12 || data.compare(0, 4, "SFSF") != 0)
    return false;
  const int32_t version = ReadInt32(data, 4);
  // The mode is compared unsigned, so a stored -1 becomes 0xFFFFFFFF and is rejected like 3.
  const uint32_t mode = static_cast<uint32_t>(ReadInt32(data, 8));
  if (version != 0 || mode > 2)
    return false;
  m_mode = static_cast<int>(mode);
  return true;
}

std::string NormalizeGameFolder(const std::string& folder) {
  if (folder.empty())
    return folder;
  std::string text = folder;
  // Drop trailing backslashes but keep a root ("\" or "C:\").
  while (EndsWithBackslash(text) && text.size() > 1 && !(text.size() == 3 && text[1] == ':'))
    text.pop_back();
  return WithTrailingBackslash(text);
}

bool CQeb4xPath::Setup(const std::string& gameName) {
  m_gameFolder = NormalizeGameFolder(globals::GameFolder());
  m_gameFolder2 = m_gameFolder;
  CSaveFolderSetting setting;
  // The result is dropped: a missing or malformed file leaves mode 0, which is the documents
  // folder.
  setting.Read("InstallInfo\\SaveFolderSetting.ini");
  if (setting.GetMode() == 2) {
    m_saveRoot = m_gameFolder;
    return true;
  }
  // Without the known folder the game folder stands in for it.
  filesystem::CFilePath known;
  if (setting.GetMode() == 1)
    known.SetAppDataFolder();
  else
    known.SetDocumentsFolder();
  std::string root = known.Get();
  root = JoinPath(root, "TazreSoft");
  if (!gameName.empty())
    root = JoinPath(root, gameName);
  m_saveRoot = WithTrailingBackslash(root);
  return true;
}

void CQeb4xPath::Clear() {
  m_gameFolder.clear();
  m_gameFolder2.clear();
  m_saveRoot.clear();
}

}  // namespace mainsystem
