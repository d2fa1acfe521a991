// A dialog program for tests: answers every dialog with a fixed output and
// exit status, counts the runs and keeps the arguments of the last one.  It
// is the process's dialog program while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/filedialogs.h"

namespace testsupport {

class CScriptedDialog : public platform::IDialogProgram {
public:
  CScriptedDialog(std::string output, int status) : m_output(std::move(output)), m_status(status) {
    m_previous = platform::SetDialogProgram(this);
  }
  ~CScriptedDialog() override { platform::SetDialogProgram(m_previous); }
  CScriptedDialog(const CScriptedDialog&) = delete;
  CScriptedDialog& operator=(const CScriptedDialog&) = delete;

  bool Run(const std::vector<std::string>& argv, std::string& output, int& status) override {
    ++runs;
    args = argv;
    output = m_output;
    status = m_status;
    return true;
  }
  bool Has(const std::string& arg) const { return std::find(args.begin(), args.end(), arg) != args.end(); }

  int runs = 0;
  std::vector<std::string> args;

private:
  std::string m_output;
  int m_status;
  platform::IDialogProgram* m_previous;
};

}  // namespace testsupport
