// "PartsEngine" activities, comments and parts motions end to end: tazrerun
// in console mode runs a game whose activity archive holds "menu.pact" and
// whose main EX data holds a motion table.  The program loads the activity,
// lists its children and end keys, writes its text and reads that text
// back under a new name, saves it, releases it and shows the user ids it
// handed back, and moves a parts by the motion at times before, inside and
// past the table.  The same game runs with and without its debug
// information: comments are kept only with it, and only then may the
// activity be saved as a loose file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/definedata.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/extfwriter.h"
#include "tests/support/gamefolder.h"
#include "tests/support/pactwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string EngineCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string StringLiteral(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
std::string IntLiteral(int32_t value) { return "  Push " + std::to_string(value) + "\n"; }

// "menu.pact": a root with a shown child and an editor-hidden one, and a
// second top-level parts; end keys 27 and 13.
pactwriter::Bytes MenuActivity() {
  pactwriter::SDocument document;
  document.endKeys = {27, 13};
  pactwriter::SParts root{.name = SJIS("ルートパーツ")};
  root.children = {pactwriter::SParts{.name = "title"}, pactwriter::SParts{.name = "hidden", .shown = 0}};
  document.parts = {root, pactwriter::SParts{.name = "other"}};
  document.extension = "Speed = 3";
  document.background = "bg_menu";
  return pactwriter::WriteDocumentBytes(document);
}

// The main EX data: the motion "Fade" from frame 10 to 12, alpha 100, 200
// and 250.
extfwriter::Bytes MotionData() {
  using extfwriter::Int;
  extfwriter::SFile file;
  const extfwriter::SValue table = extfwriter::Table({{exfile::kTypeInt, "Frame"}, {exfile::kTypeInt, "Alpha"}},
                                                     {{Int(10), Int(100)}, {Int(11), Int(200)}, {Int(12), Int(250)}});
  file.records.push_back(
      {SJIS("Ｅ＿パーツモーション"), extfwriter::Tree(extfwriter::Branch({{"Fade", extfwriter::Leaf(table)}}))});
  return extfwriter::WriteFile(file);
}

// Globals: 0 a child's name, 1 its number, 2 the released ids, 3 the text.
const char kGlobals[] = "global string name\nglobal int number\nglobal array<int> ids\nglobal string text\n";

// Child `index` of the activity into globals 0 and 1; shows the answer.
std::string ChildAt(int32_t index, const std::string& activity) {
  return IntLiteral(index) + StringLiteral(activity) + PushGlobal(0) + RefGlobal(1) + EngineCall("GetActivityPartsAt") +
         ShowBool();
}

struct SRunCase {
  bool debug;
  std::string rootComment;  // of the file's root, then of the text's
  std::string textRootComment;
  std::string note;
  std::string saved;
};

std::vector<SStep> Steps(const SRunCase& c) {
  return {
      {StringLiteral("menu") + StringLiteral("menu.pact") + IntLiteral(0) + EngineCall("LoadActivity") + ShowBool(),
       {"true"}},
      {StringLiteral("menu.pact") + EngineCall("ExistsActivityFile") + ShowBool() + StringLiteral("none.pact") +
           EngineCall("ExistsActivityFile") + ShowBool() + StringLiteral("gone") + StringLiteral("none.pact") +
           IntLiteral(0) + EngineCall("LoadActivity") + ShowBool(),
       {"true", "false", "false"}},
      {StringLiteral("menu") + EngineCall("GetActivityPartsCount") + ShowInt(), {"3"}},
      // Children in the document's order, read back to front.
      {ChildAt(2, "menu") + ShowGlobalString(0) + ChildAt(1, "menu") + ShowGlobalString(0) + ChildAt(0, "menu") +
           ShowGlobalString(0),
       {"true", "other", "true", "title", "true", "ルートパーツ"}},
      {StringLiteral("menu") + EngineCall("GetActivityEndKeyCount") + ShowInt() + StringLiteral("menu") +
           IntLiteral(0) + EngineCall("GetActivityEndKeyAt") + ShowInt() + StringLiteral("menu") + IntLiteral(1) +
           EngineCall("GetActivityEndKeyAt") + ShowInt(),
       {"2", "13", "27"}},
      // The root (still in globals 0 and 1): its comment, then one set by
      // the program.
      {PushGlobal(1) + EngineCall("GetPartsComment") + Show() + PushGlobal(1) + IntLiteral(7) + IntLiteral(8) +
           EngineCall("SetPartsUserID"),
       {c.rootComment}},
      {IntLiteral(500) + StringLiteral("note") + EngineCall("SetPartsComment") + IntLiteral(500) +
           EngineCall("GetPartsComment") + Show(),
       {c.note}},
      {PushGlobal(3) + StringLiteral("menu") + EngineCall("GetActivityText") + ShowBool() + ShowGlobalString(3),
       {"true", "(text)"}},
      {StringLiteral("copy") + PushGlobal(3) + IntLiteral(0) + EngineCall("LoadActivityFromText") + ShowBool() +
           StringLiteral("copy") + EngineCall("GetActivityPartsCount") + ShowInt() + StringLiteral("copy") +
           EngineCall("GetActivityBackgroundImage") + Show() + ChildAt(0, "copy") + PushGlobal(1) +
           EngineCall("GetPartsComment") + Show(),
       {"true", "3", "bg_menu", "true", c.textRootComment}},
      {StringLiteral("copy") + StringLiteral("saved.pact") + EngineCall("SaveActivity") + ShowBool(), {c.saved}},
      {StringLiteral("menu") + PushGlobal(2) + EngineCall("ReleaseActivity") + ShowBool() + StringLiteral("menu") +
           EngineCall("IsActivityLoaded") + ShowBool() + PushGlobal(2) + IntLiteral(0) + "  Ref 1\n" + ShowInt() +
           PushGlobal(2) + IntLiteral(1) + "  Ref 1\n" + ShowInt() + PushGlobal(2) + IntLiteral(2) + "  Ref 1\n" +
           ShowInt(),
       {"true", "false", "7", "-1", "-1"}},
      {StringLiteral("Fade") + EngineCall("GetPartsMotionFirstFrame") + ShowInt() + StringLiteral("Fade") +
           EngineCall("GetPartsMotionEndFrame") + ShowInt(),
       {"10", "13"}},
      // 10 frames a second: before the table, between its first two keys,
      // on its second and past its end.
      {IntLiteral(300) + StringLiteral("Fade") + IntLiteral(500) + IntLiteral(10) + EngineCall("ApplyPartsMotion") +
           IntLiteral(300) + EngineCall("GetPartsAlpha") + ShowInt() + IntLiteral(300) + StringLiteral("Fade") +
           IntLiteral(1050) + IntLiteral(10) + EngineCall("ApplyPartsMotion") + IntLiteral(300) +
           EngineCall("GetPartsAlpha") + ShowInt() + IntLiteral(300) + StringLiteral("Fade") + IntLiteral(1100) +
           IntLiteral(10) + EngineCall("ApplyPartsMotion") + IntLiteral(300) + EngineCall("GetPartsAlpha") + ShowInt() +
           IntLiteral(300) + StringLiteral("Fade") + IntLiteral(5000) + IntLiteral(10) +
           EngineCall("ApplyPartsMotion") + IntLiteral(300) + EngineCall("GetPartsAlpha") + ShowInt(),
       {"100", "150", "200", "250"}},
  };
}

TEST(ActivityRun, AProgramLoadsListsWritesAndReleasesActivitiesAndMovesAPartsByAMotion) {
  const SRunCase cases[] = {
      {false, "", "", "", "false"},
      {true, "menu.pact", "EXText直読み", "note", "true"},
  };
  for (const SRunCase& c : cases) {
    SCOPED_TRACE(c.debug ? "with debug information" : "without debug information");
    CConsoleGame game(c.debug ? "activitiesdebug" : "activities");
    ASSERT_TRUE(afawriter::CAFAWriter().Add("menu.pact", MenuActivity()).WriteFile(game.Folder().At("codePact.afa")));
    const extfwriter::Bytes data = MotionData();
    game.Folder().WriteFile("codeEX.ex", std::string(data.begin(), data.end()));
    const std::vector<SStep> steps = Steps(c);
    const std::string source = MainProgram(builtinlibsource::PartsEngineLibrary() + kGlobals, BodyOf(steps));
    if (c.debug) {
      std::string error;
      ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
    }
    const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> expected = ShownBy(steps);
    ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i] != "(text)") {
        EXPECT_EQ(run.shown[i], expected[i]) << i;
        continue;
      }
      // The activity's text, as UTF-8.
      const std::string& text = run.shown[i];
      EXPECT_EQ(text.rfind("パーツバージョン = 45\r\nバージョン = 6\r\n終了キー = [13, 27, ]\r\nアクティビティ\r\n", 0),
                0u)
          << text;
      EXPECT_NE(text.find("\"title\""), std::string::npos) << text;
      EXPECT_EQ(text.find("\"hidden\""), std::string::npos) << text;
      EXPECT_NE(text.find("拡張 = \"Speed = 3\"\r\n背景画像 = \"bg_menu\"\r\n"), std::string::npos) << text;
    }
    EXPECT_EQ(game.Folder().Exists("saved.pact"), c.debug);
  }
}

}  // namespace
