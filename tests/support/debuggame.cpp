/*
 * Assembles a test's source, adding the required functions unless it already has "func message ".
 * It then rebuilds the function list of `info` from the assembled program and writes the result
 * into the folder as code.DebugA.
 */
#include "tests/support/debuggame.h"

#include "tests/support/ainassembler.h"
#include "tests/support/fakevmhost.h"

namespace testsupport {

bool WriteDebugInfo(const CGameFolder& folder, const std::string& source, debugawriter::SDebugInfo info,
                    std::string* error) {
  const bool hasRequired = source.find("func message ") != std::string::npos;
  const std::string full = hasRequired ? source : std::string(fakevmhost::RequiredFunctionsSource()) + source;
  ainwriter::SProgram program;
  std::string message;
  if (!ainassembler::Assemble(full, program, message)) {
    if (error != nullptr)
      *error = message;
    return false;
  }
  info.functions.clear();
  // One entry per assembled function, in program order, with the declaration name plus "()" and an
  // empty location.
  for (const auto& function : program.functions)
    info.functions.push_back({function.name, function.name + "()", {}, {}, "", 0});
  const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
  folder.WriteFile("code.DebugA", std::string(bytes.begin(), bytes.end()));
  return true;
}

}  // namespace testsupport
