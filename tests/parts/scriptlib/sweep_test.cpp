// Every "PartsEngine" function called with argument profiles a script can
// pass (zeros and empty texts; parts -1, 0 and fresh numbers; states -1, 0
// and 4; references that name no variable; missing, empty and short arrays;
// the extreme ints and floats) on a fresh engine: no call crashes or reaches
// outside a page (the sanitizers and the page heap's reports watch), every
// result is of the listed kind, and a row called for parts 0 or -1 (which
// name no parts) answers its value for no parts and writes no variable it
// is handed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "parts/scriptlib/partslibrary.h"
#include "system/mainsystem/components.h"
#include "tests/parts/scriptlib/noparts.h"
#include "tests/parts/scriptlib/partscall.h"

namespace partsengine {
namespace {

using namespace partstest;

struct SProfile {
  const char* name;
  int32_t parts;  // the first int of a row
  int32_t ints;   // the ints between the first and the last
  int32_t state;  // the last int of a row taking two or more
  float real;
  bool flag;
  std::string text;
  bool variables;   // references name variables, or none
  int arrayLength;  // elements of every array; -1: no array at all
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

const SProfile kProfiles[] = {
    {"zeros", 0, 0, 0, 0.0f, false, "", true, 0},
    {"parts -1, state 1, no variables", -1, 1, 1, 1.0f, true, "name", false, 1},
    {"parts -1, state 2", -1, 1, 2, 0.25f, false, "name", true, 2},
    {"parts 0, state 0", 0, 2, 0, 0.5f, true, "\x82\xa0", true, 2},
    {"fresh parts, state -1", 0x7fff0000, 3, -1, -2.5f, false, "%s%n%d", true, 1},
    {"fresh parts, state 4", 0x7fff0000, 40, 4, 1e30f, true, "a\nb", false, -1},
    {"INT_MIN", INT_MIN, INT_MIN, INT_MIN, -kInfinity, true, std::string(300, 'x'), true, 1},
    {"INT_MAX", INT_MAX, INT_MAX, INT_MAX, std::numeric_limits<float>::quiet_NaN(), true, "", false, 0},
    {"fresh parts, short arrays", 0x7fff0000, 0, 1, kInfinity, false, "\x81", true, 1},
};

// The parts engine as the component manager makes it, and nothing else.
class CFreshEngine {
public:
  CFreshEngine() : m_row(Find()) {
    if (m_row)
      m_created = m_row->create(mainsystem::SComponentContext{});
  }
  ~CFreshEngine() {
    if (m_row)
      m_row->destroy();
  }
  bool Created() const { return m_created; }

private:
  static const mainsystem::SComponentRow* Find() {
    for (const mainsystem::SComponentRow& row : mainsystem::ComponentTable()) {
      if (row.name && std::string(row.name) == "partsengine")
        return &row;
    }
    return nullptr;
  }

  const mainsystem::SComponentRow* m_row;
  bool m_created = false;
};

// Whether the row's first int names a parts: not for CreateLayer (a root
// to push after, and a layer is made whatever it is) and GetLayerRootAt (a
// position).
bool TakesParts(const SScriptSignature& row) {
  if (row.argumentCount == 0 || row.arguments[0] != kInt)
    return false;
  static const std::set<int32_t> kOtherFirstInt = {3, 9};
  return kOtherFirstInt.count(row.index) == 0;
}

// GetPartsDrawBounds writes four zeros for a parts that does not exist.
constexpr int32_t kWritesZerosForNoParts = 807;

// The variables and arrays one call was handed, to see what it changed.
struct SHanded {
  std::vector<std::pair<EScriptKind, SSlot>> variables;
  std::vector<int32_t> strings;
  std::vector<std::pair<EScriptKind, int32_t>> arrays;
};

constexpr int32_t kSentinel = 0x5a5a5a5a;

std::vector<qeb43vm::CHLLArg> ArgumentsFor(CHLLHarness& h, const SScriptSignature& row, const SProfile& p,
                                           SHanded& handed) {
  hllharness::CArgBuilder args = h.Args();
  int ints = 0;
  for (size_t k = 0; k < row.argumentCount; ++k)
    ints += row.arguments[k] == kInt;
  int intsSeen = 0;
  for (size_t k = 0; k < row.argumentCount; ++k) {
    const EScriptKind kind = row.arguments[k];
    switch (kind) {
      case kInt: {
        ++intsSeen;
        const bool last = intsSeen == ints && ints > 1;
        args.Int(intsSeen == 1 ? (p.parts == 0x7fff0000 ? p.parts + row.index : p.parts) : last ? p.state : p.ints);
        break;
      }
      case kBool:
        args.Bool(p.flag);
        break;
      case kFloat:
        args.Float(p.real);
        break;
      case kString:
        args.String(p.text);
        break;
      case kRefInt:
      case kRefBool:
      case kRefFloat: {
        const int32_t code = kind == kRefInt    ? qeb43vm::kTypeRefInt
                             : kind == kRefBool ? qeb43vm::kTypeRefBool
                                                : qeb43vm::kTypeRefFloat;
        const SSlot slot = p.variables ? h.NewIntVariable(kSentinel) : NoVariable();
        if (p.variables)
          handed.variables.emplace_back(kind, slot);
        args.Ref(code, slot);
        break;
      }
      case kRefString: {
        const int32_t page = p.variables ? h.NewString("unchanged") : -1;
        if (p.variables)
          handed.strings.push_back(page);
        args.Page(RefStringType(), page);
        break;
      }
      case kIntArray:
      case kFloatArray:
      case kStringArray: {
        int32_t page = -1;
        const size_t n = size_t(p.arrayLength < 0 ? 0 : p.arrayLength);
        if (p.arrayLength >= 0) {
          page = kind == kIntArray     ? h.NewIntArray(std::vector<int32_t>(n, kSentinel))
                 : kind == kFloatArray ? NewFloatArray(h, std::vector<float>(n, 0.5f))
                                       : h.NewStringArray(std::vector<std::string>(n, "unchanged"));
          handed.arrays.emplace_back(kind, page);
        }
        const int32_t element = kind == kIntArray     ? qeb43vm::kTypeInt
                                : kind == kFloatArray ? qeb43vm::kTypeFloat
                                                      : qeb43vm::kTypeString;
        args.Page(RefArrayOf(element), page);
        break;
      }
      case kVoid:
        break;
    }
  }
  return args.Build();
}

TEST(PartsEngineSweep, EveryFunctionTakesEveryProfile) {
  for (const SProfile& profile : kProfiles) {
    CFreshEngine engine;
    ASSERT_TRUE(engine.Created()) << profile.name;
    CHLLHarness h;
    for (const SScriptSignature& row : PartsEngineSignatures()) {
      SHanded handed;
      std::vector<qeb43vm::CHLLArg> args = ArgumentsFor(h, row, profile, handed);
      const qeb43vm::CHLLValue result = h.Call(&PartsEngineDispatcher, row.index, args);
      const std::string where = std::string(row.name) + " with " + profile.name;
      ASSERT_EQ(result.GetType(), ResultTypeCode(row.result)) << where;
      if (row.result == kString)
        EXPECT_GE(result.GetPage(), 0) << where;
      // Parts 0 and -1 name no parts: a row taking a parts answers what it
      // answers for none.
      const bool noParts = (profile.parts == 0 || profile.parts == -1) && TakesParts(row);
      if (!noParts)
        continue;
      if (noParts) {
        if (row.result == kInt)
          EXPECT_EQ(result.GetValue(), NoPartsInt(row.index)) << where;
        else if (row.result == kBool)
          EXPECT_EQ(result.GetValue() != 0, NoPartsBool(row.index)) << where;
        else if (row.result == kFloat)
          EXPECT_EQ(result.GetFloatValue(), NoPartsFloat(row.index)) << where;
        else if (row.result == kString)
          EXPECT_EQ(h.ResultText(result), "") << where;
      }
      for (const auto& [kind, slot] : handed.variables)
        EXPECT_EQ(h.ReadSlot(slot), row.index == kWritesZerosForNoParts ? 0 : kSentinel) << where;
      for (int32_t page : handed.strings)
        EXPECT_EQ(h.PageText(page), "unchanged") << where;
      for (const auto& [kind, page] : handed.arrays) {
        const size_t n = size_t(profile.arrayLength);
        if (kind == kIntArray)
          EXPECT_EQ(IntElements(h, page), std::vector<int32_t>(n, kSentinel)) << where;
        else if (kind == kFloatArray)
          EXPECT_EQ(FloatElements(h, page), std::vector<float>(n, 0.5f)) << where;
        else
          EXPECT_EQ(h.ArrayTexts(page), std::vector<std::string>(n, "unchanged")) << where;
      }
    }
    EXPECT_TRUE(h.Host().errors.empty()) << profile.name << ": " << h.Host().errors.front();
  }
}

}  // namespace
}  // namespace partsengine
