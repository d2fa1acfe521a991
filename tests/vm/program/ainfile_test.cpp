/*
 * Tests CAinFile, the image that a program file loads into. The main test assembles a program that
 * fills every table, writes it out, loads it back, and checks each table and lookup. Others cover
 * names that repeat within a file, message scrambling, which image is the process-wide current
 * one, and type names whose index has no entry.
 */
#include <gtest/gtest.h>

#include "tests/vm/program/programfixtures.h"

namespace qeb43vm {
namespace {

using testing::LoadSource;

// The two switches jump to Main's labels One and Other, and Numbers gives case 1 twice.
const char* const kRoundTrip = R"(
; every table of the program, written through the assembler
gameversion 42
main Main
enum Mode
enum Color
group UI
group Sound
global int counter group UI
global ref Mode selected
global string title
struct Shape
end
struct Point
  implements Shape 3
  member int x 3
  member float y 1.5
  member string name "origin"
  member Mode mode
  constructor Make
  destructor -1
end
delegate Handler bool
  arg int code
  arg ref float scale
end
library Probe
  function Beep void int float
  function Name string ref int array<string>
end
switch Numbers int default Other
  case 1 One
  case 2 Other
  case 1 Other
end
switch Words string
  case "yes" One
  case "no" Other
end
func Make Point
  Return
end
func Main int lambda checksum 0x1234
  arg int a
  arg ref float b
  arg Point p
  local string s
  local Handler h
One:
  Push 1
  CallFunc Make
  Message "こんにちは"
  NewString "yes"
  CallHll Probe Name 0
Other:
  Return
end
)";

TEST(AinFile, AssembledProgramRoundTripsThroughTheLoader) {
  // Binds the library name Probe to the probe dispatcher for this scope, so the loader can bind
  // the program's library to it.
  hllbinder::CScopedProbeLibrary probe("Probe", &testing::ProbeDispatcher);
  const ainwriter::SProgram program = testing::Assemble(kRoundTrip);
  const auto loaded = testing::LoadBytes(ainwriter::WriteFile(program));
  ASSERT_TRUE(loaded.ok);
  const CAinFile& image = *loaded.image;
  EXPECT_EQ(std::vector<uint8_t>(image.GetCodeData(), image.GetCodeData() + image.GetCodeSize()), program.code);
  // Loading made this image the current one.
  EXPECT_EQ(CAinFile::GetCurrent(), &image);
  EXPECT_EQ(image.GetGameVersion(), 42);
  // Make is declared first, so Main is function 1.
  EXPECT_EQ(image.GetMainFunction(), 1);

  // Functions: arguments with their placeholder words, locals, flags.
  const SFunction* main = image.FindFunction("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->number, 1);
  // Arguments count words: a, b's two words and p make 4, and the locals s and h bring the total
  // to 6.
  EXPECT_EQ(main->argumentCount, 4);
  EXPECT_EQ(main->variableCount, 6);
  EXPECT_TRUE(main->lambda);
  EXPECT_EQ(main->checksum, 0x1234u);
  EXPECT_EQ(main->variables[1].type.GetCode(), kTypeRefFloat);
  // The entry after the ref float argument is a void placeholder for its second word.
  EXPECT_EQ(main->variables[2].type.GetCode(), kTypeVoid);
  // Point is struct 1, after Shape at 0.
  EXPECT_EQ(main->variables[3].type, CObjType(kTypeStruct, 1));
  EXPECT_EQ(main->variables[5].type, CObjType(kTypeDelegate, 0));
  // Placeholders do not appear in the signature.
  EXPECT_EQ(main->signature, "Main(int, ref float, Point)");
  EXPECT_EQ(main->returnType.GetCode(), kTypeInt);
  int32_t number = -1;
  EXPECT_TRUE(image.FindFunctionBySignature("Make()", number));
  EXPECT_EQ(number, 0);
  // A signature with different arguments does not match.
  EXPECT_FALSE(image.FindFunctionBySignature("Main(int)", number));

  // Code offsets: each function starts after its opening marker.
  EXPECT_EQ(image.GetFunction(0)->codeOffset, 6u);
  EXPECT_EQ(image.FindFunctionAt(main->codeOffset + 7), main);
  // An offset belongs to the last function that starts at or before it, so the bytes of Main's
  // FunctionBegin count as Make's. Offset 5 lies before any function.
  EXPECT_EQ(image.FindFunctionAt(main->codeOffset - 1), image.GetFunction(0));
  EXPECT_EQ(image.FindFunctionAt(5), nullptr);
  // Only two functions exist, so indexes 2 and -1 give null.
  EXPECT_EQ(image.GetFunction(2), nullptr);
  EXPECT_EQ(image.GetFunction(-1), nullptr);

  // Structs with members, interfaces, constructor.
  const SStruct* point = image.FindStruct("Point");
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(point->interfaces.size(), 1u);
  // The pair holds Shape's struct number 0 and the 3 from implements.
  EXPECT_EQ(point->interfaces[0], std::make_pair(0, 3));
  // The constructor is Make, function 0.
  EXPECT_EQ(point->constructor, 0);
  EXPECT_EQ(point->destructor, -1);
  ASSERT_EQ(point->members.size(), 4u);
  // Only mode, declared without a value, has hasInitialValue false.
  EXPECT_TRUE(point->members[0].hasInitialValue);
  EXPECT_EQ(point->members[0].initialInt, 3);
  EXPECT_FLOAT_EQ(point->members[1].initialFloat, 1.5f);
  EXPECT_EQ(point->members[2].initialString, "origin");
  EXPECT_FALSE(point->members[3].hasInitialValue);
  EXPECT_EQ(point->members[3].type.ToText(), "Mode");

  // Globals, groups, enums.
  ASSERT_EQ(image.GetGlobals().size(), 3u);
  EXPECT_EQ(image.GetGlobals()[0].group, 0);
  EXPECT_EQ(image.GetGlobals()[1].type.ToText(), "ref Mode");
  // counter is in UI, group 0, and title has no group, so it gets -1.
  EXPECT_EQ(image.GetGlobals()[2].group, -1);
  EXPECT_EQ(image.FindGroup("Sound"), 1);
  EXPECT_EQ(image.FindEnum("Color"), 1);
  // Enum lookup matches case exactly.
  EXPECT_EQ(image.FindEnum("color"), -1);

  // Delegate types.
  EXPECT_EQ(image.FindDelegateType("Handler"), 0);
  const SFunction* handler = image.GetDelegateType(0);
  // code plus the two words of ref float scale make 3.
  EXPECT_EQ(handler->argumentCount, 3);
  // A delegate type has no checksum in the source, and it loads with every bit set.
  EXPECT_EQ(handler->checksum, 0xFFFFFFFFu);
  EXPECT_EQ(handler->returnType.GetCode(), kTypeBool);

  // Native libraries: bound to the probe, declarations kept.
  ASSERT_EQ(image.GetLibraries().size(), 1u);
  EXPECT_EQ(image.GetLibraries()[0].dispatcher, &testing::ProbeDispatcher);
  const SHLLFunction* name = image.GetHLLFunction(0, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->returnType.GetCode(), kTypeString);
  ASSERT_EQ(name->argumentTypes.size(), 2u);
  EXPECT_EQ(name->argumentTypes[0].GetCode(), kTypeRefInt);
  EXPECT_EQ(name->argumentTypes[1].ToText(), "array<string>");
  // The declaration loads without a procedure of its own; only the library holds the dispatcher.
  EXPECT_EQ(name->procedure, nullptr);
  // Function and library indexes past what was declared give null.
  EXPECT_EQ(image.GetHLLFunction(0, 2), nullptr);
  EXPECT_EQ(image.GetHLLFunction(1, 0), nullptr);

  // Switch tables: a repeated case value keeps the later target; string
  // cases are keyed by text.
  const SSwitchTable* numbers = image.GetSwitchTable(0);
  const uint32_t one = main->codeOffset;
  // Other lies past Push, CallFunc, Message and NewString, 6 bytes each, and CallHll, 14 bytes
  // with its three operands, so it is One + 38.
  const uint32_t other = one + 6 + 6 + 6 + 6 + 14;
  EXPECT_EQ(numbers->caseKind, kSwitchInt);
  EXPECT_EQ(numbers->defaultOffset, int32_t(other));
  // Of the two case 1 lines, the later one, with Other, is kept.
  EXPECT_EQ(numbers->intCases.at(1), int32_t(other));
  EXPECT_EQ(numbers->intCases.at(2), int32_t(other));
  const SSwitchTable* words = image.GetSwitchTable(1);
  // yes goes to One, which is Main's first instruction and so its code offset.
  EXPECT_EQ(words->textCases.at("yes"), int32_t(one));
  EXPECT_EQ(words->textCases.at("no"), int32_t(other));
  // The string switch still holds two entries in intCases, one per case.
  EXPECT_EQ(words->intCases.size(), 2u);

  // Strings and messages: messages stay scrambled until asked for.
  EXPECT_EQ(image.GetStringConstant(0), "yes");
  EXPECT_EQ(image.GetStringConstant(1), "no");
  // yes is stored once, although both the switch and NewString use it.
  EXPECT_EQ(image.GetStringCount(), 2);
  // An index past the strings gives an empty string.
  EXPECT_EQ(image.GetStringConstant(2), "");
  ASSERT_EQ(image.GetMessages().size(), 1u);
  // Stored messages keep their scrambled bytes.
  EXPECT_NE(image.GetMessages()[0], "こんにちは");
  EXPECT_EQ(image.GetMessageText(0), "こんにちは");
  // Indexes outside the messages give empty text.
  EXPECT_EQ(image.GetMessageText(1), "");
  EXPECT_EQ(image.GetMessageText(-1), "");
}

TEST(AinFile, RepeatedNamesInTheFile) {
  ainwriter::SProgram p = testing::Assemble(R"(
group G
group UI
struct S
  member int first
end
struct T
  member float second
end
delegate D void
end
delegate E int
end
func Twice void
  Return
end
func Twin void
  arg int a
  Return
end
func Other void
  Return
end
)");
  // These edits after assembly empty group 0's name and give struct 1, delegate 1 and function 1
  // names already in use.
  p.groups[0] = "";
  p.structs[1].name = "S";
  p.delegateTypes[1].name = "D";
  p.functions[1].name = "Twice";
  const auto loaded = testing::LoadBytes(ainwriter::WriteFile(p));
  ASSERT_TRUE(loaded.ok);
  const CAinFile& image = *loaded.image;
  // A function name used twice is found under neither entry, yet each entry keeps its own
  // signature.
  EXPECT_EQ(image.FindFunction("Twice"), nullptr);
  EXPECT_EQ(image.GetFunctions().size(), 3u);
  EXPECT_EQ(image.GetFunction(0)->signature, "Twice()");
  EXPECT_EQ(image.GetFunction(1)->signature, "Twice(int)");
  EXPECT_NE(image.FindFunction("Other"), nullptr);
  // For structs the later S is found, for delegates the first D.
  EXPECT_EQ(image.FindStruct("S"), image.GetStruct(1));
  EXPECT_EQ(image.FindDelegateType("D"), 0);
  // An empty group name is never found; UI keeps index 1.
  EXPECT_EQ(image.FindGroup(""), -1);
  EXPECT_EQ(image.FindGroup("UI"), 1);
}

TEST(AinFile, MessagesUnscrambleEveryByteValue) {
  // 512 bytes of i*7 wrap modulo 256, and because 7 is odd they pass through every byte value
  // exactly twice.
  std::string text;
  for (int i = 0; i < 512; ++i)
    text.push_back(static_cast<char>(i * 7));
  EXPECT_EQ(UnscrambleMessage(ScrambleMessage(text)), text);
  const std::string stored = ScrambleMessage("ab");
  // Each byte is shifted by its position plus kMessageScrambleKey: 0 extra for the first byte, 1
  // for the second.
  EXPECT_EQ(uint8_t(stored[0]), uint8_t('a' + kMessageScrambleKey));
  EXPECT_EQ(uint8_t(stored[1]), uint8_t('b' + 1 + kMessageScrambleKey));
}

TEST(AinFile, ProcessWideImageFollowsTheNewestImage) {
  auto first = std::make_unique<CAinFile>();
  // Constructing an image makes it current.
  EXPECT_EQ(CAinFile::GetCurrent(), first.get());
  {
    CAinFile second;
    EXPECT_EQ(CAinFile::GetCurrent(), &second);
  }
  // Destroying the current image clears it rather than going back to first.
  EXPECT_EQ(CAinFile::GetCurrent(), nullptr);
  first.reset();
  // Destroying first, no longer current, leaves it null. With no image an enum's name prints as
  // empty, which leaves "ref ".
  EXPECT_EQ(CAinFile::GetCurrent(), nullptr);
  // Without an image, names are empty.
  EXPECT_EQ(CObjType(kTypeRefEnum, 0).ToText(), "ref ");
}

TEST(AinFile, TypeNamesFallBackWhenTheIndexIsUnknown) {
  CAinFile empty;
  // This image has no structs, delegates or enums, so any index falls back to the kind's own name.
  EXPECT_EQ(CObjType(kTypeStruct, 4).GetTypeName(), "struct");
  EXPECT_EQ(CObjType(kTypeRefDelegate, -1).ToText(), "ref delegate");
  EXPECT_EQ(CObjType(kTypeEnum, 0).ToText(), "enum");
}

}  // namespace
}  // namespace qeb43vm
