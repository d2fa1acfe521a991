// Debug information (".DebugA") for a test game's assembled program, so
// tazrerun runs it in debug mode: the program's functions in its order (the
// machine checks their count), plus whatever else the test puts in `info`
// (source files, line tables, declarations).
#pragma once

#include <string>

#include "tests/support/debugawriter.h"
#include "tests/support/gamefolder.h"

namespace testsupport {

// Writes "code.DebugA" for `source` as CGameFolder::WriteProgram assembles
// it; functions already listed in `info` are replaced.  False with the
// assembler's message when the source is wrong.
bool WriteDebugInfo(const CGameFolder& folder, const std::string& source, debugawriter::SDebugInfo info,
                    std::string* error = nullptr);

}  // namespace testsupport
