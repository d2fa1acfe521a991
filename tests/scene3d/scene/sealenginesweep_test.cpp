// Every "SealEngine" function called with argument profiles a script can
// pass (zeros; scene and instance numbers -1, 0 and INT_MAX; references that
// name no variable; missing, empty, short and wrongly typed arrays; NaN and
// the infinities), once without application and once with one whose scene 0
// holds instance 0: no call crashes or reaches outside a page (the
// sanitizers and the page heap's reports watch), every result is of the
// listed kind.  Without application every row but the easing curve (which
// needs no scene) answers its failure value and writes no variable or array
// it is handed; with the scene, the rows whose family is not written do.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/scene3d/scene/sealenginecall.h"
#include "tests/scene3d/scene/sealenginefailures.h"

namespace sealengine {
namespace {

using namespace sealenginetest;

// How arrays are passed in a profile.
enum class ESealArrays { kMissing, kEmpty, kShort, kWrongType };

struct SSealProfile {
  const char* name;
  int32_t scene;
  int32_t instance;
  int32_t ints;
  float real;
  bool flag;
  std::string text;
  bool variables;  // references name variables, or none
  ESealArrays arrays;
};

constexpr float kSealInfinity = std::numeric_limits<float>::infinity();

const SSealProfile kSealProfiles[] = {
    {"zeros", 0, 0, 0, 0.0f, false, "", true, ESealArrays::kEmpty},
    {"S and I -1, no variables", -1, -1, -1, 1.0f, true, "chara\\hero", false, ESealArrays::kMissing},
    {"S and I INT_MAX", INT_MAX, INT_MAX, INT_MAX, 0.5f, true, "\x82\xa0", true, ESealArrays::kShort},
    {"S 0, I INT_MAX, NaN", 0, INT_MAX, 1, std::numeric_limits<float>::quiet_NaN(), true, "%s%n", true,
     ESealArrays::kWrongType},
    {"S INT_MIN, +inf", INT_MIN, 0, INT_MIN, kSealInfinity, false, std::string(300, 'x'), true,
     ESealArrays::kShort},
    {"S 0, I -1, -inf", 0, -1, 2, -kSealInfinity, true, "a\nb", false, ESealArrays::kEmpty},
};

// The variables and arrays one call was handed, to see what it changed.
struct SSealHanded {
  std::vector<SSlot> variables;
  std::vector<int32_t> strings;
  std::vector<std::pair<int32_t, int32_t>> arrays;  // element code, page
};

constexpr int32_t kSealSentinel = 0x5a5a5a5a;

int32_t SealElementCodeOf(ESealKind kind) {
  return kind == ESealKind::IntArray     ? qeb43vm::kTypeInt
         : kind == ESealKind::FloatArray ? qeb43vm::kTypeFloat
                                         : qeb43vm::kTypeString;
}

// An array for a profile: none, no elements, one element (every function
// that takes arrays needs more, or as many as a partner array has), or one
// element of another kind than declared.
int32_t SealSweepArrayFor(CHLLHarness& h, ESealKind kind, ESealArrays arrays, int32_t& elementCode) {
  elementCode = SealElementCodeOf(kind);
  if (arrays == ESealArrays::kMissing)
    return -1;
  if (arrays == ESealArrays::kWrongType)
    elementCode = elementCode == qeb43vm::kTypeString ? qeb43vm::kTypeInt : qeb43vm::kTypeString;
  const size_t n = arrays == ESealArrays::kEmpty ? 0 : 1;
  switch (elementCode) {
    case qeb43vm::kTypeInt:
      return h.NewIntArray(std::vector<int32_t>(n, kSealSentinel));
    case qeb43vm::kTypeFloat:
      return NewFloatArray(h, std::vector<float>(n, 0.5f));
    default:
      return h.NewStringArray(std::vector<std::string>(n, "unchanged"));
  }
}

std::vector<qeb43vm::CHLLArg> SealArgumentsFor(CHLLHarness& h, const SSealSignature& row, const SSealProfile& p,
                                               SSealHanded& handed) {
  hllharness::CArgBuilder args = h.Args();
  for (size_t k = 0; k < row.argumentCount; ++k) {
    const ESealKind kind = row.arguments[k];
    switch (kind) {
      case ESealKind::Scene:
        args.Int(p.scene);
        break;
      case ESealKind::Instance:
        args.Int(p.instance);
        break;
      case ESealKind::Int:
        args.Int(p.ints);
        break;
      case ESealKind::Bool:
        args.Bool(p.flag);
        break;
      case ESealKind::Float:
        args.Float(p.real);
        break;
      case ESealKind::String:
        args.String(p.text);
        break;
      case ESealKind::RefInt:
      case ESealKind::RefBool:
      case ESealKind::RefFloat: {
        const int32_t code = kind == ESealKind::RefInt    ? qeb43vm::kTypeRefInt
                             : kind == ESealKind::RefBool ? qeb43vm::kTypeRefBool
                                                          : qeb43vm::kTypeRefFloat;
        const SSlot slot = p.variables ? h.NewIntVariable(kSealSentinel) : NoVariable();
        if (p.variables)
          handed.variables.push_back(slot);
        args.Ref(code, slot);
        break;
      }
      case ESealKind::RefString: {
        const int32_t page = p.variables ? h.NewString("unchanged") : -1;
        if (p.variables)
          handed.strings.push_back(page);
        args.Page(RefStringType(), page);
        break;
      }
      case ESealKind::IntArray:
      case ESealKind::FloatArray:
      case ESealKind::StringArray: {
        int32_t elementCode = 0;
        const int32_t page = SealSweepArrayFor(h, kind, p.arrays, elementCode);
        if (page >= 0)
          handed.arrays.emplace_back(elementCode, page);
        // Declared as the listed kind; a wrongly typed page is passed under it.
        args.Page(RefArrayOf(SealElementCodeOf(kind)), page);
        break;
      }
      case ESealKind::Void:
        break;
    }
  }
  return args.Build();
}

void ExpectSealFailureValue(CHLLHarness& h, const SSealSignature& row, const qeb43vm::CHLLValue& result,
                        const SSealProfile& p, const std::string& where) {
  switch (row.result) {
    case ESealKind::Int:
      EXPECT_EQ(result.GetValue(), SealFailureInt(row.index)) << where;
      break;
    case ESealKind::Bool:
      EXPECT_EQ(result.GetValue(), 0) << where;
      break;
    case ESealKind::Float: {
      const float value = result.GetFloatValue();
      if (row.index == kSealEvaluateCurveFunction) {
        if (std::isnan(p.real))
          EXPECT_TRUE(std::isnan(value)) << where;
        else
          EXPECT_EQ(value, p.real) << where;
      } else {
        EXPECT_EQ(value, SealFailureFloat(row.index)) << where;
      }
      break;
    }
    case ESealKind::String:
      EXPECT_EQ(h.ResultText(result), "") << where;
      break;
    case ESealKind::StringArray:
      EXPECT_TRUE(h.ArrayTexts(result.GetPage()).empty()) << where;
      break;
    default:
      break;
  }
}

// `everyRow`: every row answers its failure value (no application); without
// it only the answer's type is checked.
void SweepAllSealRows(CHLLHarness& h, const SSealProfile& profile, const std::string& setting, bool everyRow) {
  for (const SSealSignature& row : SealEngineSignatures()) {
    SSealHanded handed;
    std::vector<qeb43vm::CHLLArg> args = SealArgumentsFor(h, row, profile, handed);
    const qeb43vm::CHLLValue result = h.Call(&SealEngineDispatcher, row.index, args);
    const std::string where = std::string(row.name) + " with " + profile.name + ", " + setting;
    ASSERT_EQ(result.GetType(), SealResultTypeCode(row.result)) << where;
    if (row.result == ESealKind::String || row.result == ESealKind::StringArray)
      EXPECT_GE(result.GetPage(), 0) << where;
    // The easing curve needs no scene: it answers the curve, not a failure.
    if (!everyRow || row.index == kSealEvaluateCurveFunction)
      continue;
    ExpectSealFailureValue(h, row, result, profile, where);
    for (SSlot slot : handed.variables)
      EXPECT_EQ(h.ReadSlot(slot), kSealSentinel) << where;
    for (int32_t page : handed.strings)
      EXPECT_EQ(h.PageText(page), "unchanged") << where;
    for (const auto& [code, page] : handed.arrays) {
      const size_t n = profile.arrays == ESealArrays::kEmpty ? 0 : 1;
      if (code == qeb43vm::kTypeInt)
        EXPECT_EQ(IntElements(h, page), std::vector<int32_t>(n, kSealSentinel)) << where;
      else if (code == qeb43vm::kTypeFloat)
        EXPECT_EQ(FloatElements(h, page), std::vector<float>(n, 0.5f)) << where;
      else
        EXPECT_EQ(h.ArrayTexts(page), std::vector<std::string>(n, "unchanged")) << where;
    }
  }
}

TEST(SealEngineSweep, EveryFunctionTakesEveryProfileWithoutApplication) {
  ASSERT_EQ(GetSealEngineScenes(), nullptr);
  for (const SSealProfile& profile : kSealProfiles) {
    CHLLHarness h;
    SweepAllSealRows(h, profile, "no application", true);
    EXPECT_TRUE(h.Host().errors.empty()) << profile.name << ": " << h.Host().errors.front();
  }
}

// Scene 0 holds instance 0, so the profiles naming it find both: a row
// whose family is not written still answers its failure value and leaves
// the instance as it was.  The scene is a real one (without timer, caches
// or worker queue): written rows look into it.
TEST(SealEngineSweep, EveryFunctionTakesEveryProfileWithAScene) {
  CScene scene(nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(scene.GetInstances().CreateInstance(nullptr), 0);
  CFakeSealScenes app;
  app.slots = {{true, nullptr, &scene}, {false, nullptr}};
  CSealEngineScenesScope installed(&app);
  ASSERT_NE(FindSealInstance(0, 0), nullptr);
  for (const SSealProfile& profile : kSealProfiles) {
    CHLLHarness h;
    SweepAllSealRows(h, profile, "scene 0 with instance 0", false);
    EXPECT_TRUE(h.Host().errors.empty()) << profile.name << ": " << h.Host().errors.front();
  }
  const CInstance& instance = *FindSealInstance(0, 0);
  EXPECT_EQ(instance.GetKind(), CInstance::kEmpty);
  EXPECT_EQ(instance.GetName(), "");
  EXPECT_EQ(instance.GetPosition().x, 0.0f);
  EXPECT_EQ(app.readsOutside, 0);
}

}  // namespace
}  // namespace sealengine
