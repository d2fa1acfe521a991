// Scripts that take memory without end, run by tazrerun under a 2 GB
// address-space limit: each ends with the machine's error report (and a
// failure status), never with an abort.  Address-space limits cannot be
// combined with AddressSanitizer, so these run in builds without it (the
// release build of the machine's tests).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/gameprocess.h"
#include "tests/support/sanitizers.h"

namespace {

const char* const kProgramHead =
    "library system\n"
    "  function ResumeSave bool string string ref int\n"
    "  function ResumeLoad void string string\n"
    "end\n"
    "main Main\n";

TEST(OutOfMemory, ScriptsThatTakeMemoryWithoutEndEndWithTheErrorReport) {
#ifdef TAZRE_TEST_ASAN
  GTEST_SKIP() << "an address-space limit and AddressSanitizer do not go together";
#endif
  const struct {
    const char* name;
    const char* main;
  } rows[] = {
      // New string pages, each left on the stack: pages and stack grow.
      {"pages without end",
       "func Main void\n"
       "Loop:\n"
       "  NewString \"a string of some sixty-four bytes, left on the stack each time.\"\n"
       "  Jump Loop\n"
       "end\n"},
      // One string doubled again and again: s += copy of s.
      {"one string doubling",
       "global string s\n"
       "func Main void\n"
       "  PushGlobalPage\n"
       "  Push 0\n"
       "  NewString \"0123456789abcdef\"\n"
       "  StringAssign\n"
       "  PageDec\n"
       "Loop:\n"
       "  PushGlobalPage\n"
       "  Push 0\n"
       "  PushGlobalPage\n"
       "  Push 0\n"
       "  Ref 1\n"
       "  PageCopy\n"
       "  StringPlusAssign\n"
       "  PageDec\n"
       "  Jump Loop\n"
       "end\n"},
  };
  for (const auto& row : rows) {
    testsupport::CGameFolder game;
    testsupport::CGameFolder home;
    game.WriteStartIni("GameName = \"Memory\"\nBootName = \"" + testsupport::CGameFolder::UniqueBootName("oom") +
                       "\"\n");
    std::string error;
    ASSERT_TRUE(game.WriteProgram("code.ain", std::string(kProgramHead) + row.main, &error)) << row.name << error;
    testsupport::CGameProcess::SOptions options;
    options.folder = game.HostPath();
    options.arguments = {"-C=1"};
    options.environment = {{"XDG_DOCUMENTS_DIR", home.HostPath()}};
    options.addressSpaceBytes = uint64_t(2) << 30;
    testsupport::CGameProcess run(TAZRE_TAZRERUN, options);
    const int status = run.Wait(300000);
    EXPECT_GT(status, 0) << row.name << ": a failure status, not a signal\n" << run.Err();
    EXPECT_NE(run.Out().find(".============== CVMErrorDialog::Open"), std::string::npos) << row.name << run.Err();
  }
}

}  // namespace
