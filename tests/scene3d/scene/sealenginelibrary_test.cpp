// The "SealEngine" library's frame: its listing against the declaration test
// programs are assembled with (written out apart from it), row by row; the
// counts of its result kinds; the dispatcher's answer outside the table;
// what rows whose family is not written answer; the scene and instance
// lookups; the argument views; and the readiness of an instance's parts.
#include "scene3d/scene/sealenginelibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "scene3d/scene/sealenginerows.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/scene3d/scene/sealenginecall.h"
#include "tests/scene3d/scene/sealenginefailures.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/instancedata.h"
#include "tests/support/litpwriter.h"
#include "tests/support/notices.h"
#include "tests/support/sealdefinitionwriter.h"

namespace sealengine {
namespace {

using namespace sealenginetest;

// The sizes are checked first so that declared[i] stays in range. Then each row must carry index i
// and match declared function i in name, result kind text and argument kind texts.
TEST(SealEngineLibrary, TheListingMatchesTheProgramsDeclarationRowByRow) {
  const std::vector<builtinlibsource::SDeclaredFunction> declared =
      builtinlibsource::DeclaredFunctions(builtinlibsource::SealEngineLibrary());
  const std::span<const SSealSignature> listed = SealEngineSignatures();
  ASSERT_EQ(declared.size(), size_t(kSealEngineFunctionCount));
  ASSERT_EQ(listed.size(), size_t(kSealEngineFunctionCount));
  for (size_t i = 0; i < listed.size(); ++i) {
    const SSealSignature& row = listed[i];
    const builtinlibsource::SDeclaredFunction& function = declared[i];
    EXPECT_EQ(row.index, int32_t(i));
    EXPECT_EQ(row.name, function.name) << "function " << i;
    EXPECT_EQ(SealResultKindText(row.result), function.result) << row.name;
    std::vector<std::string> arguments;
    for (size_t k = 0; k < row.argumentCount; ++k)
      arguments.push_back(SealArgumentKindText(row.arguments[k]));
    EXPECT_EQ(arguments, function.arguments) << row.name;
  }
}

// Every table row must have a handler and the name of its signature row, and no name may appear
// twice. The six result-kind counts checked below add up to 248.
TEST(SealEngineLibrary, HasOneRowPerFunctionUnderUniqueNamesWithTheKnownResultCounts) {
  const qeb43vm::SHLLTable& table = SealEngineLibrary();
  EXPECT_STREQ(table.name, "SealEngine");
  EXPECT_EQ(table.dispatcher, &SealEngineDispatcher);
  ASSERT_EQ(table.rows.size(), size_t(kSealEngineFunctionCount));
  std::set<std::string> names;
  std::map<ESealKind, int> results;
  std::vector<int32_t> voids;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    EXPECT_STREQ(table.rows[i].name, SealEngineSignatures()[i].name);
    EXPECT_NE(table.rows[i].handler, nullptr);
    // insert returns false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(table.rows[i].name).second) << table.rows[i].name << " twice";
    const ESealKind result = SealEngineSignatures()[i].result;
    ++results[result];
    if (result == ESealKind::Void)
      voids.push_back(int32_t(i));
  }
  EXPECT_EQ(results[ESealKind::Bool], 182);
  EXPECT_EQ(results[ESealKind::Int], 36);
  EXPECT_EQ(results[ESealKind::Float], 23);
  EXPECT_EQ(results[ESealKind::String], 3);
  EXPECT_EQ(results[ESealKind::StringArray], 1);
  // Exactly rows 5, 6 and 174 return nothing, and row 4 is the only row that returns a string
  // array.
  EXPECT_EQ(voids, (std::vector<int32_t>{5, 6, 174}));
  EXPECT_EQ(SealEngineSignatures()[4].result, ESealKind::StringArray);
}

TEST(SealEngineLibrary, ANumberOutsideTheTableAnswersNone) {
  CHLLHarness h;
  const SSlot variable = h.NewIntVariable(77);
  // Each index outside the table, whether below 0, equal to the count or at either int limit,
  // gives the none type. The int reference passed along keeps 77, so nothing was written.
  for (int index : {-1, kSealEngineFunctionCount, INT_MIN, INT_MAX}) {
    std::vector<qeb43vm::CHLLArg> args = h.Args().Int(0).Int(0).RefInt(variable).Build();
    EXPECT_EQ(h.Call(&SealEngineDispatcher, index, args).GetType(), qeb43vm::kTypeNone) << index;
  }
  EXPECT_EQ(h.ReadSlot(variable), 77);
}

// The dispatcher writes into the record it is handed: a value already there
// goes first, its page dropped and a bound reference written back; a new
// (none) record is simply filled.
TEST(SealEngineLibrary, AValueAlreadyInTheResultRecordGoesFirst) {
  CHLLHarness h;
  const int32_t before = h.Pages().CountPages();
  std::vector<qeb43vm::CHLLArg> args = h.Args().Int(0).Int(0).Build();
  // Row 25 is a scale getter, so with no scenes it answers 1.0. That answer differs from the 4.5
  // placed in the record, which makes both the write-back and the new value visible.
  constexpr int kGetScaleX = 25;  // 1.0 without application

  float host = 0.0f;
  // The result starts as a float reference bound to host. 4.5 is stored in its page slot as the
  // float's bit pattern, copied into an int32 word with memcpy.
  qeb43vm::CHLLValue result = qeb43vm::CHLLValue::ConstructRefFloatBound(&host);
  ASSERT_EQ(result.GetType(), qeb43vm::kTypeRefFloat);
  const float written = 4.5f;
  int32_t word = 0;
  std::memcpy(&word, &written, sizeof word);
  h.Pages().SetPageSlot(result.GetPage(), 0, word);
  // The dispatcher returns the pointer it was handed. Releasing the old value writes 4.5 back into
  // host before the result becomes a plain float 1.0.
  ASSERT_EQ(SealEngineDispatcher(&result, kGetScaleX, &args), &result);
  EXPECT_EQ(host, 4.5f) << "the bound reference wrote back";
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeFloat);
  EXPECT_EQ(result.GetFloatValue(), 1.0f);

  // A string value is replaced the same way. Afterwards the page count is back to what it was at
  // the start, so both the string's page and the bound slot were released.
  result = qeb43vm::CHLLValue::ConstructString("old");
  ASSERT_EQ(SealEngineDispatcher(&result, kGetScaleX, &args), &result);
  EXPECT_EQ(result.GetFloatValue(), 1.0f);
  EXPECT_EQ(h.Pages().CountPages(), before) << "the string and the bound slot were dropped";

  // A default-built value has type none and is simply filled, with nothing to release first.
  qeb43vm::CHLLValue fresh;
  ASSERT_EQ(SealEngineDispatcher(&fresh, kGetScaleX, &args), &fresh);
  EXPECT_EQ(fresh.GetType(), qeb43vm::kTypeFloat);
  EXPECT_EQ(fresh.GetFloatValue(), 1.0f);
}

// The failure values, written out here from the functions' own
// descriptions: -1 for the rows whose "none" is -1, 1.0 for the scale
// getters, false, "" and an empty array.  Without application every row
// fails but the easing curve, which needs no scene: its own tests say what
// it answers.
TEST(SealEngineLibrary, RowsWithoutAScaleAnswerTheirFailureValues) {
  // This set repeats SealFailureInt's cases from the functions' descriptions, independently of
  // that table.
  const std::set<int32_t> minusOne = {7, 73, 79, 96, 100, 113, 114, 186, 197, 198, 208};
  // The test assumes no scenes are installed, so every lookup fails.
  ASSERT_EQ(GetSealEngineScenes(), nullptr);
  CHLLHarness h;
  for (const SSealSignature& row : SealEngineSignatures()) {
    // Row 244, the easing curve, is skipped because it answers its input t instead of a fixed
    // failure value.
    if (row.index == kSealEvaluateCurveFunction)
      continue;
    // Arguments are built from each row's kinds. Floats get 0.375 and strings get "chara\\hero",
    // while every other kind, references included, gets int 0.
    hllharness::CArgBuilder builder = h.Args();
    for (size_t k = 0; k < row.argumentCount; ++k) {
      switch (row.arguments[k]) {
        case ESealKind::Float:
          builder.Float(0.375f);
          break;
        case ESealKind::String:
          builder.String("chara\\hero");
          break;
        default:
          builder.Int(0);
          break;
      }
    }
    std::vector<qeb43vm::CHLLArg> args = builder.Build();
    const qeb43vm::CHLLValue result = h.Call(&SealEngineDispatcher, row.index, args);
    // The result type must match the row's kind before its value is compared, so a wrong type
    // stops the test at that row.
    ASSERT_EQ(result.GetType(), SealResultTypeCode(row.result)) << row.name;
    switch (row.result) {
      case ESealKind::Int:
        EXPECT_EQ(result.GetValue(), minusOne.count(row.index) ? -1 : 0) << row.name;
        break;
      case ESealKind::Bool:
        EXPECT_EQ(result.GetValue(), 0) << row.name;
        break;
      case ESealKind::Float: {
        const float expected = row.index >= 25 && row.index <= 27 ? 1.0f : 0.0f;
        EXPECT_EQ(result.GetFloatValue(), expected) << row.name;
        break;
      }
      case ESealKind::String:
        EXPECT_EQ(h.ResultText(result), "") << row.name;
        break;
      case ESealKind::StringArray:
        EXPECT_TRUE(h.ArrayTexts(result.GetPage()).empty()) << row.name;
        // An empty string-array result still owns a page of 0 or more, so a script always gets an
        // array back.
        EXPECT_GE(result.GetPage(), 0) << row.name;
        break;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Lookups.

TEST(SealEngineLookups, WithoutApplicationNothingIsFound) {
  // With nothing installed there are no scenes and no resource manager. Every lookup returns null,
  // whatever the scene number.
  ASSERT_EQ(GetSealEngineScenes(), nullptr);
  EXPECT_EQ(GetSealSceneCount(), 0);
  EXPECT_EQ(GetSealResourceManager(), nullptr);
  for (int32_t s : {-1, 0, 1, INT_MAX}) {
    EXPECT_EQ(FindSealScene(s), nullptr) << s;
    EXPECT_EQ(FindSealInstance(s, 0), nullptr) << s;
  }
}

TEST(SealEngineLookups, ScenesAndInstancesAreFoundOnlyInsideTheirTablesAndInFilledSlots) {
  // The list has no queue. Freeing 1 after three creates leaves a hole between two live instances.
  CInstanceList instances(nullptr);
  ASSERT_EQ(instances.CreateInstance(nullptr), 0);
  ASSERT_EQ(instances.CreateInstance(nullptr), 1);
  ASSERT_EQ(instances.CreateInstance(nullptr), 2);
  ASSERT_TRUE(instances.FreeInstance(1));

  // Slot 0: a scene with instances 0 and 2; slot 1 empty; slot 2: a scene
  // without instance list.
  CFakeSealScenes app;
  // Each slot pairs a flag saying whether a scene exists with that scene's instance list.
  app.slots = {{true, &instances}, {false, nullptr}, {true, nullptr}};
  // The scope installs app for this test only. The next test's check that nothing is installed
  // depends on the scope restoring the state when it ends.
  CSealEngineScenesScope installed(&app);
  EXPECT_EQ(GetSealSceneCount(), 3);

  struct SSceneCase {
    int32_t s;
    bool found;
  };
  for (const SSceneCase& c : {SSceneCase{-1, false}, SSceneCase{0, true}, SSceneCase{1, false},
                              SSceneCase{2, true}, SSceneCase{3, false}, SSceneCase{INT_MAX, false},
                              SSceneCase{INT_MIN, false}}) {
    // A scene that is found must be the fake's own token for that slot.
    CScene* scene = FindSealScene(c.s);
    EXPECT_EQ(scene != nullptr, c.found) << c.s;
    if (scene)
      EXPECT_EQ(scene, app.SceneToken(c.s));
  }

  struct SInstanceCase {
    int32_t s;
    int32_t i;
    CInstance* expected;
  };
  // An instance is found only when the scene number and the instance number both fall inside their
  // tables and the instance slot is filled. A scene with a null list also yields nothing.
  const SInstanceCase cases[] = {
      {0, 0, instances.GetInstancePointer(0)},
      {0, 2, instances.GetInstancePointer(2)},
      {0, 1, nullptr},  // deleted
      {0, 3, nullptr},  // the table's size
      {0, -1, nullptr},
      {0, INT_MAX, nullptr},
      {1, 0, nullptr},  // empty scene slot
      {2, 0, nullptr},  // scene without instance list
      {3, 0, nullptr},
      {-1, 0, nullptr},
  };
  for (const SInstanceCase& c : cases)
    EXPECT_EQ(FindSealInstance(c.s, c.i), c.expected) << c.s << ", " << c.i;
  EXPECT_NE(FindSealInstance(0, 2), nullptr);
  // The fake counts reads past the end of its slots. None occurred, not even for INT_MAX or -1, so
  // every range check runs before the slot is read.
  EXPECT_EQ(app.readsOutside, 0);

  // A number handed out again after a delete names the new instance.
  ASSERT_EQ(instances.CreateInstance(nullptr), 1);
  EXPECT_EQ(FindSealInstance(0, 1), instances.GetInstancePointer(1));
}

// Scopes nest. The inner one installs a fake with no slots, leaving it restores the outer fake's 2
// slots, and leaving the outer restores null.
TEST(SealEngineLookups, TheScopePutsThePreviousAnswersBack) {
  CFakeSealScenes outer;
  outer.slots.resize(2);
  CFakeSealScenes inner;
  {
    CSealEngineScenesScope first(&outer);
    {
      CSealEngineScenesScope second(&inner);
      EXPECT_EQ(GetSealSceneCount(), 0);
    }
    EXPECT_EQ(GetSealSceneCount(), 2);
  }
  EXPECT_EQ(GetSealEngineScenes(), nullptr);
}

// ---------------------------------------------------------------------------
// Argument views: what a script passes is outside input.

TEST(SealEngineArguments, ReferencesNamingNoVariableReadZeroAndSkipTheirWriteAlone) {
  CHLLHarness h;
  const SSlot x = h.NewFloatVariable(1.0f);
  const SSlot z = h.NewFloatVariable(3.0f);
  const int32_t text = h.NewString("old");
  // The arguments are references to x, to no variable and to z. Then come a string reference to
  // page -1 and one to text, and bool and int references that name no variable.
  std::vector<qeb43vm::CHLLArg> args = h.Args()
                                           .Ref(qeb43vm::kTypeRefFloat, x)
                                           .Ref(qeb43vm::kTypeRefFloat, NoVariable())
                                           .Ref(qeb43vm::kTypeRefFloat, z)
                                           .Page(RefStringType(), -1)
                                           .Page(RefStringType(), text)
                                           .Ref(qeb43vm::kTypeRefBool, NoVariable())
                                           .Ref(qeb43vm::kTypeRefInt, NoVariable())
                                           .Build();
  // A view of three floats treats a missing part by itself. y reads 0, and Write sets x and z but
  // skips y.
  const SSealFloatRefs3 triple{CSealRefFloat(args[0]), CSealRefFloat(args[1]), CSealRefFloat(args[2])};
  EXPECT_FALSE(triple.y.Exists());
  EXPECT_EQ(triple.Read().y, 0.0f);
  triple.Write(4.0f, 5.0f, 6.0f);
  EXPECT_EQ(SlotFloat(h, x), 4.0f);
  EXPECT_EQ(SlotFloat(h, z), 6.0f);

  // A string reference on page -1 ignores Set and reads back as "".
  const CSealRefString missing(args[3]);
  EXPECT_FALSE(missing.Exists());
  missing.Set("lost");
  EXPECT_EQ(missing.Get(), "");
  CSealRefString(args[4]).Set("new");
  EXPECT_EQ(h.PageText(text), "new");

  // The bool and int references that name no variable ignore Set and read false and 0. No host
  // error is raised for any of these accesses.
  const CSealRefBool flag(args[5]);
  const CSealRefInt number(args[6]);
  flag.Set(true);
  number.Set(9);
  EXPECT_FALSE(flag.Get());
  EXPECT_EQ(number.Get(), 0);
  EXPECT_TRUE(h.Host().errors.empty());
}

TEST(SealEngineArguments, ArraysAreReadWithinTheirLengthAndOnlyAsTheirElementKind) {
  CHLLHarness h;
  const int32_t floats = NewFloatArray(h, {0.5f, 1.5f});
  const int32_t ints = h.NewIntArray({7, 8, 9});
  const int32_t texts = h.NewStringArray({"a"});
  std::vector<qeb43vm::CHLLArg> args = h.Args()
                                           .Page(RefArrayOf(qeb43vm::kTypeFloat), floats)
                                           .Page(RefArrayOf(qeb43vm::kTypeInt), ints)
                                           .Page(RefArrayOf(qeb43vm::kTypeString), texts)
                                           .Page(RefArrayOf(qeb43vm::kTypeFloat), -1)
                                           .Build();
  // Reads stay within the array: index 2 and index -1 give 0.0. Values(1) returns only the first
  // element, and SetAt past the end answers false.
  const CSealFloatArray a(args[0]);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_TRUE(a.HasAtLeast(2));
  EXPECT_FALSE(a.HasAtLeast(3));
  EXPECT_EQ(a.At(1), 1.5f);
  EXPECT_EQ(a.At(2), 0.0f);
  EXPECT_EQ(a.At(-1), 0.0f);
  EXPECT_EQ(a.Values(1), std::vector<float>{0.5f});
  EXPECT_FALSE(a.SetAt(2, 4.0f));
  EXPECT_TRUE(a.SetAt(0, 4.0f));
  EXPECT_EQ(FloatElements(h, floats), (std::vector<float>{4.0f, 1.5f}));

  // The int array read as floats, or the text array as ints: missing.
  const CSealFloatArray wrong(args[1]);
  const CSealIntArray wrongToo(args[2]);
  EXPECT_FALSE(wrong.Exists());
  EXPECT_EQ(wrong.Count(), 0);
  EXPECT_TRUE(wrong.Values().empty());
  EXPECT_FALSE(wrong.Assign({1.0f}));
  EXPECT_FALSE(wrongToo.SetAt(0, 1));
  EXPECT_FALSE(wrongToo.Resize(4));
  EXPECT_EQ(IntElements(h, ints), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(h.ArrayTexts(texts), std::vector<std::string>{"a"});

  // Assign replaces both the contents and the length. Resize refuses a negative size but accepts
  // 0.
  const CSealIntArray numbers(args[1]);
  EXPECT_TRUE(numbers.Assign({1, 2}));
  EXPECT_EQ(IntElements(h, ints), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(numbers.Resize(-1));
  EXPECT_TRUE(numbers.Resize(0));
  EXPECT_EQ(numbers.Count(), 0);

  const CSealStringArray names(args[2]);
  EXPECT_TRUE(names.Assign({"x", "y"}));
  EXPECT_EQ(h.ArrayTexts(texts), (std::vector<std::string>{"x", "y"}));

  // A float array on page -1 does not exist, so even HasAtLeast(0) answers false.
  const CSealFloatArray none(args[3]);
  EXPECT_FALSE(none.Exists());
  EXPECT_FALSE(none.HasAtLeast(0));
  EXPECT_TRUE(h.Host().errors.empty());
}

// ---------------------------------------------------------------------------
// Readiness: a part queued on a worker that has not run is not there yet;
// once its task ran, it is.

class SealEngineReadiness : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    {
      testsupport::CNoticeCapture discard;
      CErrorDeferral flush;  // drop messages of earlier tests
    }
    // Model, motion, light record and particle definition are written as loose files for the loads
    // in the test.
    PutLoose("chara/hero/hero.pol", instancedata::ModelPol(40.0f, 2, true));
    PutLoose("chara/hero/walk.mot", instancedata::MotionMot(2, 101));
    const litpwriter::Bytes litp = litpwriter::Write(litpwriter::SLitpRecord{});
    PutLoose("light/sun", std::string(litp.begin(), litp.end()));
    PutLoose("fx/fire/fire.txtex", sealdefinitionwriter::CDefinitionText()
                                       .Line("エミッタリスト * \"1\"")
                                       .Line("** 個数 = 1")
                                       .Line("** 寿命 = [40, 0]")
                                       .Build());
    MakeImageManager(true);
    m_textures = std::make_unique<CGameTextureCache>(*m_manager);
  }

  // The list was built with the queue's pointer, so it is reset before the queue, and the textures
  // before the maps are cleared.
  void TearDown() override {
    m_list.reset();
    m_queue.reset();
    m_textures.reset();
    m_maps.Clear();
    CTextureFolder::TearDown();
  }

  // Make creates each instance with the shared m_maps and then sets its kind.
  CInstance& Make(int32_t kind) {
    CInstance& instance = *m_list->GetInstance(m_list->CreateInstance(&m_maps));
    instance.SetKind(kind);
    return instance;
  }

  CDetectMapManager m_maps;
  // m_queue is declared before m_list, and members are built in declaration order, so
  // m_queue.get() already returns a built queue when m_list is created.
  std::unique_ptr<thread::CWorkerQueue> m_queue = std::make_unique<thread::CWorkerQueue>();
  std::unique_ptr<CGameTextureCache> m_textures;
  std::unique_ptr<CInstanceList> m_list = std::make_unique<CInstanceList>(m_queue.get());
};

TEST_F(SealEngineReadiness, EachPartIsReadOnlyAfterItsTaskHandedItOver) {
  CInstance& hero = Make(CInstance::kMotionModel);
  CInstance& sun = Make(CInstance::kLight);
  CInstance& fire = Make(CInstance::kParticleEffect);
  EXPECT_EQ(ReadyModel(hero), nullptr);
  EXPECT_EQ(ReadySkeleton(hero), nullptr);
  EXPECT_EQ(ReadyMotion(hero), nullptr);

  // The queue has not been started, so each Load only queues its task. The parts stay null while
  // IsPartLoading is true.
  ASSERT_TRUE(hero.Load("chara\\hero", *m_textures, *m_manager));
  ASSERT_TRUE(sun.Load("light\\sun", *m_textures, *m_manager));
  ASSERT_TRUE(fire.Load("fx\\fire", *m_textures, *m_manager));
  ASSERT_TRUE(hero.IsPartLoading(CInstance::kModelPart));
  EXPECT_EQ(ReadyModel(hero), nullptr);
  EXPECT_EQ(ReadySkeleton(hero), nullptr);
  EXPECT_EQ(ReadyLight(sun), nullptr);
  EXPECT_EQ(ReadyParticleEffect(fire), nullptr);

  // Once the worker runs and the queue is idle, each part has been handed to its instance and can
  // be read.
  ASSERT_TRUE(m_queue->Start());
  m_queue->WaitIdle();
  ASSERT_NE(ReadyModel(hero), nullptr);
  ASSERT_NE(ReadySkeleton(hero), nullptr);
  EXPECT_EQ(ReadySkeleton(hero)->GetBones().size(), 2u);
  EXPECT_NE(ReadyLight(sun), nullptr);
  EXPECT_NE(ReadyParticleEffect(fire), nullptr);

  // A motion and a next motion, the same way.
  m_queue->Stop();
  ASSERT_TRUE(hero.LoadMotion("walk", *m_manager));
  ASSERT_TRUE(hero.LoadNextMotion("walk", *m_manager));
  EXPECT_EQ(ReadyMotion(hero), nullptr);
  EXPECT_EQ(ReadyNextMotion(hero), nullptr);
  ASSERT_TRUE(m_queue->Start());
  m_queue->WaitIdle();
  EXPECT_NE(ReadyMotion(hero), nullptr);
  EXPECT_NE(ReadyNextMotion(hero), nullptr);
  // The other kinds have none of the model's parts.
  EXPECT_EQ(ReadyModel(sun), nullptr);
  EXPECT_EQ(ReadySkeleton(fire), nullptr);
}

}  // namespace
}  // namespace sealengine
