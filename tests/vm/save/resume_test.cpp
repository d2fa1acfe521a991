// Resume states and the resume store over a loaded program: memory and disk
// files, copies, comments, rebuilt programs, damaged files and the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "tests/vm/save/savefixture.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/program/ainfile.h"
#include "vm/save/memorystream.h"
#include "vm/save/resumecall.h"
#include "vm/save/savefileaccess.h"

namespace {

using savewriter::Bytes;
using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;

// Builds a two-global program (gi at slot 0, gs at slot 1) with a one-argument helper that returns
// 1 and a Main that loops forever. The text in mainOptions goes right after "void", so " checksum
// 12345" changes only Main's checksum. Another helperName changes that function's signature, which
// is how a renamed program is made.
std::string Program(const std::string& mainOptions, const std::string& helperName = "Helper") {
  return "global int gi\nglobal string gs\n"
         "func " +
         helperName +
         " int\n  arg int x\n  Push 1\n  Return\nend\n"
         "func Main void" +
         mainOptions + "\nDone:\n  Jump Done\nend\nmain Main\n";
}

// A failed build is recorded without stopping the test, and the returned handle may be empty, so
// every caller must assert on it before use.
VM MakeVM(fakevmhost::CFakeVMHost& host, const std::string& source) {
  std::string error;
  bool ok = false;
  VM vm = fakevmhost::MakeMachine(host, source, error, &ok);
  EXPECT_TRUE(vm && ok) << error;
  return vm;
}

// The machine side of the two library functions, over a real machine's
// program and heap; the stacks are a record the test sets and reads.
class CFakeResumeMachine final : public qeb43vm::IResumeMachine {
public:
  // Holds a reference only, so the machine must outlive this object.
  explicit CFakeResumeMachine(qeb43vm::CJaffaVM& vm) : m_vm(vm) {}
  const qeb43vm::CAinFile& GetResumeImage() override { return m_vm.Image(); }
  qeb43vm::CPageTable& GetResumePages() override { return m_vm.Pages(); }
  // Saving reads whatever the test placed in live, so the stacks written to a file are exactly the
  // ones State() built.
  void CaptureResumeState(qeb43vm::SResumeSnapshot& state) override { state = live; }
  // Restoring never fails here and only copies and counts. Any refused load must therefore come
  // from the store's own checks, and a count of 0 proves nothing was applied.
  bool RestoreResumeState(const qeb43vm::SResumeSnapshot& state) override {
    live = state;
    ++restores;
    return true;
  }
  bool IsResumeDebugMode() override { return debugMode; }
  // The text is recorded first and then shown through the real machine's question. Its answer
  // decides the load result, which the rebuilt-program test expects to be go on.
  bool AskResumeQuestion(const std::string& text) override {
    questions.push_back(text);
    return m_vm.ShowErrorQuestion(text);
  }
  // Errors are collected instead of shown, and the tests expect exactly one entry for each failed
  // load.
  void ReportResumeError(const std::string& text) override { reports.push_back(text); }

  qeb43vm::SResumeSnapshot live;
  int restores = 0;
  bool debugMode = false;
  std::vector<std::string> questions;
  std::vector<std::string> reports;

private:
  qeb43vm::CJaffaVM& m_vm;
};

// Members are built in declaration order: folder needs host, and store keeps a reference to
// access. Reordering those lines would hand them unbuilt objects.
class ResumeTest : public testing::Test {
protected:
  void SetUp() override { Make(vm, ""); }
  // The ASSERT only leaves this helper, not the calling test, so callers must not rely on target
  // being set.
  void Make(VM& target, const std::string& mainOptions, const std::string& helper = "Helper") {
    target = MakeVM(host, Program(mainOptions, helper));
    ASSERT_TRUE(target);
  }
  // A state inside Main with a call into Helper on top of it.
  qeb43vm::SResumeSnapshot State(qeb43vm::CJaffaVM& machine) {
    // The snapshot stands for code two bytes into Helper, called from Main. The saver turns the
    // non-negative return address (Main's start plus 4) into a function position. The negative
    // marks -1 and -2 must come back unchanged.
    const qeb43vm::SFunction* main = machine.Image().FindFunction("Main");
    const qeb43vm::SFunction* helper = machine.Image().FindFunction("Helper");
    qeb43vm::SResumeSnapshot s;
    s.codeOffset = int32_t(helper->codeOffset) + 2;
    s.valueStack = {7, -8, 9};
    s.localStack = {machine.Pages().GetGlobalPageNumber(), 3, 4};
    s.frameStack = {4, 0, 1};
    s.structStack = {-1};
    s.returnStack = {-1, -2, int32_t(main->codeOffset) + 4};
    return s;
  }
  // Writes the int into global slot 0, then follows slot 1 to its string page and assigns the
  // text. A failing step returns from this helper only.
  void SetGlobals(qeb43vm::CJaffaVM& machine, int32_t value, const std::string& text) {
    qeb43vm::CPageTable& pages = machine.Pages();
    ASSERT_TRUE(pages.SetPageSlot(pages.GetGlobalPageNumber(), 0, value));
    int32_t page = -1;
    ASSERT_TRUE(pages.GetPageSlot(pages.GetGlobalPageNumber(), 1, page));
    ASSERT_TRUE(pages.GetStringPage(page)->AssignText(text));
  }
  // Reads by name so that a restore which breaks name lookup shows up as the sentinel text. The
  // page count is appended so that leftover or missing pages change the result, e.g. "41/text/N".
  std::string Globals(qeb43vm::CJaffaVM& machine) {
    int32_t value = 0;
    std::string text;
    if (!fakevmhost::GlobalInt(machine, "gi", value) || !fakevmhost::GlobalString(machine, "gs", text))
      return "<globals not readable by name>";
    return std::to_string(value) + "/" + text + "/" + std::to_string(machine.Pages().CountPages());
  }

  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder{host};
  qeb43vm::CSaveFileAccess access;
  qeb43vm::CResumeStore store{access};
  VM vm;
};

// The save is taken while gi is 41. Afterwards the test changes the globals, adds a page and
// clears the stacks, so every matching value afterwards must have come from the load.
TEST_F(ResumeTest, MemoryResumeRestoresHeapAndStacksWithoutTheDisk) {
  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  SetGlobals(*vm.Get(), 41, SJIS("セーブ時"));
  const std::string saved = Globals(*vm.Get());
  const qeb43vm::SResumeSnapshot savedState = machine.live;
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", "<memory>x"));

  SetGlobals(*vm.Get(), 99, "changed");
  // The extra page must disappear, because Globals() compares the page count too.
  vm->Pages().CreateString("an extra page");
  machine.live = qeb43vm::SResumeSnapshot();
  ASSERT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", "<memory>x"), qeb43vm::EResumeLoad::kLoaded);
  EXPECT_EQ(Globals(*vm.Get()), saved) << "globals come back, readable by name";
  EXPECT_EQ(machine.live.codeOffset, savedState.codeOffset);
  EXPECT_EQ(machine.live.valueStack, savedState.valueStack);
  EXPECT_EQ(machine.live.localStack, savedState.localStack);
  EXPECT_EQ(machine.live.frameStack, savedState.frameStack);
  EXPECT_EQ(machine.live.structStack, savedState.structStack);
  EXPECT_EQ(machine.live.returnStack, savedState.returnStack) << "return marks come back unchanged";
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host(""))) << "memory files never touch the save folder";

  // A new machine (a restart) has a new store: the memory file is gone.
  qeb43vm::CResumeStore fresh(access);
  // Memory files live in one store object, so a second store over the same access finds none and
  // the load stops.
  EXPECT_FALSE(fresh.Exists("<memory>x"));
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, fresh, "key", "<memory>x"), qeb43vm::EResumeLoad::kStopped);
}

TEST_F(ResumeTest, StoreNamesDeletesAndCopies) {
  // Only the exact lowercase "<memory>" prefix marks a memory name, even with nothing after it. A
  // missing '>' or a capital letter makes it a disk name.
  struct {
    const char* name;
    bool memory;
  } names[] = {{"<memory>", true},   {"<memory>x", true}, {"<memory", false},
               {"<Memory>x", false}, {"x.asd", false},    {"", false}};
  for (const auto& n : names)
    EXPECT_EQ(qeb43vm::CResumeStore::IsMemoryName(n.name), n.memory) << n.name;

  // Deleting an absent memory file still answers true.
  EXPECT_TRUE(store.Delete("<memory>none"));
  // A disk file whose host name starts with the prefix stays invisible, because memory names are
  // looked up only in the store.
  folder.Write("<memory>disk", {1, 2});
  EXPECT_FALSE(store.Exists("<memory>disk")) << "a memory name never consults the disk";

  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  SetGlobals(*vm.Get(), 5, "copied");
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", "<memory>a"));
  // memory -> disk packs; the file loads like any disk resume file.
  ASSERT_TRUE(store.Copy("a.asd", "<memory>a"));
  Bytes body;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("a.asd"), body));
  // The body starts with the tag, read here up to its first zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), "RSM");
  // disk -> disk copies the bytes as they are.
  ASSERT_TRUE(store.Copy("b.asd", "a.asd"));
  EXPECT_EQ(folder.Read("b.asd"), folder.Read("a.asd"));
  // disk -> memory unpacks.
  ASSERT_TRUE(store.Copy("<memory>b", "b.asd"));
  // memory -> memory.
  ASSERT_TRUE(store.Copy("<memory>c", "<memory>b"));
  // Each copy, whatever its direction, must load back the state saved as 5/copied. Only the prefix
  // is compared, leaving the page count out.
  for (const char* name : {"a.asd", "b.asd", "<memory>b", "<memory>c"}) {
    SetGlobals(*vm.Get(), 6, "other");
    EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", name), qeb43vm::EResumeLoad::kLoaded) << name;
    EXPECT_EQ(Globals(*vm.Get()).substr(0, 9), "5/copied/") << name;
  }
  // A failed read writes nothing.
  EXPECT_FALSE(store.Copy("d.asd", "<memory>missing"));
  EXPECT_FALSE(store.Copy("<memory>d", "missing.asd"));
  EXPECT_FALSE(store.Copy("d.asd", "missing.asd"));
  EXPECT_FALSE(folder.Exists("d.asd"));
  EXPECT_FALSE(store.Exists("<memory>d"));
  EXPECT_TRUE(store.Delete("<memory>c"));
  EXPECT_FALSE(store.Exists("<memory>c"));
  EXPECT_TRUE(store.Delete("b.asd"));
  EXPECT_FALSE(folder.Exists("b.asd"));
}

TEST_F(ResumeTest, CommentsSurviveSavesAndMakeVersionSevenFilesAlone) {
  std::vector<std::string> comments;
  // Writing comments to a file that does not exist yet makes a head-only file with version 7,
  // where a full state is written with 14.
  ASSERT_TRUE(qeb43vm::WriteResumeComments("c.asd", "key", {"one", SJIS("二")}, store));
  Bytes body;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("c.asd"), body));
  EXPECT_EQ(body, savewriter::ResumeHead("key", 7, {"one", SJIS("二")}).Data()) << "only the head, version 7";
  ASSERT_TRUE(qeb43vm::ReadResumeComments("c.asd", "key", comments, store));
  EXPECT_EQ(comments, (std::vector<std::string>{"one", SJIS("二")}));

  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  // A head-only file holds no state, so loading it stops with one report.
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", "c.asd"), qeb43vm::EResumeLoad::kStopped)
      << "a comment-only file is no resume state";
  ASSERT_EQ(machine.reports.size(), 1u);
  EXPECT_NE(machine.reports[0].find(SJIS("のロードに失敗しました")), std::string::npos);

  // Saving over the comment file keeps its two comments.
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", "c.asd"));
  ASSERT_TRUE(qeb43vm::ReadResumeComments("c.asd", "key", comments, store));
  EXPECT_EQ(comments.size(), 2u) << "a save keeps the comments the file had";
  // Replacing the comments keeps the saved state loadable.
  ASSERT_TRUE(qeb43vm::WriteResumeComments("c.asd", "key", {"three"}, store));
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", "c.asd"), qeb43vm::EResumeLoad::kLoaded)
      << "rewriting the comments keeps the state";

  // A different key replaces the whole file, so reading with the old key then fails.
  ASSERT_TRUE(qeb43vm::WriteResumeComments("c.asd", "other", {"x"}, store));
  ASSERT_TRUE(savewriter::Unpack(folder.Read("c.asd"), body));
  EXPECT_EQ(body, savewriter::ResumeHead("other", 7, {"x"}).Data()) << "another key replaces the file";
  EXPECT_FALSE(qeb43vm::ReadResumeComments("c.asd", "key", comments, store));
}

TEST_F(ResumeTest, ARebuiltProgramIsRecognisedByChecksumAndSignature) {
  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", "r.asd"));
  SetGlobals(*vm.Get(), 3, "running");
  const std::string running = Globals(*vm.Get());
  // The first machine is gone, but r.asd stays on disk and is read by later loads.
  vm.Release();

  // Main now has another checksum.
  VM rebuilt;
  Make(rebuilt, " checksum 12345");
  SetGlobals(*rebuilt.Get(), 3, "running");
  CFakeResumeMachine other(*rebuilt.Get());
  // Debug mode adds the function name, "Main()", to the question text.
  other.debugMode = true;
  // A sentinel offset: if it survives the call, no state was loaded.
  other.live.codeOffset = 77;
  CDebugOutputCapture capture;
  EXPECT_EQ(qeb43vm::RunResumeLoad(other, store, "key", "r.asd"), qeb43vm::EResumeLoad::kGoOn)
      << "console mode answers the question with go on";
  ASSERT_EQ(other.questions.size(), 1u);
  EXPECT_NE(other.questions[0].find("Main()"), std::string::npos) << "debug mode names the function";
  EXPECT_NE(other.questions[0].find(SJIS("関数CRCが一致していないのでロードできません")), std::string::npos);
  // The file name must come right after the leading text, whose byte length gives the expected
  // position.
  EXPECT_EQ(other.questions[0].find(SJIS("【 r.asd 】")), std::string(SJIS("セーブファイル")).size());
  EXPECT_EQ(other.restores, 0);
  EXPECT_EQ(other.live.codeOffset, 77) << "nothing was loaded";
  EXPECT_EQ(Globals(*rebuilt.Get()), running);
  bool shown = false;
  for (const std::string& line : capture.Lines())
    shown |= line.find(SJIS("関数CRC")) != std::string::npos;
  EXPECT_TRUE(shown) << "the question reaches the console";

  // Without debug mode the detail argument is left out of the question.
  EXPECT_EQ(qeb43vm::ResumeChecksumQuestion("f", "detail", false),
            SJIS("セーブファイル【 f 】\nの関数CRCが一致していないのでロードできません"));

  // Helper renamed: its signature is unknown, which is no question but a
  // failed load.
  rebuilt.Release();
  VM renamed;
  // Helper becomes Helper2, so the saved position's signature matches no function. That is
  // reported as a failed load, not asked as a question.
  Make(renamed, "", "Helper2");
  CFakeResumeMachine third(*renamed.Get());
  EXPECT_EQ(qeb43vm::RunResumeLoad(third, store, "key", "r.asd"), qeb43vm::EResumeLoad::kStopped);
  EXPECT_TRUE(third.questions.empty());
  EXPECT_EQ(third.reports.size(), 1u);
}

// Damaged resume files fail and leave heap and stacks as they were.
TEST_F(ResumeTest, DamagedFilesFailAndChangeNothing) {
  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  SetGlobals(*vm.Get(), 1, "saved");
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", "r.asd"));
  Bytes good;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("r.asd"), good));
  // Offsets: head, then the instruction position record.
  const std::string signature = vm->Image().FindFunction("Helper")->signature;
  const size_t position = savewriter::ResumeHead("key", 14, {}).Size();
  const size_t valueStack = position + 4 + signature.size() + 1 + 8;
  const size_t localStack = valueStack + 4 + 4 * 3;
  const size_t returnStack = localStack + (4 + 4 * 3) + (4 + 4 * 3) + (4 + 4 * 1);
  // Both counts reading 3 confirms the offset arithmetic before any damage is applied.
  ASSERT_EQ(savewriter::ReadInt(good, localStack), 3);
  ASSERT_EQ(savewriter::ReadInt(good, returnStack), 3);
  struct SCase {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"another tag", [](Bytes& b) { b[0] = 'X'; }},
      {"version 13", [](Bytes& b) { savewriter::PatchInt(b, 4, 13); }},
      {"local stack of 257", [&](Bytes& b) { savewriter::PatchInt(b, localStack, 257); }},
      {"negative local stack", [&](Bytes& b) { savewriter::PatchInt(b, localStack, -1); }},
      {"return stack of 257", [&](Bytes& b) { savewriter::PatchInt(b, returnStack, 257); }},
      {"negative return stack", [&](Bytes& b) { savewriter::PatchInt(b, returnStack, -5); }},
      {"value stack beyond the file", [&](Bytes& b) { savewriter::PatchInt(b, valueStack, 0x20000000); }},
      {"position beyond the code", [&](Bytes& b) { savewriter::PatchInt(b, valueStack - 8, 0x100000); }},
      {"negative position inside a function", [&](Bytes& b) { savewriter::PatchInt(b, valueStack - 8, -3); }},
      {"heap block cut short", [](Bytes& b) { b.resize(b.size() - 6); }},
      {"heap block damaged", [](Bytes& b) { savewriter::PatchInt(b, b.size() - 40, 0x7FFFFFFF); }},
  };
  // The globals change after the save, so any partial restore by a damaged file would show in
  // Globals().
  SetGlobals(*vm.Get(), 2, "running");
  const std::string running = Globals(*vm.Get());
  const qeb43vm::SResumeSnapshot live = machine.live;
  for (const SCase& c : cases) {
    Bytes body = good;
    c.damage(body);
    folder.Write("bad.asd", savewriter::Pack(body));
    // Reports are cleared for each case, while restores accumulates and must stay 0 across all
    // cases.
    machine.reports.clear();
    EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", "bad.asd"), qeb43vm::EResumeLoad::kStopped) << c.what;
    EXPECT_EQ(machine.reports.size(), 1u) << c.what;
    EXPECT_EQ(machine.restores, 0) << c.what;
    EXPECT_EQ(Globals(*vm.Get()), running) << c.what;
  }
  EXPECT_EQ(machine.live.localStack, live.localStack);
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "wrong", "r.asd"), qeb43vm::EResumeLoad::kStopped) << "key";
  // The undamaged file still loads, showing that the damage and the wrong key caused the stops
  // above.
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", "r.asd"), qeb43vm::EResumeLoad::kLoaded) << "control";
}

TEST_F(ResumeTest, ACodePositionOutsideEveryFunctionFailsTheSave) {
  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  // A return address of 0 lies before any function's code, so converting it fails. The save then
  // writes no file and prints a message.
  machine.live.returnStack.push_back(0);  // before the first function
  CDebugOutputCapture capture;
  EXPECT_FALSE(qeb43vm::RunResumeSave(machine, store, "key", "r.asd"));
  EXPECT_FALSE(folder.Exists("r.asd"));
  bool shown = false;
  for (const std::string& line : capture.Lines())
    shown |= line.find(SJIS("ＩＰ変換に失敗しました")) != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(ResumeTest, DumpCopiesTheLastMemoryStateOnly) {
  // With no memory state under the dump name, nothing is written and the folder stays empty.
  EXPECT_FALSE(qeb43vm::WriteDumpFile(store)) << "no memory state: nothing written";
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host("")));

  CFakeResumeMachine machine(*vm.Get());
  machine.live = State(*vm.Get());
  SetGlobals(*vm.Get(), 8, "dumped");
  ASSERT_TRUE(qeb43vm::RunResumeSave(machine, store, "key", qeb43vm::DumpMemoryName()));
  CDebugOutputCapture capture;
  // The dump copies the memory state saved just before, under the dump file name, and prints its
  // notice.
  ASSERT_TRUE(qeb43vm::WriteDumpFile(store));
  bool shown = false;
  for (const std::string& line : capture.Lines())
    shown |= line.find(SJIS("このデータはエラーが発生する直前のレジュームセーブデータです。")) != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(folder.Exists("ダンプファイル_メモリ.asd")) << "the host name is UTF-8";
  SetGlobals(*vm.Get(), 9, "later");
  // Loading by the dump file name brings back 8/dumped, not the later values.
  EXPECT_EQ(qeb43vm::RunResumeLoad(machine, store, "key", qeb43vm::DumpFileName()), qeb43vm::EResumeLoad::kLoaded);
  EXPECT_EQ(Globals(*vm.Get()).substr(0, 9), "8/dumped/");
}

}  // namespace
