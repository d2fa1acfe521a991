/*
 * Creates a private temporary root and points HOME, the XDG folders and TMPDIR inside it. On
 * destruction it restores or unsets each variable, then removes the root. Each old value is
 * recorded with a flag, so a variable that was unset is told apart from one set to empty.
 */
#include "tests/support/testhome.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

namespace testsupport {

CTestHome::CTestHome() {
  const char* temporary = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; otherwise /tmp is used, so a relative or
  // empty TMPDIR never puts the root under the working folder.
  std::string pattern = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/tazre-home-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  if (!made)
    return;
  m_root = made;
  const std::string home = m_root + "/home";
  const struct {
    const char* name;
    std::string value;
  } variables[] = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"XDG_STATE_HOME", home + "/.local/state"},
      {"XDG_DOCUMENTS_DIR", home + "/Documents"},
      {"XDG_RUNTIME_DIR", m_root + "/run"},
      {"TMPDIR", m_root + "/tmp"},
  };
  std::error_code ignored;
  std::filesystem::create_directories(home, ignored);
  std::filesystem::create_directories(m_root + "/tmp", ignored);
  // The runtime folder gets mode 0700. The XDG folders below home are not created here.
  mkdir((m_root + "/run").c_str(), 0700);
  for (const auto& variable : variables) {
    const char* old = std::getenv(variable.name);
    m_saved.push_back({variable.name, {old != nullptr, old ? old : ""}});
    setenv(variable.name, variable.value.c_str(), 1);
  }
}

CTestHome::~CTestHome() {
  for (const auto& [name, old] : m_saved) {
    if (old.first)
      setenv(name.c_str(), old.second.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::error_code ignored;
  if (!m_root.empty())
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace testsupport
