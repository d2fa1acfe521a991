// Compiled scenario entries: what a sound entry reads as, how every kind of
// damage fails, and that a compiled function answers as its text form does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptlibs/scenario/functionsyntax.h"
#include "tests/support/sfwriter.h"
#include "tests/support/tempfolder.h"

namespace {

using advengine::CFunctionSyntax;
using sfwriter::Bytes;
using sfwriter::CSFWriter;
namespace sw = sfwriter;

// The result says whether the whole entry read.
bool Read(CFunctionSyntax& function, const Bytes& entry) { return function.LoadCompiled(entry.data(), entry.size()); }

// Message, call, IF in both spellings and a block pair.
CSFWriter SampleScene() {
  // "k" is defined twice so that the first value can be shown to stay.
  CSFWriter writer;
  writer.Define("k", "v").Define("k", "w").Define("mode", "night");
  // Seven lines covering every line class: the Show arguments give each value kind once, with the
  // real negative and the last omitted.
  writer.Add(sw::Message("Hello"))
      .Add(sw::Call("Show", {sw::Int("1"), sw::Real("2.5", true), sw::Variable("x"), sw::Bool(true), sw::String("s"),
                             sw::Omitted()}))
      .Add(sw::If("Flag", "a", 3))
      .Add(sw::Block(true))
      .Add(sw::Call("Wait"))
      .Add(sw::Block(false))
      .Add(sw::If("Other", "", 0, false));
  return writer;
}

// An entry built with nothing added still reads as an analysed function.
TEST(CompiledScenario, AnEmptyEntryIsAnAnalysedFunctionWithoutLines) {
  CFunctionSyntax function;
  ASSERT_TRUE(Read(function, CSFWriter().Build()));
  EXPECT_TRUE(function.IsAnalysed());
  EXPECT_EQ(function.GetLineCount(), 0);
  // A compiled entry carries no source path.
  EXPECT_TRUE(function.GetSourcePath().empty());
}

TEST(CompiledScenario, LinesAndDefinesRead) {
  CFunctionSyntax function;
  ASSERT_TRUE(Read(function, SampleScene().Build()));
  ASSERT_EQ(function.GetLineCount(), 7);
  // From the texts: 1 is a call, 2 a message, 3 an if, 4 a block open and 5 a block close.
  const std::vector<int> kinds = {2, 1, 3, 4, 1, 5, 3};
  const std::vector<std::string> texts = {
      "'Hello'", "Show(1, -2.5, x, true, s, );", "if (Flag(a) == 3)", "{", "Wait();", "}", "IF (Other() == 0)"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(function.GetKind(i), kinds[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(function.GetText(i), texts[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(function.GetLine(i), 0) << "compiled lines have no place";
  }
  EXPECT_EQ(function.GetMessage(0), "Hello");
  EXPECT_EQ(function.GetCallName(1), "Show");
  float real = 0;
  // Argument 1 was stored as "2.5" with the minus flag, so it reads as -2.5.
  ASSERT_TRUE(function.GetArgFloat(1, 1, nullptr, real));
  EXPECT_EQ(real, -2.5f);
  // The given string at index 4 answers 4 and the omitted argument at index 5 answers 0.
  EXPECT_EQ(function.IsArgumentGiven(1, 4, nullptr), 4);
  EXPECT_EQ(function.IsArgumentGiven(1, 5, nullptr), 0);
  EXPECT_EQ(function.GetIfArgument(2), "a");
  EXPECT_EQ(function.GetIfValue(2), 3);
  EXPECT_TRUE(function.IsLowercaseIf(2));
  // The last IF was added with its lowercase flag off.
  EXPECT_FALSE(function.IsLowercaseIf(6));
  EXPECT_TRUE(function.HasLowercaseIf());
  EXPECT_EQ(function.GetDefine("k"), "v") << "the first value of a repeated key stays";
  EXPECT_EQ(function.GetDefine("mode"), "night");
}

// A block's kind follows its stored open bit and not its kind field: a close written with kind 4
// reads as 5, an open written with kind 5 reads as 4.
TEST(CompiledScenario, TheOpenBitDecidesABlocksKind) {
  sw::SLine closeAsOpen = sw::Block(false);
  closeAsOpen.kind = 4;
  sw::SLine openAsClose = sw::Block(true);
  openAsClose.kind = 5;
  CFunctionSyntax function;
  ASSERT_TRUE(Read(function, CSFWriter().Add(closeAsOpen).Add(openAsClose).Build()));
  EXPECT_EQ(function.GetKind(0), 5);
  EXPECT_EQ(function.GetKind(1), 4);
}

TEST(CompiledScenario, UnknownLineKindsFailAndKeepTheLinesBefore) {
  for (const int32_t kind : {0, 6, 31}) {
    sw::SLine stranger = sw::Message("x");
    stranger.kind = kind;
    CFunctionSyntax function;
    EXPECT_FALSE(Read(function, CSFWriter().Add(sw::Message("first")).Add(stranger).Build())) << kind;
    EXPECT_EQ(function.GetLineCount(), 1) << kind;
    EXPECT_EQ(function.GetMessage(0), "first") << kind;
  }
}

TEST(CompiledScenario, DamagedEntriesFail) {
  const Bytes body = SampleScene().Body();
  // The sample body packed under a writer whose header was changed in one way.
  auto packedWith = [&](CSFWriter writer) { return writer.Pack(body); };
  // Header kept, every byte after it cleared, so the stream cannot inflate.
  Bytes zeroStream = SampleScene().Build();
  for (size_t i = advengine::sf::kHeaderSize; i < zeroStream.size(); ++i)
    zeroStream[i] = 0;
  // The packed size field (offset 8) set to a value of our own.
  auto withPackedSize = [](uint32_t size) {
    Bytes entry = SampleScene().Build();
    // The size is written lowest byte first, so 0x80000000 sets only the top bit of byte 11.
    for (int i = 0; i < 4; ++i)
      entry[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return entry;
  };
  // The bytes after the header; one more than this claims a stream past the entry's end.
  const auto streamSize = static_cast<uint32_t>(SampleScene().Build().size() - advengine::sf::kHeaderSize);
  const struct {
    const char* name;
    Bytes entry;
  } cases[] = {
      {"other tag", packedWith(CSFWriter().SetTag("SF2 "))},
      {"version 2", packedWith(CSFWriter().SetVersion(2))},
      {"packed size past the entry", withPackedSize(streamSize + 1)},
      {"negative packed size", withPackedSize(0x80000000u)},
      {"negative unpacked size", packedWith(CSFWriter().ClaimUnpackedSize(-1))},
      {"unpacked size beyond what the stream could give", packedWith(CSFWriter().ClaimUnpackedSize(0x7FFFFFFF))},
      // A stream that cannot inflate, or inflates to another size than the
      // header says, is damage, not an empty function.
      {"stream that does not inflate", zeroStream},
      {"stream longer than its size", packedWith(CSFWriter().ClaimUnpackedSize(static_cast<int32_t>(body.size()) - 1))},
      {"stream shorter than its size",
       packedWith(CSFWriter().ClaimUnpackedSize(static_cast<int32_t>(body.size()) + 1))},
      {"body cut short", CSFWriter().Pack(Bytes(body.begin(), body.begin() + static_cast<long>(body.size() / 2)))},
      {"more lines claimed than stored", CSFWriter().Add(sw::Message("a")).ClaimLineCount(2).Build()},
      {"empty body", CSFWriter().Pack({})},
  };
  // Every kind of damage must fail and leave the function not analysed, not an empty analysed one.
  for (const auto& c : cases) {
    CFunctionSyntax function;
    EXPECT_FALSE(Read(function, c.entry)) << c.name;
    EXPECT_FALSE(function.IsAnalysed()) << c.name;
  }
  const Bytes whole = SampleScene().Build();
  // Every prefix shorter than the whole entry fails, down to zero bytes.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    CFunctionSyntax function;
    EXPECT_FALSE(function.LoadCompiled(whole.data(), cut)) << "cut at " << cut;
  }
}

TEST(CompiledScenario, ACompiledFunctionAnswersAsItsText) {
  testsupport::CTempFolder folder("tazre-scenario");
  // The same scene as text: the "mode" define, the lines in the same order, and "Wait;" without
  // parentheses standing for the compiled call of Wait.
  folder.PutText(
      "scene.txt",
      "void Scene [\"mode\", \"night\"] {\n'Hello'\nShow(1, -2.5, x, true, \"s\", );\nif(Flag(\"a\")==3)\n{\n"
      "Wait;\n}\nIF(Other()==0)\n}\n");
  CFunctionSyntax text;
  ASSERT_TRUE(text.LoadFromFile(folder.EngineAt("scene.txt"), "Scene"));
  advengine::CToken stop;
  std::string error;
  ASSERT_TRUE(text.Analyse(stop, error)) << error;
  CFunctionSyntax compiled;
  ASSERT_TRUE(Read(compiled, SampleScene().Build()));
  ASSERT_EQ(compiled.GetLineCount(), text.GetLineCount());
  // Indexes 0 to 5 cover all six Show arguments, and the other lines are compared on the same
  // indexes.
  for (int i = 0; i < text.GetLineCount(); ++i) {
    EXPECT_EQ(compiled.GetKind(i), text.GetKind(i)) << i;
    EXPECT_EQ(compiled.GetText(i), text.GetText(i)) << i;
    EXPECT_EQ(compiled.GetCallName(i), text.GetCallName(i)) << i;
    for (int a = 0; a < 6; ++a)
      EXPECT_EQ(compiled.IsArgumentGiven(i, a, nullptr), text.IsArgumentGiven(i, a, nullptr)) << i << " " << a;
  }
  EXPECT_EQ(compiled.GetDefine("mode"), text.GetDefine("mode"));
}

}  // namespace
