// The scenario engine: its start, where functions are found (archive and
// debug folders), the report of a failing text function with the editor it
// starts, and the "ADVEngine" library's functions.
#include "scriptlibs/scenario/advengine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "media/archive/afafactory.h"
#include "platform/shell.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/fakeconstants.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/sfwriter.h"
#include "tests/support/tempfolder.h"

namespace {

namespace pf = pagefixtures;
namespace sw = sfwriter;
using Argv = std::vector<std::string>;
using testsupport::CScopedEnvironment;

// Converts UTF-8 test text to Shift JIS through common::UTF8ToSJIS into a fresh string, so EX
// files written by SetEX carry full-width keys such as Ｅ＿シナリオファイル as SJIS bytes.
std::string ToSJIS(const std::string& utf8) {
  std::string text;
  common::UTF8ToSJIS(text, utf8);
  return text;
}

// Stands in for starting a process: each Launch appends the argv it was given and reports success,
// so tests that install it with CScopedProcessLauncher can compare editor command lines without
// starting anything.
class CRecordingLauncher final : public platform::IProcessLauncher {
public:
  bool Launch(const Argv& argv) override {
    launches.push_back(argv);
    return true;
  }
  std::vector<Argv> launches;
};

// SetUp gives every test fresh archive factory and engine components. TearDown destroys the engine
// before the factory it was started with, and also the main EX component that SetEX creates.
class ADVEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(afafactory::CreateFactory());
    ASSERT_TRUE(advengine::CreateComponent());
    // Code that asks the fake main system for IDebugFile receives m_constants, the named constants
    // a test can fill.
    m_main.Serve<IDebugFile>(&m_constants);
  }
  void TearDown() override {
    advengine::DestroyComponent();
    afafactory::DestroyFactory();
    mainexfile::DestroyComponent();
  }

  // The debug flag is set before LoadScenarios reads the main system. A test may start again with
  // another flag, as the folder search test does for each mode.
  bool Start(bool debug) {
    m_main.debugMode.debug = debug;
    return advengine::LoadScenarios(&m_main, afafactory::GetAFAFactory());
  }
  // Dereferences the engine without a check, so tests use it only while the component exists.
  advengine::CADVEngine& Engine() { return *advengine::GetADVEngine(); }
  // The main EX data from EX text (UTF-8, converted).
  void SetEX(const std::string& utf8) {
    // The file is written before the component is created and the file added. Tests that call
    // SetEX again first destroy the component, as the editor test does for each case.
    m_game.PutText("main.txtex", ToSJIS(utf8));
    ASSERT_TRUE(mainexfile::CreateComponent());
    ASSERT_TRUE(mainexfile::AddMainEXTextFile(m_game.EngineAt("main.txtex")));
  }
  // The archive goes to codeSF.afa in the game folder; without that file the start still succeeds,
  // and lookups find nothing.
  void WriteArchive(const afawriter::CAFAWriter& archive) { ASSERT_TRUE(archive.WriteFile(m_game.At("codeSF.afa"))); }

  testsupport::CTempSaveFolder m_game;  // the game folder
  // Built with kWithSettings, unlike the bare main system in the start test, which the engine
  // refuses.
  testsupport::CFakeMainSystem m_main{testsupport::CFakeMainSystem::kWithSettings};
  testsupport::CFakeConstants m_constants;
  // Collects the notices that Saw checks, such as the not-found and failure reports below.
  testsupport::CNoticeCapture m_notices;
};

// Each missing piece makes LoadScenarios fail: no archive factory, no main system (the only case
// whose notice is checked), a main system without settings, and finally no engine component.
TEST_F(ADVEngineTest, StartNeedsFactoryMainSystemAndSettings) {
  EXPECT_FALSE(advengine::LoadScenarios(&m_main, nullptr));
  EXPECT_FALSE(advengine::LoadScenarios(nullptr, afafactory::GetAFAFactory()));
  EXPECT_TRUE(m_notices.Saw(SJIS("【ADVEngine】IMainSystemの取得に失敗しました\n")));
  testsupport::CFakeMainSystem bare;
  EXPECT_FALSE(advengine::LoadScenarios(&bare, afafactory::GetAFAFactory()));

  // No archive file is no failure; loads then find nothing.
  ASSERT_TRUE(Start(false));
  // With no codeSF.afa, a lookup fails and reports the name as not found.
  EXPECT_FALSE(Engine().LoadFunction("Scene"));
  EXPECT_TRUE(m_notices.Saw(SJIS("【ADVEngine】「Scene」が見つかりませんでした\n")));

  // Nothing re-creates the destroyed component, so the next start fails.
  advengine::DestroyComponent();
  EXPECT_FALSE(Start(false)) << "no engine";
}

TEST_F(ADVEngineTest, ArchiveFunctionsLoadByName) {
  sw::SLine stranger = sw::Message("x");
  // Line kind 7 makes the reader fail on Broken after its first message line.
  stranger.kind = 7;
  WriteArchive(afawriter::CAFAWriter(3)
                   .Add("Scene", sw::CSFWriter().Add(sw::Message("Hello")).Add(sw::Call("Wait")).Build())
                   .Add("Broken", sw::CSFWriter().Add(sw::Message("kept")).Add(stranger).Build()));
  ASSERT_TRUE(Start(false));
  ASSERT_TRUE(Engine().LoadFunction("Scene"));
  // Scene holds one message and one call line. GetMessage gives the message without the quotes
  // that the line text shows.
  EXPECT_EQ(Engine().Function().GetLineCount(), 2);
  EXPECT_EQ(Engine().Function().GetMessage(0), "Hello");

  EXPECT_FALSE(Engine().LoadFunction("Broken"));
  EXPECT_TRUE(m_notices.Saw(SJIS("【ADVEngine】「Broken」の読み込みに失敗しました。\n")));
  // A failed load still keeps the lines read before the bad one: one line here, not zero.
  EXPECT_EQ(Engine().Function().GetLineCount(), 1) << "the lines before the damage stay";

  // Text files are read in debug mode only.
  EXPECT_TRUE(Engine().LoadFunctionFromFile(m_game.EngineAt("any.txt"), "Scene"));
  // Outside debug mode the call still answers true, but no line is read and the function is left
  // empty.
  EXPECT_EQ(Engine().Function().GetLineCount(), 0);
}

// In debug mode the folders under DebugData are searched around the archive. Shared shows that
// 01_First comes before the archive. Archived and Both show that the archive and the EX-listed
// Scenes folder come before 02_Last. Without debug mode only the archive is read.
TEST_F(ADVEngineTest, DebugFoldersAreSearchedAroundTheArchive) {
  m_game.PutText("DebugData/01_First/SF/sub/a.txt", "void Shared { 'first' }\nvoid First { 'first' }\n");
  m_game.PutText("Scenes/x.txt", "void Listed { 'listed' }\nvoid Both { 'listed' }\n");
  m_game.PutText("DebugData/02_Last/SF/z.txt",
                 "void Last { 'last' }\nvoid Both { 'last' }\nvoid Archived { 'last' }\n");
  WriteArchive(afawriter::CAFAWriter(2)
                   .Add("Shared", sw::CSFWriter().Add(sw::Message("archive")).Build())
                   .Add("Archived", sw::CSFWriter().Add(sw::Message("archive")).Build()));
  // Lists Scenes as a further folder of text scenarios, which is read only in debug mode.
  SetEX("Ｅ＿シナリオファイル = [\"Scenes\"]\n");
  const struct {
    const char* name;
    const char* debugMessage;  // null: not found
    const char* plainMessage;
  } cases[] = {
      {"Shared", "first", "archive"}, {"First", "first", nullptr}, {"Archived", "archive", "archive"},
      {"Listed", "listed", nullptr},  {"Both", "listed", nullptr}, {"Last", "last", nullptr},
      {"Nobody", nullptr, nullptr},
  };
  // Both modes run against the same files; Start is called again without destroying the engine.
  for (const bool debug : {true, false}) {
    ASSERT_TRUE(Start(debug));
    for (const auto& c : cases) {
      const char* expected = debug ? c.debugMessage : c.plainMessage;
      EXPECT_EQ(Engine().LoadFunction(c.name), expected != nullptr) << c.name << " debug " << debug;
      // A failed lookup leaves no lines, so GetMessage(0) answers an empty string rather than the
      // previous case's message.
      EXPECT_EQ(Engine().Function().GetMessage(0), expected ? expected : "") << c.name << " debug " << debug;
    }
  }
}

TEST_F(ADVEngineTest, LoadingFromOneFileInDebugMode) {
  m_game.PutText("one.txt", "void A { 'a' }\n");
  ASSERT_TRUE(Start(true));
  ASSERT_TRUE(Engine().LoadFunctionFromFile(m_game.EngineAt("one.txt"), "A"));
  EXPECT_EQ(Engine().Function().GetMessage(0), "a");
  // A name the file lacks fails, is reported as path:name not found, and leaves an empty function.
  EXPECT_FALSE(Engine().LoadFunctionFromFile(m_game.EngineAt("one.txt"), "B"));
  EXPECT_TRUE(
      m_notices.Saw(SJIS("【ADVEngine】「") + m_game.EngineAt("one.txt") + ":B" + SJIS("」が見つかりませんでした\n")));
  EXPECT_EQ(Engine().Function().GetLineCount(), 0);
}

TEST_F(ADVEngineTest, AFailingTextFunctionIsReportedAndOpenedInTheEditor) {
  m_game.PutText("DebugData/01_First/SF/bad.txt", "void Bad {\n  'ok'\n  F(1 2);\n}\n");
  // The editor path holds a space; the launcher receives it as one argument, unsplit.
  SetEX("Ｅ＿EmEditorPath = \"/opt/stub editor/edit\"\n");
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scoped(launcher);
  ASSERT_TRUE(Start(true));
  EXPECT_FALSE(Engine().LoadFunction("Bad"));
  // The notice shows the engine path, while the editor is given the host path from At.
  const std::string source = m_game.EngineAt("DebugData/01_First/SF/bad.txt");
  EXPECT_TRUE(m_notices.Saw(SJIS("【ＡＤＶエンジン】\n") + source + "\n" + SJIS("関数[Bad]の解析に失敗しました。\n") +
                            "----------\n" + SJIS("関数呼び出しの引数の後がカンマでも)でもありませんでした。") +
                            "\n----------\n" + SJIS("ダイアログを閉じると解析失敗箇所を開きます。")));
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0],
            (Argv{"/opt/stub editor/edit", "/l", "3", "/cl", "3", m_game.At("DebugData/01_First/SF/bad.txt")}));
  // The failed function still counts as analysed, with no lines left.
  EXPECT_TRUE(Engine().Function().IsAnalysed());
  EXPECT_EQ(Engine().Function().GetLineCount(), 0);
}

TEST_F(ADVEngineTest, TheEditorComesFromTheSettingOrTheEnvironment) {
  m_game.PutText("DebugData/01_First/SF/scene.txt", "void Scene {\n\n    'a'\n}\n");
  const std::string path = m_game.At("DebugData/01_First/SF/scene.txt");
  const struct {
    const char* name;
    const char* ex;  // null: no main EX data
    const char* visual;
    const char* editor;
    int line;
    std::vector<Argv> expected;
  } cases[] = {
      {"setting", "Ｅ＿EmEditorPath = \"myedit\"\n", "vi", "", 0, {{"myedit", "/l", "3", "/cl", "5", path}}},
      {"visual", "Other = 1\n", "code -w", "vi", 0, {{"code", "-w", "+3", path}}},
      {"editor", "Other = 1\n", "", "nano", 0, {{"nano", "+3", path}}},
      {"neither", "Other = 1\n", "", "", 0, {{"xdg-open", path}}},
      {"line out of range", "Other = 1\n", "", "vi", 9, {{"vi", "+1", path}}},
      {"no EX data", nullptr, "vi", "vi", 0, {}},
  };
  // Destroying the main EX component first keeps one case's setting from reaching the next. The
  // scoped environment and launcher are undone at the end of each pass.
  for (const auto& c : cases) {
    mainexfile::DestroyComponent();
    if (c.ex)
      SetEX(c.ex);
    // An empty VISUAL is passed over, as the editor and neither cases show, and so is an empty
    // EDITOR.
    CScopedEnvironment visual("VISUAL", c.visual);
    CScopedEnvironment editor("EDITOR", c.editor);
    CRecordingLauncher launcher;
    platform::CScopedProcessLauncher scoped(launcher);
    ASSERT_TRUE(Start(true));
    ASSERT_TRUE(Engine().LoadFunction("Scene")) << c.name;
    Engine().OpenLineInEditor(c.line);
    EXPECT_EQ(launcher.launches, c.expected) << c.name;
  }
}

TEST_F(ADVEngineTest, TheEditorProgramReceivesItsArguments) {
  m_game.PutText("DebugData/01_First/SF/bad.txt", "void Bad {\n'ok' 5;\n}\n");
  const std::string record = m_game.At("args.txt");
  SetEX(std::string("Ｅ＿EmEditorPath = \"") + TAZRE_HELPER_DIR + "/tazre_helper_recordargs\"\n");
  CScopedEnvironment out("TAZRE_RECORD_ARGS_OUT", record);
  ASSERT_TRUE(Start(true));
  EXPECT_FALSE(Engine().LoadFunction("Bad"));
  // The editor runs on its own; wait for what it wrote.
  for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait polls at most 1000 times at 10 ms, about ten seconds. If the file never appears, the
  // stream reads nothing and the comparison fails.
  std::ifstream in(record);
  Argv received;
  for (std::string line; std::getline(in, line);)
    received.push_back(line);
  EXPECT_EQ(received, (Argv{"/l", "2", "/cl", "6", m_game.At("DebugData/01_First/SF/bad.txt")}));
}

// ---- the library ----------------------------------------------------------------

class ADVEngineLibrary : public ADVEngineTest {
protected:
  // The index follows the order of the ADVEngine library list in the run test: 0 is ListFunctions
  // and 21 is GetDefine, so 22 lies past the list.
  qeb43vm::CHLLValue Call(int index, std::vector<qeb43vm::CHLLArg> args) {
    return h.Call(advengine::ADVEngineDispatcher, index, args);
  }
  qeb43vm::CHLLValue Call(int index) { return Call(index, {}); }
  // Wraps the single int line argument that most line queries take.
  qeb43vm::CHLLValue CallLine(int index, int32_t line) { return Call(index, h.Args().Int(line).Build()); }

  hllharness::CHLLHarness h;
};

// Kinds as this test reads them are 2 message, 3 if, 1 call, 4 opening block, and 0 for a line
// outside. The call text shows -5 for the negative int and nothing for the omitted argument.
// Queries of another kind, or past the four lines, answer empty text.
TEST_F(ADVEngineLibrary, LinesAsTheScriptReadsThem) {
  WriteArchive(afawriter::CAFAWriter(3).Add(
      "Scene", sw::CSFWriter()
                   .Define("mode", "night")
                   .Add(sw::Message("Hello"))
                   .Add(sw::If("Flag", "a", 2))
                   .Add(sw::Call("Show", {sw::Int("5", true), sw::String("s"), sw::Omitted()}))
                   .Add(sw::Block(true))
                   .Build()));
  ASSERT_TRUE(Start(false));
  ASSERT_EQ(Call(1, h.Args().String("Scene").Build()).GetValue(), 1);
  EXPECT_EQ(Call(5).GetValue(), 4);
  EXPECT_EQ(Call(4).GetValue(), 1) << "HasLowercaseIf";
  const struct {
    int index;
    int32_t line;
    std::string text;
  } texts[] = {
      {6, 0, "'Hello'"}, {6, 2, "Show(-5, s, );"}, {6, 4, ""},   {9, 0, "Hello"}, {9, 1, ""}, {11, 2, "Show"},
      {11, 0, ""},       {17, 1, "Flag"},          {18, 1, "a"}, {17, 2, ""},
  };
  for (const auto& t : texts) {
    const qeb43vm::CHLLValue result = CallLine(t.index, t.line);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeString) << t.index;
    EXPECT_EQ(h.ResultText(result), t.text) << t.index << " line " << t.line;
  }
  const struct {
    int index;
    int32_t line;
    int32_t value;
  } numbers[] = {{8, 0, 2},  {8, 1, 3},  {8, 2, 1},  {8, 3, 4}, {8, -1, 0},
                 {19, 1, 2}, {19, 0, 0}, {20, 1, 1}, {20, 0, 0}};
  for (const auto& n : numbers)
    EXPECT_EQ(CallLine(n.index, n.line).GetValue(), n.value) << n.index << " line " << n.line;
  EXPECT_EQ(h.ResultText(Call(21, h.Args().String("mode").Build())), "night");
  EXPECT_EQ(CallLine(10, 7).GetValue(), 1) << "AlwaysTrue";
  // No machine is created in this fixture, so Show's signature is not found and the answer is 0.
  EXPECT_EQ(Call(12, h.Args().Int(2).Build()).GetValue(), 0) << "no machine knows Show";

  // Arguments reach their out parameters only on success.
  const hllharness::SSlot number = h.NewIntVariable(77);
  EXPECT_EQ(Call(13, h.Args().RefInt(number).Int(2).Int(0).Build()).GetValue(), 1);
  EXPECT_EQ(h.ReadSlot(number), -5);
  EXPECT_EQ(Call(13, h.Args().RefInt(number).Int(2).Int(1).Build()).GetValue(), 0) << "a string is no int";
  EXPECT_EQ(Call(13, h.Args().RefInt(number).Int(2).Int(2).Build()).GetValue(), 0) << "omitted, no default";
  // Both failures left the slot at -5 from the first call.
  EXPECT_EQ(h.ReadSlot(number), -5);
  const hllharness::SSlot real = h.NewFloatVariable(0.5f);
  EXPECT_EQ(Call(14, h.Args().Ref(qeb43vm::kTypeRefFloat, real).Int(2).Int(0).Build()).GetValue(), 1);
  const hllharness::SSlot flag = h.NewIntVariable(7);
  EXPECT_EQ(Call(15, h.Args().Ref(qeb43vm::kTypeRefBool, flag).Int(2).Int(0).Build()).GetValue(), 1);
  // The bool slot started at 7 and now holds 1.
  EXPECT_EQ(h.ReadSlot(flag), 1);
  const int32_t text = h.NewString("kept");
  // Argument 0 is an int, so the string query fails and the page keeps "kept"; argument 1 is the
  // string s.
  EXPECT_EQ(Call(16, h.Args().Page(pf::RefString(), text).Int(2).Int(0).Build()).GetValue(), 0);
  EXPECT_EQ(h.PageText(text), "kept");
  EXPECT_EQ(Call(16, h.Args().Page(pf::RefString(), text).Int(2).Int(1).Build()).GetValue(), 1);
  EXPECT_EQ(h.PageText(text), "s");

  // After unloading, the count drops to 0. Index 22 is past the library and gives no value at all.
  Call(3);  // UnloadFunction
  EXPECT_EQ(Call(5).GetValue(), 0);
  EXPECT_TRUE(Call(22).IsNone());
}

// ListFunctions replaces the array's three old entries with the file's function names, and a
// missing file leaves the array empty.
TEST_F(ADVEngineLibrary, ListFunctionsFillsTheArray) {
  m_game.PutText("list.txt", "void A { }\nvoid B { 'b' }\n");
  const int32_t array = h.NewStringArray({"old", "old", "old"});
  // Each call takes over one reference to the page; the test keeps its own.
  auto list = [&](const std::string& file) {
    // Without this extra reference, the call would take the test's only reference to the array.
    h.Pages().PageInc(array);
    Call(0, h.Args().String(m_game.EngineAt(file)).Page(pf::Array(pf::String()), array).Build());
    return h.ArrayTexts(array);
  };
  EXPECT_EQ(list("list.txt"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(list("none.txt").empty());
}

// Without an engine every index answers its neutral value: 0, empty text, void for UnloadFunction,
// and still no value past the list.
TEST_F(ADVEngineLibrary, WithoutAnEngineEveryFunctionIsNeutral) {
  advengine::DestroyComponent();
  EXPECT_EQ(Call(1, h.Args().String("Scene").Build()).GetValue(), 0);
  EXPECT_EQ(Call(5).GetValue(), 0);
  EXPECT_EQ(h.ResultText(CallLine(6, 0)), "");
  EXPECT_EQ(Call(3).GetType(), qeb43vm::kTypeVoid);
  EXPECT_TRUE(Call(22).IsNone());
}

}  // namespace
