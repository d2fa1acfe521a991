// Temporary folders for tests: a fresh, uniquely named folder under the
// system's temporary folder, removed with its contents when the object goes;
// and environment variables set for one scope (a folder named by XDG_*).
// Files are made and checked with plain standard-library calls, independent
// of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class CTempFolder {
public:
  explicit CTempFolder(const std::string& stem = "tazre");
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  // The folder as a UTF-8 host path (no trailing slash) and in engine form
  // (Shift-JIS, backslashes, no trailing backslash).
  const std::string& HostPath() const { return m_hostPath; }
  std::string EnginePath() const;
  // A path below the folder ("a/b.txt"), in host and in engine form.
  std::string At(const std::string& relativePath) const;
  std::string EngineAt(const std::string& relativePath) const;

  // Writes a file below the folder; folders on the way are made.
  void PutText(const std::string& relativePath, const std::string& bytes) const;
  void Put(const std::string& relativePath, const std::vector<uint8_t>& bytes) const;
  // The whole file; empty when it cannot be read.
  std::vector<uint8_t> Get(const std::string& relativePath) const;
  std::string GetText(const std::string& relativePath) const;
  bool Exists(const std::string& relativePath) const;
  void MakeFolder(const std::string& relativePath) const;

private:
  std::string m_hostPath;
};

// Sets an environment variable for one scope and restores the old value.
class CScopedEnvironment {
public:
  CScopedEnvironment(const std::string& name, const std::string& value);
  ~CScopedEnvironment();
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
  std::string m_name;
  std::string m_old;
  bool m_hadOld = false;
};

// A temporary folder that is the process's save folder and game folder
// while it lives; the former folders come back when it goes.
class CTempSaveFolder : public CTempFolder {
public:
  CTempSaveFolder();
  ~CTempSaveFolder();

private:
  std::string m_savedSave;
  std::string m_savedGame;
};

}  // namespace testsupport
