// The "PartsEngine" library's table: its listing against the declaration
// test programs are assembled with (written out apart from it), row by row;
// the counts of its result kinds; the dispatcher's answer outside the table;
// and what rows whose family is not written answer.
#include "parts/scriptlib/partslibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "parts/scriptlib/partsfunctions.h"
#include "tests/parts/scriptlib/partscall.h"
#include "tests/support/builtinlibsource.h"

namespace partsengine {
namespace {

using namespace partstest;

// A kind as the declaration writes it: script arrays by reference.
std::string DeclaredText(EScriptKind kind) {
  const std::string text = ScriptKindText(kind);
  return kind == kIntArray || kind == kFloatArray || kind == kStringArray ? "ref " + text : text;
}

TEST(PartsEngineLibrary, TheListingMatchesTheProgramsDeclarationRowByRow) {
  const std::vector<builtinlibsource::SDeclaredFunction> declared =
      builtinlibsource::DeclaredFunctions(builtinlibsource::PartsEngineLibrary());
  const std::span<const SScriptSignature> listed = PartsEngineSignatures();
  ASSERT_EQ(declared.size(), size_t(kPartsFunctionCount));
  ASSERT_EQ(listed.size(), size_t(kPartsFunctionCount));
  for (size_t i = 0; i < listed.size(); ++i) {
    const SScriptSignature& row = listed[i];
    const builtinlibsource::SDeclaredFunction& function = declared[i];
    EXPECT_EQ(row.index, int32_t(i));
    EXPECT_EQ(row.name, function.name) << "function " << i;
    EXPECT_EQ(DeclaredText(row.result), function.result) << row.name;
    std::vector<std::string> arguments;
    for (size_t k = 0; k < row.argumentCount; ++k)
      arguments.push_back(DeclaredText(row.arguments[k]));
    EXPECT_EQ(arguments, function.arguments) << row.name;
  }
}

TEST(PartsEngineLibrary, HasOneRowPerFunctionUnderUniqueNamesWithTheKnownResultCounts) {
  const qeb43vm::SHLLTable& table = PartsEngineLibrary();
  EXPECT_STREQ(table.name, "PartsEngine");
  EXPECT_EQ(table.dispatcher, &PartsEngineDispatcher);
  ASSERT_EQ(table.rows.size(), size_t(kPartsFunctionCount));
  std::set<std::string> names;
  std::map<EScriptKind, int> results;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    EXPECT_STREQ(table.rows[i].name, PartsEngineSignatures()[i].name);
    EXPECT_NE(table.rows[i].handler, nullptr);
    EXPECT_TRUE(names.insert(table.rows[i].name).second) << table.rows[i].name << " twice";
    ++results[PartsEngineSignatures()[i].result];
  }
  EXPECT_EQ(results[kVoid], 340);
  EXPECT_EQ(results[kInt], 228);
  EXPECT_EQ(results[kBool], 146);
  EXPECT_EQ(results[kString], 69);
  EXPECT_EQ(results[kFloat], 25);
}

TEST(PartsEngineLibrary, AnIndexOutsideTheTableAnswersNone) {
  CHLLHarness h;
  for (int index : {-1, kPartsFunctionCount, INT_MIN, INT_MAX}) {
    std::vector<qeb43vm::CHLLArg> args = h.Args().Int(5).Build();
    EXPECT_EQ(h.Call(&PartsEngineDispatcher, index, args).GetType(), qeb43vm::kTypeNone) << index;
  }
}

// What a row answers while no parts engine runs, for parts 0 and -1: the
// value for no parts, view or data, which is not always the zero of its
// kind (a script waiting for one of the three ends must see the end).
TEST(PartsEngineLibrary, RowsAnswerTheirNoPartsValuesWithoutAnEngine) {
  struct SCase {
    int index;
    int32_t type;
    int32_t value;  // the int or bool value
    float real;     // the float value
  };
  const SCase cases[] = {
      {0, qeb43vm::kTypeVoid, 0, 0.0f},     // RemoveParts
      {1, qeb43vm::kTypeInt, -1, 0.0f},     // AllocatePartsNumber
      {2, qeb43vm::kTypeBool, 0, 0.0f},     // ExistsParts
      {8, qeb43vm::kTypeInt, -1, 0.0f},     // GetLayerIndex
      {9, qeb43vm::kTypeInt, -1, 0.0f},     // GetLayerRootAt
      {41, qeb43vm::kTypeInt, -1, 0.0f},    // GetActivityExtensionNumber
      {58, qeb43vm::kTypeInt, 0, 0.0f},     // GetMessagePartsNumber
      {59, qeb43vm::kTypeInt, -1, 0.0f},    // GetMessageUserID
      {60, qeb43vm::kTypeInt, -1, 0.0f},    // GetMessageUserSubID
      {61, qeb43vm::kTypeInt, -1, 0.0f},    // GetMessageEventID
      {67, qeb43vm::kTypeInt, -1, 0.0f},    // GetPartsUserID
      {75, qeb43vm::kTypeInt, -1, 0.0f},    // GetPartsType
      {80, qeb43vm::kTypeFloat, 0, 0.0f},   // GetPartsPosX
      {110, qeb43vm::kTypeInt, 0, 0.0f},    // GetPartsAlpha
      {150, qeb43vm::kTypeInt, -1, 0.0f},   // GetPartsAlphaClipper
      {175, qeb43vm::kTypeInt, 0, 0.0f},    // GetPartsChildIndex
      {394, qeb43vm::kTypeInt, -1, 0.0f},   // GetListBoxCursorIndex
      {485, qeb43vm::kTypeInt, 1, 0.0f},    // GetLayoutBoxAlignment
      {508, qeb43vm::kTypeBool, 1, 0.0f},   // IsMessageWindowFlatAtEnd
      {740, qeb43vm::kTypeBool, 1, 0.0f},   // IsPartsFlatAtEnd
      {741, qeb43vm::kTypeBool, 0, 0.0f},   // IsPartsFlatPaused
      {766, qeb43vm::kTypeFloat, 0, 1.0f},  // GetPartsFlatRate
      {783, qeb43vm::kTypeInt, -1, 0.0f},   // GetParts3DLayerPluginId
      {789, qeb43vm::kTypeBool, 1, 0.0f},   // IsPartsMovieFinished
      {799, qeb43vm::kTypeInt, -1, 0.0f},   // AllocateEngineId
  };
  CHLLHarness h;
  for (const SCase& c : cases) {
    for (int32_t parts : {0, -1}) {
      std::vector<qeb43vm::CHLLArg> args = h.Args().Int(parts).Int(1).Build();
      const qeb43vm::CHLLValue result = h.Call(&PartsEngineDispatcher, c.index, args);
      EXPECT_EQ(result.GetType(), c.type) << c.index << " parts " << parts;
      if (c.type == qeb43vm::kTypeFloat)
        EXPECT_EQ(result.GetFloatValue(), c.real) << c.index << " parts " << parts;
      else if (c.type != qeb43vm::kTypeVoid)
        EXPECT_EQ(result.GetValue(), c.value) << c.index << " parts " << parts;
    }
  }

  std::vector<qeb43vm::CHLLArg> args = h.Args().Int(0).Int(1).Build();
  const qeb43vm::CHLLValue text = h.Call(&PartsEngineDispatcher, 21, args);  // GetLayerClickSound
  ASSERT_EQ(text.GetType(), qeb43vm::kTypeString);
  EXPECT_EQ(h.ResultText(text), "");
}

}  // namespace
}  // namespace partsengine
