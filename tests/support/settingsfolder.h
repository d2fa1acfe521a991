// Settings files in memory for tests and the fuzz target: a folder of
// named texts that the start-up settings reader reads instead of the game
// folder, and the packed form in which the fuzz target receives one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "system/mainsystem/inifile.h"

namespace testsupport {

class CMemorySettingsFolder final : public startup::ISettingsFolder {
public:
  // Names compare without ASCII case, as in a game folder.
  void Put(const std::string& name, const std::string& text) { m_files[Fold(name)] = text; }

  bool Read(const std::string& name, uint32_t maxBytes, std::string& text) override;
  bool Exists(const std::string& name) override { return m_files.count(Fold(name)) != 0; }

  // Reads asked for so far, refused ones included.
  int Reads() const { return m_reads; }

  // The packed form: the files' texts in the order of kPackedNames, joined
  // by kPackSeparator (the first is the start file).  Unpack takes at most
  // as many files as there are names.
  static constexpr const char* kPackedNames[] = {"TazreStart.ini", "a.inc", "b.inc", "c.inn", "D.INC", "e.inn"};
  static const std::string kPackSeparator;
  static std::string Pack(const std::vector<std::string>& texts);
  void Unpack(const std::string& bytes);

private:
  static std::string Fold(const std::string& name);

  std::map<std::string, std::string> m_files;
  int m_reads = 0;
};

}  // namespace testsupport
