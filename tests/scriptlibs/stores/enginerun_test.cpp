// The file, clipboard, dialog and download libraries end to end: tazrerun
// runs assembled programs that call "FileOperation", "Clipboard",
// "FileDialog" and "HTTPDownloader" headless and show the results with
// "system" ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/httptestserver.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Copies the array on the stack into global array `index` and drops it.
std::string StoreArray(int index) {
  // The array is already on the stack when these lines run. Rotate 3 2 reorders the top three
  // entries so that ArrayAssign gets the global page, the index and the array.
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  ArrayAssign\n  PageDec\n";
}
// Sets global string `index` to a literal (assembler form).
std::string SetGlobalString(int index, const std::string& literal) {
  // The literal is pasted in without escaping, so any quote or backslash in it must already be
  // escaped for the assembler.
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  NewString \"" + literal +
         "\"\n  StringAssign\n  PageDec\n";
}

// Wraps the declarations and body into a whole program and runs it with tazrerun. The result
// carries the exit status, the raw output and the lines the program showed.
SConsoleRun RunProgram(const CConsoleGame& game, const std::string& declarations, const std::string& body) {
  return game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
}

// Each step pairs its program text with the lines it should show. BodyOf joins the texts in order,
// and ShownBy joins the expected lines.
TEST(StoresEngineRun, FileOperationWorksInTheGameFolder) {
  CConsoleGame game("fileoperation");
  game.Folder().WriteFile("data.txt", "hello");
  // The arguments are pushed first and the call comes after them.
  const auto call = [](const char* function, const std::string& arguments) {
    return arguments + "  CallHll FileOperation " + function + " 0\n";
  };
  // "work\\\\sub" in C++ is work\\sub in the assembler source, which the assembler reads as
  // work\sub. That is why the listed file shows single backslashes.
  const auto text = [](const char* literal) { return "  NewString \"" + std::string(literal) + "\"\n"; };
  // Globals: 0 size, 1 files.
  const std::vector<SStep> steps = {
      {call("CreateFolder", text("work\\\\sub")) + ShowBool(), {"true"}},
      {call("CopyFile", text("work\\\\sub\\\\copy.txt") + text("data.txt")) + ShowBool(), {"true"}},
      {call("GetFileSize", text("work\\\\sub\\\\copy.txt") + RefGlobal(0)) + ShowBool() + PushGlobal(0) + ShowInt(),
       {"true", "5"}},
      {call("ExistsFile", text("work\\\\sub")) + ShowBool(), {"false"}},
      {call("GetFileListWithSubFolder", text("work")) + StoreArray(1) + ShowStringElement(1, 0),
       {"work\\sub\\copy.txt"}},
      {call("DeleteFolder", text("work")) + ShowBool(), {"true"}},
      {call("ExistsFolder", text("work")) + ShowBool(), {"false"}},
  };
  // Globals are numbered in declaration order: size is 0 and files is 1, matching RefGlobal(0) and
  // StoreArray(1).
  const SConsoleRun run = RunProgram(
      game, builtinlibsource::FileOperationLibrary() + "global int size\nglobal array<string> files\n", BodyOf(steps));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
  // The run must leave the game folder as it found it: "work" deleted and the copied source file
  // intact.
  EXPECT_FALSE(game.Folder().Exists("work"));
  EXPECT_EQ(game.Folder().GetText("data.txt"), "hello");
}

TEST(StoresEngineRun, ClipboardRoundTripsJapaneseTextHeadless) {
  CConsoleGame game("clipboard");
  // The program's source gets the Shift JIS bytes, while the shown lines are compared with the
  // readable text.
  const std::string text = SJIS("クリップボードの日本語 ABC");
  // SetText takes the string from the stack, and GetText pushes the clipboard's text for Show.
  const std::string body =
      "  NewString \"" + text + "\"\n  CallHll Clipboard SetText 0\n" + "  CallHll Clipboard GetText 0\n" + Show();
  const SConsoleRun run = RunProgram(game, builtinlibsource::ClipboardLibrary(), body);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"クリップボードの日本語 ABC"})) << run.output;
}

TEST(StoresEngineRun, FileDialogsAnswerFalseHeadlessAndLeaveTheirReferences) {
  CConsoleGame game("filedialog");
  // Globals: 0 path, 1 folder, 2 names, 3 patterns.
  const std::string declarations = builtinlibsource::FileDialogLibrary() +
                                   "global string path\nglobal string folder\n"
                                   "global array<string> names\nglobal array<string> patterns\n";
  // Known starting values, so that a dialog that wrote to its references would show up in the last
  // two lines.
  std::string body = SetGlobalString(0, "keep.txt") + SetGlobalString(1, "keep");
  // Each file dialog gets the path reference, a title, an empty string and the two arrays.
  for (const char* dialog : {"OpenFileDialog", "SaveFileDialog"})
    body += PushGlobal(0) + "  NewString \"title\"\n  NewString \"\"\n" + PushGlobal(2) + PushGlobal(3) +
            "  CallHll FileDialog " + dialog + " 0\n" + ShowBool();
  // FolderDialog takes an empty string, a title and the folder reference, in that order.
  body += "  NewString \"\"\n  NewString \"title\"\n" + PushGlobal(1) + "  CallHll FileDialog FolderDialog 0\n" +
          ShowBool() + ShowGlobalString(0) + ShowGlobalString(1);
  const SConsoleRun run = RunProgram(game, declarations, body);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"false", "false", "false", "keep.txt", "keep"})) << run.output;
}

TEST(StoresEngineRun, HTTPDownloaderFetchesFromTheTestServer) {
  // Only "/greeting" gets a 200 with a body; any other target gets an empty 404.
  httptest::CTestServer server([](const httptest::SReceived& request) {
    httptest::SReply reply;
    reply.status = request.target == "/greeting" ? 200 : 404;
    reply.body = request.target == "/greeting" ? "hello from the server" : "";
    return reply;
  });
  ASSERT_TRUE(server.Start());
  CConsoleGame game("httpdownloader");
  // Globals: 0 body, 1 polls.  The poll loop gives up after 500 rounds of
  // 10 ms, so that a lost request ends the run instead of hanging it.
  const std::string declarations = builtinlibsource::HTTPDownloaderLibrary() + "global string body\nglobal int polls\n";
  // The loop leaves when IsBusy answers zero, or when the poll count stops being below 500. The
  // body "hello from the server" is 21 bytes, which is the first size shown. ReadAll then stores
  // it into global 0, and the size shown after it is 0.
  const std::string body = "  NewString \"" + server.Url("greeting") + "\"\n  CallHll HTTPDownloader StartGet 0\n" +
                           ShowBool() + "Poll:\n  CallHll HTTPDownloader IsBusy 0\n  JumpIfZero Over\n" + RefGlobal(1) +
                           "  VariableInc\n" + PushGlobal(1) +
                           "  Push 500\n  IntLess\n  JumpIfZero Over\n  Push 10\n  CallHll system Wait 0\n"
                           "  Jump Poll\nOver:\n  CallHll HTTPDownloader GetSize 0\n" +
                           ShowInt() + PushGlobal(0) + "  CallHll HTTPDownloader ReadAll 0\n" + ShowBool() +
                           ShowGlobalString(0) + "  CallHll HTTPDownloader GetSize 0\n" + ShowInt();
  const SConsoleRun run = RunProgram(game, declarations, body);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"true", "21", "true", "hello from the server", "0"})) << run.output;
  const std::vector<httptest::SReceived> received = server.Received();
  // The polling must not repeat the request: exactly one GET for "/greeting" reaches the server.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/greeting");
}

// The backlog keeps what the program adds, and its saved image in an int
// array brings it back after a reset.
TEST(StoresEngineRun, TheBacklogKeepsEntriesAndComesBackFromItsImage) {
  CConsoleGame game("backlog");
  const auto call = [](const char* function) {
    return "  CallHll AnteaterADVLogList " + std::string(function) + " 0\n";
  };
  // The text is pushed before the key.
  const auto add = [&call](const char* text, const char* key) {
    return "  NewString \"" + std::string(text) + "\"\n  NewString \"" + key + "\"\n" + call("AddText");
  };
  // Pushes the entry index and then the line index within that entry.
  const auto line = [&call](int entry, int index) {
    return "  Push " + std::to_string(entry) + "\n  Push " + std::to_string(index) + "\n" + call("GetLine") + Show();
  };
  // Global 0: the saved image.
  const std::vector<SStep> steps = {
      {add("A", "K") + add("B", "K") + call("NewLine") + add("C", "K") + call("Commit") + call("GetCount") + ShowInt(),
       {"1"}},
      {line(0, 0) + line(0, 1), {"AB", "C"}},
      {PushGlobal(0) + call("SaveToArray") + ShowBool(), {"true"}},
      {call("Reset") + call("GetCount") + ShowInt(), {"0"}},
      {PushGlobal(0) + call("LoadFromArray") + ShowBool() + call("GetCount") + ShowInt() + line(0, 1),
       {"true", "1", "C"}},
  };
  const SConsoleRun run =
      RunProgram(game, builtinlibsource::AnteaterADVLogListLibrary() + "global array<int> saved\n", BodyOf(steps));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
