// Script variables read out of a paused machine: names, declarations of the
// debug information, values of every kind, and their display texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "devtools/debugfile/debugfile.h"
#include "devtools/debugger/tokenresult.h"
#include "tests/support/debugawriter.h"
#include "tests/support/debugmachine.h"
#include "vm/pages/pagetable.h"

namespace {

using qvanalysis::CTokenResult;
using qvanalysis::STypeRecord;

// Nested calls build composite types: Type(79, "", {Type(10)}) is the array<int> row of the table
// below.
STypeRecord Type(int32_t code, std::string name = {}, std::vector<STypeRecord> elements = {}) {
  STypeRecord type;
  type.code = code;
  type.name = std::move(name);
  type.elements = std::move(elements);
  return type;
}

TEST(DebuggerTypes, TextsAndSlotCounts) {
  struct SCase {
    STypeRecord type;
    const char* text;
    int slots;
  };
  const SCase cases[] = {
      {Type(0), "void", 0},
      {Type(2), "int", 0},
      {Type(10), "int", 1},
      {Type(11), "float", 1},
      {Type(12), "string", 1},
      {Type(47), "bool", 1},
      {Type(48), "bool", 0},
      {Type(13, "Point"), "Point", 1},
      {Type(13), "struct", 1},
      {Type(100, "Point"), "Point", 0},
      {Type(18), "ref int", 2},
      {Type(19), "ref float", 2},
      {Type(20), "ref string", 1},
      {Type(51), "ref bool", 2},
      {Type(21, "Point"), "ref Point", 1},
      {Type(21), "ref struct", 1},
      {Type(63, "Callback"), "Callback", 1},
      {Type(63), "delegate", 1},
      {Type(67), "ref delegate", 1},
      {Type(79, "", {Type(10)}), "array<int>", 1},
      {Type(79), "array<?\?\?>", 1},
      {Type(80, "", {Type(79, "", {Type(11)})}), "ref array<array<float>>", 1},
      {Type(82, "", {Type(10)}), "int&", 2},
      {Type(82, "", {Type(12)}), "string&", 1},
      {Type(82, "", {Type(100, "Point")}), "Point&", 2},
      {Type(82, "", {Type(18)}), "ref int&", 0},
      {Type(82), "???&", 0},
      {Type(86, "", {Type(10)}), "int?", 2},
      {Type(86, "", {Type(86, "", {Type(10)})}), "int??", 2},
      {Type(86, "", {Type(18)}), "ref int?", 3},
      {Type(86), "?\?\??", 0},
      {Type(87, "", {Type(10)}), "ref int?", 2},
      {Type(89, "Shape"), "ref Shape", 2},
      {Type(89), "ref interface", 2},
      {Type(92, "Mode"), "Mode", 1},
      {Type(91), "enum", 0},
      {Type(93, "Mode"), "ref Mode", 2},
      {Type(95), "???", 0},
      {Type(-1), "???", 0},
  };
  // The code is streamed with a text failure and the text with a slot failure, so a failing row
  // can be found from the message alone.
  for (const SCase& c : cases) {
    EXPECT_EQ(c.type.GetText(), c.text) << c.type.code;
    EXPECT_EQ(c.type.GetSlotCount(), c.slots) << c.text;
  }
}

class DebuggerVariables : public ::testing::Test {
protected:
  // Every test starts from the sample world. A failed build is fatal here, so the test body does
  // not run on a half-built machine.
  void SetUp() override { ASSERT_TRUE(debugmachine::BuildSampleWorld(machine, world)); }

  // Resolves the name in the machine's current context on each call. Results therefore follow
  // frames left by LeaveAllFrames and slots changed by SetSlot.
  std::string Describe(const std::string& name) {
    return CTokenResult::FromName(name, machine.Context()).GetDescription();
  }
  // Linear search of the host's globals by name, returning -1 when the name is absent. The tests
  // use the index as the slot in GlobalPage().
  int32_t GlobalSlot(const std::string& name) const {
    for (size_t i = 0; i < machine.host.globals.size(); ++i)
      if (machine.host.globals[i].name == name)
        return static_cast<int32_t>(i);
    return -1;
  }
  // Calls Return four times. DescriptionsOfEveryKind relies on this leaving no local or member in
  // reach: afterwards "score" resolves to the global 10 rather than the member 99.
  void LeaveAllFrames() {
    for (int i = 0; i < 4; ++i)
      machine.Return();
  }

  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld world;
};

// Lookup order is locals of the innermost activation, then members, then globals. For example,
// "level" gives 50 from updateFrame, and "n" gives 2 from innerRecurse rather than an outer
// activation.
TEST_F(DebuggerVariables, NamesResolveFromTheInnermostFrameOutward) {
  const qvanalysis::SEvaluationContext context = machine.Context();
  struct SCase {
    const char* name;
    int32_t scope;
    int32_t value;
    int32_t page;
  };
  const SCase cases[] = {
      {"level", CTokenResult::kLocal, 50, world.updateFrame},    // local before member and global
      {"score", CTokenResult::kMember, 99, world.playerPage},    // member before outer local and global
      {"n", CTokenResult::kLocal, 2, world.innerRecurse},        // the innermost activation
      {"flag", CTokenResult::kGlobal, 1, machine.GlobalPage()},  // global
  };
  for (const SCase& c : cases) {
    const CTokenResult value = CTokenResult::FromName(c.name, context);
    ASSERT_TRUE(value.IsValid()) << c.name;
    EXPECT_EQ(value.GetScope(), c.scope) << c.name;
    EXPECT_EQ(value.GetInt(), c.value) << c.name;
    EXPECT_EQ(value.GetPage(), c.page) << c.name;
    EXPECT_EQ(value.GetName(), c.name);
  }
  // A failed lookup keeps its name so it can still be shown. It reports code -1, and its value
  // text is "?".
  const CTokenResult missing = CTokenResult::FromName("missing", context);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetName(), "missing");
  EXPECT_EQ(missing.GetCode(), -1);
  EXPECT_EQ(missing.GetValueText(1, 0), "?");
}

// A description is a scope label, the type text, the name and " = " with the value text. Floats
// print with six decimals, so 0.5 becomes "0.500000".
TEST_F(DebuggerVariables, DescriptionsOfEveryKind) {
  EXPECT_EQ(Describe("level"), SJIS("ﾛｰｶﾙ") + " int level = 50");
  EXPECT_EQ(Describe("score"), SJIS("ﾒﾝﾊﾞ") + " int score = 99");
  LeaveAllFrames();
  const std::string global = SJIS("ｸﾞﾛｰﾊﾞﾙ") + " ";
  const std::string g = std::to_string(machine.GlobalPage());
  const std::string origin = std::to_string(world.originPage);
  const std::string freed = std::to_string(world.freedPage);
  // Some value forms shown here: references read "Pointer(page, slot) -> target", and a reference
  // to a freed page reads "?". Delegates read as a bracketed list, and options read as Some(...)
  // or None(). The 25 values are written ten per line, each followed by a comma.
  const std::pair<const char*, std::string> cases[] = {
      {"score", global + "int score = 10"},
      {"title", global + "string title = \"Title\""},
      {"ratio", global + "float ratio = 0.500000"},
      {"flag", global + "bool flag = true"},
      {"mode", global + "Mode mode = 2"},
      {"origin", global + "Point origin = {\nint x   : 3\nfloat y : 1.500000\n}"},
      {"values", global + "array<int> values = {\n"
                          "    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  \n"
                          "    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, \n"
                          "    20, 21, 22, 23, 24, \n"
                          "}"},
      // Two levels written out, the third as "{...}".
      {"root", global + "L1 root = {\nL2 c : {\n    L3 c : {...}\n}\n}"},
      // Elements one level down are written out, however many lines they take.
      {"points", global + "array<Point> points = {\n    " +
                     "{\n    int x   : 1\n    float y : 0.500000\n}, " +
                     "{\n    int x   : 2\n    float y : 1.000000\n}, " +
                     "{\n    int x   : 3\n    float y : 1.500000\n}, \n}"},
      {"pointer", global + "ref int pointer = Pointer(" + origin + ", 0) -> 3"},
      {"dangling", global + "ref int dangling = ?"},
      {"handler", global + "Callback handler = [2]"},
      {"nohandler", global + "Callback nohandler = []"},
      {"maybe", global + "int? maybe = Some(7)"},
      {"nothing", global + "int? nothing = None()"},
      {"alias", global + "int& alias = Pointer(" + g + ", " + std::to_string(GlobalSlot("level")) + ") -> 1"},
  };
  // The name is streamed so a failing row names its variable.
  for (const auto& [name, text] : cases)
    EXPECT_EQ(Describe(name), text) << name;

  // A text is shown as it is, nothing escaped.
  ASSERT_TRUE(machine.SetSlot(machine.GlobalPage(), GlobalSlot("title"), machine.NewString("a\"b\\n")));
  EXPECT_EQ(Describe("title"), global + "string title = \"a\"b\\n\"");
  // An empty struct and an empty array.
  ASSERT_TRUE(machine.SetSlot(machine.GlobalPage(), GlobalSlot("values"), machine.NewArray(pagefixtures::Int(), 0)));
  EXPECT_EQ(Describe("values"), global + "array<int> values = { }");
}

// Walks the single member "c" from root down four levels, checking that each level is valid and
// typed L2 to L5. The value at depth four has no members read.
TEST_F(DebuggerVariables, StructsAndArraysAreReadFourLevelsDeep) {
  const CTokenResult root = CTokenResult::FromName("root", machine.Context());
  ASSERT_TRUE(root.IsValid());
  const CTokenResult* level = &root;
  for (int depth = 1; depth <= 4; ++depth) {
    ASSERT_EQ(level->GetMembers().size(), 1u) << depth;
    level = &level->GetMembers()[0];
    EXPECT_TRUE(level->IsValid()) << depth;
    EXPECT_EQ(level->GetName(), "c");
    EXPECT_EQ(level->GetScope(), CTokenResult::kMember);
    EXPECT_EQ(level->GetType().name, "L" + std::to_string(depth + 1));
  }
  EXPECT_TRUE(level->GetMembers().empty());  // L5 at depth 4: valid, unread

  // Arrays of arrays stop at the same depth.
  const int32_t slot = GlobalSlot("values");
  // Starts with a one-element array and wraps it five times. Each outer array's slot 0 holds the
  // previous page, giving six levels of arrays in all.
  int32_t inner = machine.NewArray(pagefixtures::Int(), 1);
  for (int i = 0; i < 5; ++i) {
    const int32_t outer = machine.NewArray(pagefixtures::Int(), 1);
    ASSERT_TRUE(machine.SetSlot(outer, 0, inner));
    inner = outer;
  }
  ASSERT_TRUE(machine.SetSlot(machine.GlobalPage(), slot, inner));
  // Wraps int in six array levels so the type matches the six pages built above.
  STypeRecord type = Type(10);
  for (int i = 0; i < 6; ++i)
    type = Type(79, "", {type});
  CTokenResult nested;
  nested.SetType(type);
  // Reading starts from the global slot that now holds the outermost array page.
  ASSERT_TRUE(nested.ReadValue(machine.GlobalPage(), slot, machine.Context(), 0));
  const CTokenResult* element = &nested;
  for (int depth = 1; depth <= 4; ++depth) {
    ASSERT_EQ(element->GetMembers().size(), 1u) << depth;
    element = &element->GetMembers()[0];
  }
  // As with structs, the element four levels down is valid but has no members.
  EXPECT_TRUE(element->IsValid());
  EXPECT_TRUE(element->GetMembers().empty());
}

TEST_F(DebuggerVariables, OptionsWrapsAndReferences) {
  const qvanalysis::SEvaluationContext context = machine.Context();
  const int32_t g = machine.GlobalPage();
  const int32_t maybe = GlobalSlot("maybe");
  CTokenResult value;
  // int?? shares one flag slot: 0 is Some(Some), 1 Some(None), 2 and more None.
  value.SetType(Type(86, "", {Type(86, "", {Type(10)})}));
  const std::pair<int32_t, const char*> flags[] = {
      {0, "Some(Some(7))"}, {1, "Some(None())"}, {2, "None()"}, {5, "None()"}, {-1, "Some(Some(7))"}};
  for (const auto& [flag, text] : flags) {
    ASSERT_TRUE(machine.SetSlot(g, maybe + 1, flag));
    ASSERT_TRUE(value.ReadValue(g, maybe, context, 0)) << flag;
    EXPECT_EQ(value.GetValueText(1, 0), text) << flag;
  }
  // The flag slot must lie inside the page.
  EXPECT_FALSE(value.ReadValue(g, static_cast<int32_t>(machine.host.globals.size()) - 1, context, 0));

  // A reference whose target slot is outside its page is invalid, as is
  // one whose page is gone; the latter still counts as a reference.
  const int32_t pointer = GlobalSlot("pointer");
  // The slot after the reference holds its target slot. A value of 2 is past origin's last slot,
  // so the reference fails to read.
  ASSERT_TRUE(machine.SetSlot(g, pointer + 1, 2));  // Point has two slots
  EXPECT_FALSE(CTokenResult::FromName("pointer", context).IsValid());
  const CTokenResult dangling = CTokenResult::FromName("dangling", context);
  EXPECT_FALSE(dangling.IsValid());
  EXPECT_TRUE(dangling.IsReference());
  bool equal = false;
  // RefEquals returns whether the comparison could be made and writes the result to equal. A
  // reference to a gone page compares equal to Null.
  EXPECT_TRUE(dangling.RefEquals(CTokenResult::Null(), equal));
  EXPECT_TRUE(equal);

  // A wrap of a string lives in one slot: the string page itself.
  value.Reset();
  // Reset clears the earlier read before the type changes. The wrap's text shows only the page and
  // no slot, because the string page is the whole target.
  value.SetType(Type(82, "", {Type(12)}));
  ASSERT_TRUE(value.ReadValue(g, GlobalSlot("title"), context, 0));
  EXPECT_EQ(value.GetValueText(1, 0), "Pointer(" + std::to_string(g) + ") -> \"Title\"");
}

// Each failing read below covers one bad input. In order: slot one past the end, negative slot,
// negative page, page past the table, freed page, a string slot holding 10, unknown code 999,
// array without an element type, struct type on an array page, and an empty context.
TEST_F(DebuggerVariables, ReadsStayInsideThePages) {
  const qvanalysis::SEvaluationContext context = machine.Context();
  const int32_t g = machine.GlobalPage();
  const int32_t globals = static_cast<int32_t>(machine.host.globals.size());
  CTokenResult value;
  value.SetType(Type(10));
  EXPECT_TRUE(value.ReadValue(g, 0, context, 0));
  EXPECT_FALSE(value.ReadValue(g, globals, context, 0));
  EXPECT_FALSE(value.ReadValue(g, -1, context, 0));
  EXPECT_FALSE(value.ReadValue(-1, 0, context, 0));
  EXPECT_FALSE(value.ReadValue(machine.Pages().GetSlotCount() + 5, 0, context, 0));
  EXPECT_FALSE(value.ReadValue(world.freedPage, 0, context, 0));
  value.SetType(Type(12));
  EXPECT_FALSE(value.ReadValue(g, GlobalSlot("score"), context, 0));  // 10 names no string page
  value.SetType(Type(999));
  EXPECT_FALSE(value.ReadValue(g, 0, context, 0));
  value.SetType(Type(79));  // an array without an element type
  EXPECT_FALSE(value.ReadValue(g, GlobalSlot("values"), context, 0));
  value.SetType(Type(13));  // a struct page that is no struct
  EXPECT_FALSE(value.ReadValue(g, GlobalSlot("values"), context, 0));
  EXPECT_FALSE(value.ReadValue(g, GlobalSlot("values"), qvanalysis::SEvaluationContext{}, 0));

  // One read creates a bounded number of values: a huge array fails
  // instead of filling memory, a large one reads whole.
  const int32_t slot = GlobalSlot("values");
  ASSERT_TRUE(machine.SetSlot(g, slot, machine.NewArray(pagefixtures::Int(), qvanalysis::kMaxReadValues + 1)));
  EXPECT_FALSE(CTokenResult::FromName("values", context).IsValid());
  ASSERT_TRUE(machine.SetSlot(g, slot, machine.NewArray(pagefixtures::Int(), 1000)));
  const CTokenResult large = CTokenResult::FromName("values", context);
  ASSERT_TRUE(large.IsValid());
  EXPECT_EQ(large.GetMembers().size(), 1000u);
}

// Declarations are written to a debug file, loaded back, and resolved through FromVarSource. Kind
// 0 reads as global, 1 as local, 3 as member and 2 as const. Kind 9 gets an empty label and an
// invalid value. Constants report codes 2, 3, 4, 48 and 91 instead of their declared 10, 11, 12,
// 47 and 92. A struct constant is invalid, and so is a local whose function has no frame.
TEST_F(DebuggerVariables, DeclarationsOfTheDebugInformation) {
  using debugawriter::SType;
  // Builds one declaration record from its kind, name, type, slot and function number.
  const auto declaration = [](int32_t kind, const char* name, SType type, int32_t slot, int32_t function) {
    debugawriter::SVariable variable;
    variable.kind = kind;
    variable.name = name;
    variable.type = std::move(type);
    variable.slotIndex = slot;
    variable.functionNumber = function;
    return variable;
  };
  debugawriter::SSourceFile file;
  file.name = "main.jaf";
  file.lines = {0};
  file.declarations = {
      declaration(0, "ratio", SType{11, "", 0, {}}, GlobalSlot("ratio"), -1),
      declaration(1, "n", SType{10, "", 0, {}}, 0, world.recurse),
      declaration(3, "score", SType{10, "", 0, {}}, 1, world.update),
      declaration(1, "gone", SType{10, "", 0, {}}, 0, 77),  // no frame runs function 77
      declaration(2, "kLimit", SType{10, "", 0, {}}, 0, -1),
      declaration(2, "kRate", SType{11, "", 0, {}}, 0, -1),
      declaration(2, "kName", SType{12, "", 0, {}}, 0, -1),
      declaration(2, "kOn", SType{47, "", 0, {}}, 0, -1),
      declaration(2, "kMode", SType{92, "Mode", 0, {}}, 0, -1),
      declaration(2, "kWhere", SType{13, "Point", 0, {}}, 0, -1),
      declaration(9, "odd", SType{10, "", 0, {}}, 0, -1),
  };
  // These indices refer to positions in the list above, so reordering the list changes which
  // constant gets which value. intValue 1 on kOn is shown as "true".
  file.declarations[4].intValue = 7;
  file.declarations[5].floatValue = 0.5f;
  file.declarations[6].stringValue = "abc";
  file.declarations[7].intValue = 1;
  file.declarations[8].intValue = 2;
  debugawriter::SDebugInfo info;
  info.files.push_back(file);
  const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
  debugfile::CDebugFile debug;
  ASSERT_TRUE(debug.LoadFromMemory(bytes.data(), bytes.size()));
  // One variable source per declaration: eleven in all.
  ASSERT_EQ(debug.GetVarSourceCount(0), 11);

  const std::string global = SJIS("ｸﾞﾛｰﾊﾞﾙ") + " ";
  const struct {
    bool valid;
    int32_t code;
    std::string description;
  } expected[] = {
      {true, 11, global + "float ratio = 0.500000"},
      {true, 10, SJIS("ﾛｰｶﾙ") + " int n = 2"},  // the innermost activation
      {true, 10, SJIS("ﾒﾝﾊﾞ") + " int score = 99"},
      {false, 10, SJIS("ﾛｰｶﾙ") + " int gone = ?"},
      {true, 2, "const int kLimit = 7"},
      {true, 3, "const float kRate = 0.500000"},
      {true, 4, "const string kName = \"abc\""},
      {true, 48, "const bool kOn = true"},
      {true, 91, "const Mode kMode = 2"},
      {false, 13, "const Point kWhere = ?"},
      {false, 10, " int odd = ?"},
  };
  // Source i is read in declaration order and checked against expected row i.
  for (int32_t i = 0; i < 11; ++i) {
    const CTokenResult value = CTokenResult::FromVarSource(*debug.GetVarSource(0, i), machine.Context());
    EXPECT_EQ(value.IsValid(), expected[i].valid) << i;
    EXPECT_EQ(value.GetCode(), expected[i].code) << i;
    EXPECT_EQ(value.GetDescription(), expected[i].description) << i;
  }
}

}  // namespace
