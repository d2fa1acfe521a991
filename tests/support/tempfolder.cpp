/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and removes it,
 * with everything in it, on destruction; the file helpers resolve paths below it and use standard
 * streams and std::filesystem. CScopedEnvironment records a variable's old value when built and
 * restores or unsets it when destroyed. CTempSaveFolder points the process-wide save and game
 * folders at its own folder and puts the previous values back when it goes.
 */
#include "tests/support/tempfolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/file.h"
#include "base/globals/globals.h"

namespace testsupport {

CTempFolder::CTempFolder(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, which is why the pattern is a writable string.
  // On failure the path stays empty and the destructor removes nothing.
  const char* made = mkdtemp(pattern.data());
  m_hostPath = made ? made : "";
}

CTempFolder::~CTempFolder() {
  std::error_code ignored;
  if (!m_hostPath.empty())
    std::filesystem::remove_all(m_hostPath, ignored);
}

std::string CTempFolder::EnginePath() const {
  std::string path;
  filesystem::FromNativePath(m_hostPath, path);
  return path;
}

// Joins with '/' and no checks, so an empty relative path gives the folder path with a trailing
// slash.
std::string CTempFolder::At(const std::string& relativePath) const { return m_hostPath + "/" + relativePath; }

std::string CTempFolder::EngineAt(const std::string& relativePath) const {
  std::string path;
  filesystem::FromNativePath(At(relativePath), path);
  return path;
}

void CTempFolder::PutText(const std::string& relativePath, const std::string& bytes) const {
  const std::filesystem::path path = At(relativePath);
  // This overload throws std::filesystem::filesystem_error when a folder cannot be made, unlike
  // Exists, which takes an error code.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CTempFolder::Put(const std::string& relativePath, const std::vector<uint8_t>& bytes) const {
  PutText(relativePath, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> CTempFolder::Get(const std::string& relativePath) const {
  std::ifstream in(At(relativePath), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string CTempFolder::GetText(const std::string& relativePath) const {
  std::ifstream in(At(relativePath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CTempFolder::Exists(const std::string& relativePath) const {
  std::error_code error;
  return std::filesystem::exists(At(relativePath), error);
}

void CTempFolder::MakeFolder(const std::string& relativePath) const {
  std::filesystem::create_directories(At(relativePath));
}

CScopedEnvironment::CScopedEnvironment(const std::string& name, const std::string& value) : m_name(name) {
  if (const char* old = std::getenv(name.c_str())) {
    // The getenv result is copied at once because the setenv call below may change the storage it
    // points to.
    m_old = old;
    m_hadOld = true;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

CScopedEnvironment::~CScopedEnvironment() {
  if (m_hadOld)
    setenv(m_name.c_str(), m_old.c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

CTempSaveFolder::CTempSaveFolder()
    : CTempFolder("tazre-save"), m_savedSave(globals::SaveFolder()), m_savedGame(globals::GameFolder()) {
  globals::SaveFolder() = EnginePath();
  globals::GameFolder() = EnginePath();
}

CTempSaveFolder::~CTempSaveFolder() {
  globals::SaveFolder() = m_savedSave;
  globals::GameFolder() = m_savedGame;
}

}  // namespace testsupport
