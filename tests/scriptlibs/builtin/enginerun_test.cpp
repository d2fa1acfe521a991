// The built-in "Array", "HashMap" and "Delegate" libraries end to end:
// tazrerun runs an assembled program that sorts with a script callback and
// with the built-in rule, searches, saves a HashMap into an int array and
// loads it back, and edits a delegate, and shows the results with "system"
// ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string N(int value) { return std::to_string(value); }

// Calls an Array function on global array `index`; `kind` says what a
// generic value argument is (1 a number).
std::string ArrayCall(const std::string& name, int index, const std::string& arguments = "", int kind = 0) {
  return PushGlobal(index) + arguments + "  CallHll Array " + name + " " + N(kind) + "\n";
}
std::string PushBackInts(int index, const std::vector<int>& values) {
  std::string code;
  for (int v : values)
    code += ArrayCall("PushBack", index, "  Push " + N(v) + "\n", 1);
  return code;
}
// Shows the first `count` elements of global int array `index` as "a,b,c".
std::string ShowInts(int index, int count) {
  std::string code = "  NewString \"\"\n";
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      code += "  NewString \",\"\n  StringPlus\n";
    code += PushGlobal(index) + "  Push " + N(i) + "\n  Ref 1\n  ToString 10\n  StringPlus\n";
  }
  return code + Show();
}
// A plain script function as a method value: no object, its number.
std::string PushMethod(int function) { return "  Push -1\n  Push " + N(function) + "\n"; }

TEST(BuiltinLibrariesEngineRun, ArraysHashMapsAndDelegates) {
  CConsoleGame game("builtinlibs");
  // Script functions are numbered after the three every program has.
  const int less = 3, a = 4, b = 5, c = 6;
  // Globals: 0 xs, 1 ys, 2 map, 3 saved, 4 got, 5 d.
  const std::string declarations =
      builtinlibsource::ArrayLibrary() + builtinlibsource::HashMapLibrary() +
      builtinlibsource::DelegateLibrary("Callback") +
      "delegate Callback void\nend\n"
      "global array<int> xs\nglobal array<int> ys\nglobal int map\nglobal array<int> saved\nglobal int got\n"
      "global Callback d\n"
      "func Less bool\n  arg int a\n  arg int b\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntLess\n  Return\nend\n"
      "func A void\n  Return\nend\nfunc B void\n  Return\nend\nfunc C void\n  Return\nend\n";
  const auto delegateCall = [](const char* name, int function) {
    return PushGlobal(5) + PushMethod(function) + "  CallHll Delegate " + name + " 0\n";
  };
  const std::string map = PushGlobal(2);  // the map's handle
  std::string body;
  body +=
      PushBackInts(0, {5, 3, 9, 1, 7, 3, -4}) + ArrayCall("SortBy", 0, PushMethod(less)) + "  Pop\n" + ShowInts(0, 7);
  body += PushBackInts(1, {7, 1, 5, 3, 5}) + ArrayCall("Sort", 1) + "  Pop\n" + ShowInts(1, 5);
  body += ArrayCall("LowerBound", 1, "  Push 5\n", 1) + ShowInt();
  // The map is saved with "key" = 5, changed, and loaded back.
  body += "  CallHll HashMap Create 0\n" + StoreGlobal(2);
  body += map + "  NewString \"key\"\n  Push 5\n  CallHll HashMap Set 0\n  Pop\n";
  body += PushGlobal(3) + "  CallHll HashMap Save 0\n" + ShowBool();
  body += map + "  NewString \"key\"\n  Push 9\n  CallHll HashMap Set 0\n  Pop\n";
  body += map + "  NewString \"more\"\n  Push 1\n  CallHll HashMap Set 0\n  Pop\n";
  body += PushGlobal(3) + "  CallHll HashMap Load 0\n" + ShowBool();
  body += map + "  NewString \"key\"\n" + RefGlobal(4) + "  CallHll HashMap Get 0\n  Pop\n";
  body += PushGlobal(4) + ShowInt();
  body += map + "  CallHll HashMap Numof 0\n" + ShowInt();
  // A method added again moves to the end.
  body += delegateCall("Add", a) + delegateCall("Add", b) + delegateCall("Add", c) + delegateCall("Erase", b);
  body += PushGlobal(5) + "  CallHll Delegate GetNames 0\n" + Show();
  body += delegateCall("Add", b) + delegateCall("Add", a);
  body += PushGlobal(5) + "  CallHll Delegate GetNames 0\n" + Show();

  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = {"-4,1,3,3,5,7,9", "1,3,5,5,7", "2", "true", "true", "5", "1",
                                             "A, C",           "C, B, A"};
  EXPECT_EQ(run.shown, expected) << run.output;
}

}  // namespace
