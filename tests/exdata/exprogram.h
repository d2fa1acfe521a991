// A program that reads the main EX data through "MainEXFile" and shows what
// it read, and the data it expects: shared by the program tests that run it
// inside a test machine and through the engine.
#pragma once

#include <string>
#include <vector>

#include "exdata/definedata.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/extfwriter.h"
#include "tests/support/fakevmhost.h"

namespace extest {

// Reads five values and shows each as one ErrorBox; then ends the game.
inline const std::string& ReadingProgram() {
  static const std::string source =
      std::string(fakevmhost::SystemLibrariesSource()) + builtinlibsource::MainEXFileLibrary() + R"(
main Main
func Main void
  NewString "Count"
  Push -1
  Push 0
  CallHll MainEXFile GetInt 0
  ToString 10
  CallHll system ErrorBox 0
  Pop
  NewString "Rate"
  Push 0.0
  Push 0
  CallHll MainEXFile GetFloat 0
  ToString 11
  CallHll system ErrorBox 0
  Pop
  NewString "Title"
  NewString "none"
  Push 0
  CallHll MainEXFile GetString 0
  CallHll system ErrorBox 0
  Pop
  NewString "Table"
  Push 1
  Push 1
  Push -1
  Push 0
  CallHll MainEXFile GetTableInt 0
  ToString 10
  CallHll system ErrorBox 0
  Pop
  NewString "List"
  Push 1
  Push -1
  Push 0
  CallHll MainEXFile GetArrayInt 0
  ToString 10
  CallHll system ErrorBox 0
  Pop
  Push 0
  CallHll system ExitGame 0
Forever:
  Jump Forever
end
)";
  return source;
}

inline extfwriter::Bytes ReadingData() {
  using namespace extfwriter;
  SFile file;
  file.records = {{"Count", Int(7)},
                  {"Rate", Float(0.5f)},
                  {"Title", String("Hello")},
                  {"List", Array({Int(10), Int(20)})},
                  {"Table", Table({{exfile::kTypeInt, "id", 0, 1}, {exfile::kTypeInt, "v"}},
                                  {{Int(1), Int(100)}, {Int(2), Int(200)}})}};
  return WriteFile(file);
}

// What the program shows for ReadingData.
inline const std::vector<std::string>& ReadingShown() {
  static const std::vector<std::string> shown{"7", "0.500000", "Hello", "200", "20"};
  return shown;
}

}  // namespace extest
