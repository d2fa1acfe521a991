// A private home for one test or fuzz process: a fresh temporary folder into
// which HOME, the XDG folders and TMPDIR point while the object lives, so
// nothing a test (or a program it starts) writes lands outside it.  The
// folder goes with everything in it, and the old values come back, when the
// object goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class CTestHome {
public:
  CTestHome();
  ~CTestHome();
  CTestHome(const CTestHome&) = delete;
  CTestHome& operator=(const CTestHome&) = delete;

  // The folder holding the home ("" when it could not be made).
  const std::string& Root() const { return m_root; }

private:
  std::string m_root;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;  // name, (had, value)
};

}  // namespace testsupport
