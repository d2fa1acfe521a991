// The machine's own save work as scripts reach it: resume save and load
// through the "system" library, the checksum question for a rebuilt
// program, the dump after a script error, the suspend file at start, the
// save-file functions and the comment lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/globals/globals.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "tests/vm/machine/machinetest.h"
#include "tests/vm/save/savefixture.h"
#include "vm/machine/jaffavm.h"
#include "vm/pages/arraypage.h"
#include "vm/program/ainfile.h"

namespace {

using machinetest::Int;
using machinetest::StoreGlobal;
using machinetest::Str;
using machinetest::VM;

// Globals 0 ok, 1 result, 2 counter, 3 text, 4 after, 5 notes, 6 read.
const std::string kGlobals =
    "global int ok\nglobal int result\nglobal int counter\nglobal string text\nglobal int after\n"
    "global array<string> notes\nglobal array<string> read\n";

std::string Declarations() { return kGlobals + fakevmhost::SystemLibrariesSource(); }

std::string AppendText(const std::string& text) {
  return "  PushGlobalPage\n  Push 3\n  NewString \"" + text + "\"\n  StringPlusAssign\n  PageDec\n";
}

std::string ResumeSave(const std::string& file) {
  return "  NewString \"key\"\n  NewString \"" + file +
         "\"\n  PushGlobalPage\n  Push 0\n"
         "  CallHll system ResumeSave 0\n";
}

std::string ResumeLoad(const std::string& file) {
  return "  NewString \"key\"\n  NewString \"" + file + "\"\n  CallHll system ResumeLoad 0\n";
}

// Saves, counts, and (seeing 1) changes everything and loads what it saved;
// seeing 0 it stops in the loop.
std::string SaveChangeLoad(const std::string& saveFile, const std::string& loadFile) {
  return AppendText(SJIS("日本")) + ResumeSave(saveFile) + StoreGlobal(1) +
         "  PushGlobalPage\n  Push 2\n  VariableInc\n"
         "  PushGlobalPage\n  Push 1\n  Ref 1\n  JumpIfZero Done\n"
         "  Push 100\n" +
         StoreGlobal(2) + AppendText("changed") + ResumeLoad(loadFile) + "  Push 777\n" + StoreGlobal(4) +
         "Done:\n  Jump Done\n";
}

// A machine whose Main carries the given checksum: a rebuilt program.
VM BuildWithChecksum(fakevmhost::CFakeVMHost& host, const std::string& body, int checksum) {
  std::string error;
  bool ok = false;
  VM vm = fakevmhost::MakeMachine(
      host, Declarations() + "func Main void checksum " + std::to_string(checksum) + "\n" + body + "end\nmain Main\n",
      error, &ok);
  EXPECT_TRUE(vm && ok) << error;
  return vm;
}

class MachineSaves : public testing::Test {
protected:
  void SetUp() override { globals::ConsoleMode() = true; }
  void TearDown() override { globals::ConsoleMode() = false; }

  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder{host};
};

TEST_F(MachineSaves, MemoryResumeContinuesBehindTheSaveWithZero) {
  VM vm = machinetest::Build(host, Declarations(), SaveChangeLoad("<memory>x", "<memory>x"));
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 400);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_TRUE(vm->IsRunning());
  // The load put back the state of the save: the counter counted once more
  // from 0, the text lost its change, and the call answered 0 this time.
  EXPECT_EQ(Int(vm, "result"), 0);
  EXPECT_EQ(Int(vm, "counter"), 1);
  EXPECT_EQ(Str(vm, "text"), SJIS("日本"));
  EXPECT_EQ(Int(vm, "after"), 0) << "nothing behind the load ran";
  // The int the save wrote came after the state was taken.
  EXPECT_EQ(Int(vm, "ok"), 0);
  EXPECT_EQ(vm->GetCallDepth(), 2) << "the bottom entry and Main";
}

TEST_F(MachineSaves, SaveAnswersOneAndWritesItsSuccess) {
  VM vm = machinetest::Build(host, Declarations(), ResumeSave("r.asd") + StoreGlobal(1) + "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(Int(vm, "result"), 1);
  EXPECT_EQ(Int(vm, "ok"), 1);
  EXPECT_TRUE(folder.Exists("r.asd"));

  // A save that cannot be written still answers 1; only its int says 0.
  VM bad = machinetest::Build(host, Declarations(), ResumeSave("../r.asd") + StoreGlobal(1) + "Done:\n  Jump Done\n");
  ASSERT_TRUE(bad);
  fakevmhost::RunSteps(*bad.Get(), 100);
  EXPECT_EQ(Int(bad, "result"), 1);
  EXPECT_EQ(Int(bad, "ok"), 0);
}

TEST_F(MachineSaves, RebuiltProgramAsksBeforeLoading) {
  // Builds of one program save to and load from one file; a rebuilt Main
  // carries another checksum.
  VM first = machinetest::Build(host, Declarations(), SaveChangeLoad("r.asd", "none.asd"));
  ASSERT_TRUE(first);
  fakevmhost::RunSteps(*first.Get(), 400);
  ASSERT_TRUE(folder.Exists("r.asd"));
  EXPECT_EQ(first->GetReportCount(), 1) << "loading a missing file is reported";
  EXPECT_NE(
      first->GetLastReport().find(SJIS("セーブファイル【 none.asd 】のロードに失敗しました\nプログラムを停止します")),
      std::string::npos)
      << first->GetLastReport();
  EXPECT_FALSE(first->IsRunning());
  EXPECT_EQ(Int(first, "after"), 0);

  VM same = machinetest::Build(host, Declarations(), SaveChangeLoad("s.asd", "r.asd"));
  ASSERT_TRUE(same);
  fakevmhost::RunSteps(*same.Get(), 400);
  // Same program: r.asd holds the first machine's state right behind its
  // save, so this machine continues there, counts, sees 0 and stops.
  EXPECT_EQ(same->GetReportCount(), 0) << same->GetLastReport();
  EXPECT_EQ(Int(same, "counter"), 1);
  EXPECT_EQ(Int(same, "result"), 0);
  EXPECT_EQ(Str(same, "text"), SJIS("日本"));

  VM rebuilt = BuildWithChecksum(host, SaveChangeLoad("s.asd", "r.asd"), 0x1234);
  ASSERT_TRUE(rebuilt);
  fakevmhost::RunSteps(*rebuilt.Get(), 400);
  EXPECT_EQ(rebuilt->GetReportCount(), 1);
  EXPECT_NE(
      rebuilt->GetLastReport().find(SJIS("セーブファイル【 r.asd 】\nの関数CRCが一致していないのでロードできません")),
      std::string::npos)
      << rebuilt->GetLastReport();
  // Going on keeps the running state: the load answers 0 and the script
  // carries on behind it.
  EXPECT_EQ(Int(rebuilt, "after"), 777);
  EXPECT_EQ(Int(rebuilt, "counter"), 100);
}

TEST_F(MachineSaves, ErrorReportDumpsTheLastMemoryState) {
  const std::string dumpName = SJIS("<memory>ダンプファイル_メモリ");
  VM vm =
      machinetest::Build(host, Declarations(), ResumeSave(dumpName) + StoreGlobal(1) + "  Pop\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_TRUE(folder.Exists("ダンプファイル_メモリ.asd"));

  // Without that memory state an error writes nothing.
  std::filesystem::remove(folder.Host("ダンプファイル_メモリ.asd"));
  VM plain = machinetest::Build(host, Declarations(), "  Pop\nDone:\n  Jump Done\n");
  ASSERT_TRUE(plain);
  fakevmhost::RunSteps(*plain.Get(), 100);
  EXPECT_EQ(plain->GetReportCount(), 1);
  EXPECT_FALSE(folder.Exists("ダンプファイル_メモリ.asd"));
}

TEST_F(MachineSaves, StartDeletesTheSuspendFile) {
  folder.Write("SystemSuspend.asd", savewriter::Bytes{1, 2, 3});
  folder.Write("Other.asd", savewriter::Bytes{1, 2, 3});
  VM vm = machinetest::Build(host, Declarations(), "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  EXPECT_FALSE(folder.Exists("SystemSuspend.asd"));
  EXPECT_TRUE(folder.Exists("Other.asd"));
}

TEST_F(MachineSaves, SaveFileFunctionsAndCommentsReachTheStore) {
  // exists, copy (destination first), remove; comments written from one
  // array and read into another.
  const std::string source = ResumeSave("<memory>m") +
                             "  Pop\n"
                             "  NewString \"c.asd\"\n  NewString \"<memory>m\"\n  CallHll system CopySaveFile 0\n" +
                             StoreGlobal(2) +
                             "  NewString \"key\"\n  NewString \"c.asd\"\n  PushGlobalPage\n  Push 5\n  Ref 1\n"
                             "  CallHll system ResumeWriteComment 0\n" +
                             StoreGlobal(1) +
                             "  NewString \"key\"\n  NewString \"c.asd\"\n  PushGlobalPage\n  Push 6\n  Ref 1\n"
                             "  CallHll system ResumeReadComment 0\n" +
                             StoreGlobal(4) +
                             "  NewString \"<memory>m\"\n  CallHll system RemoveSaveFile 0\n  Pop\n"
                             "  NewString \"<memory>m\"\n  CallHll system ExistSaveFile 0\n" +
                             StoreGlobal(0) + "Done:\n  Jump Done\n";
  VM vm = machinetest::Build(host, Declarations(), source);
  ASSERT_TRUE(vm);
  // The comment array holds two texts before the run.
  qeb43vm::CArrayPage* notes = nullptr;
  {
    int32_t page = -1;
    ASSERT_TRUE(vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), 5, page));
    notes = vm->Pages().GetArrayPage(page);
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->Alloc(2));
    notes->SetString(0, SJIS("一つ目").c_str());
    notes->SetString(1, "second");
  }
  fakevmhost::RunSteps(*vm.Get(), 400);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "counter"), 1) << "copied to the save folder";
  EXPECT_TRUE(folder.Exists("c.asd"));
  EXPECT_EQ(Int(vm, "result"), 1) << "comments written";
  EXPECT_EQ(Int(vm, "after"), 1) << "comments read";
  EXPECT_EQ(Int(vm, "ok"), 0) << "the memory file is gone";
  int32_t readPage = -1;
  ASSERT_TRUE(vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), 6, readPage));
  qeb43vm::CArrayPage* read = vm->Pages().GetArrayPage(readPage);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Numof(), 2);
  EXPECT_EQ(std::string(read->GetString(0)->c_str()), SJIS("一つ目"));
  EXPECT_EQ(std::string(read->GetString(1)->c_str()), "second");
}

}  // namespace

namespace {

TEST_F(MachineSaves, APositionInsideAnInstructionIsRefused) {
  VM first = machinetest::Build(host, Declarations(), SaveChangeLoad("r.asd", "none.asd"));
  ASSERT_TRUE(first);
  fakevmhost::RunSteps(*first.Get(), 400);
  const qeb43vm::SFunction* main = first->Image().FindFunction("Main");
  ASSERT_NE(main, nullptr);

  // The position record: offset, Main's signature, the offset inside Main
  // and its checksum.  One byte further is no instruction start; the
  // checksum still matches, so only the machine can refuse it.
  savewriter::Bytes body;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("r.asd"), body));
  const std::string signature = main->signature + std::string(1, '\0');
  const auto at = std::search(body.begin(), body.end(), signature.begin(), signature.end());
  ASSERT_NE(at, body.end());
  const size_t inside = size_t(at - body.begin()) + signature.size();
  savewriter::PatchInt(body, inside, savewriter::ReadInt(body, inside) + 1);
  folder.Write("r.asd", savewriter::Pack(body));

  VM second = machinetest::Build(host, Declarations(), SaveChangeLoad("s.asd", "r.asd"));
  ASSERT_TRUE(second);
  fakevmhost::RunSteps(*second.Get(), 400);
  EXPECT_EQ(second->GetReportCount(), 1);
  EXPECT_NE(second->GetLastReport().find(SJIS("レジュームデータの復元に失敗しました")), std::string::npos)
      << second->GetLastReport();
  EXPECT_FALSE(second->IsRunning());
  EXPECT_EQ(Int(second, "after"), 0);
}

}  // namespace

namespace {

// A resume file as the engine writes it while a call of a function with
// plain int slots runs, made field by field: every frame, that call's
// included, is a function page of the heap.  Main loads it first thing;
// the machine then runs on inside Inner from the saved position, returns
// Inner's saved local plus 1000 to the saved Main frame, which stores it.
TEST_F(MachineSaves, AFileWithACallPageOfPlainSlotsLoadsAndRunsOn) {
  const std::string declarations = "global int result\n" + std::string(fakevmhost::SystemLibrariesSource()) +
                                   "func Inner int\n  arg int n\n  local int twice\n"
                                   "  Push 0\n  Pop\n"
                                   "  PushLocalPage\n  Push 1\n  Ref 1\n  Push 1000\n  IntPlus\n  Return\nend\n";
  const std::string body =
      ResumeLoad("r.asd") + "  Push 21\n  CallFunc Inner\n" + StoreGlobal(0) + "Done:\n  Jump Done\n";
  VM vm = machinetest::Build(host, declarations, body);
  ASSERT_TRUE(vm);
  const qeb43vm::SFunction* main = vm->Image().FindFunction("Main");
  const qeb43vm::SFunction* inner = vm->Image().FindFunction("Inner");
  ASSERT_TRUE(main && inner);

  // Positions: Inner behind its "Push 0; Pop" (6 + 2 bytes); Main behind
  // the load (two NewString and the CallHll: 6 + 6 + 14 bytes) and the
  // call (Push 21, CallFunc: 6 + 6 bytes).
  const auto position = [](savewriter::CBodyWriter& out, const qeb43vm::SFunction& f, int32_t inside) {
    out.Int(int32_t(f.codeOffset) + inside).Str(f.signature).Int(inside).Int(int32_t(f.checksum));
  };
  savewriter::CBodyWriter state = savewriter::ResumeHead("key", 14, {});
  position(state, *inner, 8);
  state.Int(0);                        // value stack
  state.Int(3).Int(-1).Int(1).Int(2);  // local pages: the bottom, Main's, Inner's
  state.Int(3).Int(4).Int(0).Int(1);   // frame kinds
  state.Int(0);                        // struct pages
  state.Int(2).Int(-1);                // return addresses: Main's end mark, then behind the call
  position(state, *main, 26 + 12);
  // The heap: the global page 0 (result), Main's page 1, Inner's page 2
  // (n = 21, twice = 42); kind, references, then each kind's body.
  state.Int(0).Int(3);
  state.Int(qeb43vm::kGlobalPage).Int(1).Int(4).Int(0);
  state.Int(qeb43vm::kFuncPage).Int(1).Str(main->signature).Int(-1).Int(-1).Int(0);
  state.Int(qeb43vm::kFuncPage).Int(1).Str(inner->signature).Int(-1).Int(-1).Int(8).Int(21).Int(42);
  folder.Write("r.asd", savewriter::Pack(state.Data()));

  fakevmhost::RunSteps(*vm.Get(), 400);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_TRUE(vm->IsRunning());
  EXPECT_EQ(Int(vm, "result"), 1042);
  EXPECT_EQ(vm->GetCallDepth(), 2) << "the bottom entry and Main";
  // The heap holds the global page, Main's page and nothing of Inner.
  EXPECT_EQ(vm->Pages().CountPages(), 2);
}

}  // namespace
