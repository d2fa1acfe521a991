// "SealEngine" scenes, data files and the life of an instance, called
// through the dispatcher on real scenes over a written data folder, with
// loads on the worker and at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/fileimage.h"
#include "scene3d/resources/lightparam.h"
#include "tests/scene3d/scene/sealenginescenes.h"

namespace sealenginetest {
namespace {

using sealengine::CInstance;

// SealEngineInstances takes every helper from SealEngineScenes and adds nothing. Start, Seal,
// SealInt, At, Make, Scene and Instance all come from that fixture, so each test here runs on its
// data folder.
class SealEngineInstances : public SealEngineScenes {};

// Start has not run yet, so no scene exists and each function gives the value that
// sealenginefailures.h lists for it. Function 0 answers 0 and the two file checks answer false.
// The motion list is empty, functions 5 and 6 give no value, and function 7 answers -1 as in
// SealFailureInt.
TEST_F(SealEngineInstances, BeforeTheFirstSceneNothingIsFoundAndNothingHappens) {
  EXPECT_EQ(SealInt(0, m_h.Args()), 0);
  EXPECT_FALSE(SealBool(2, m_h.Args().String("chara\\hero").Int(1)));
  EXPECT_FALSE(SealBool(3, m_h.Args().String("chara\\hero")));
  EXPECT_TRUE(m_h.ArrayTexts(Seal(4, m_h.Args().String("chara\\hero")).GetPage()).empty());
  EXPECT_EQ(Seal(5, m_h.Args()).GetType(), 0);
  EXPECT_EQ(Seal(6, m_h.Args().Int(4)).GetType(), 0);
  EXPECT_EQ(SealInt(7, m_h.Args().Int(0)), -1);
}

TEST_F(SealEngineInstances, ScenesAreTheFilledSlotsAndTheRateReachesEachOfThem) {
  // Start(false) makes loads run at once instead of being queued on the worker, which matters for
  // the loading tests below.
  Start(false);
  // Scene 1 is empty, yet the count is 3. Function 0 counts slots, not filled scenes, and the
  // cases below show slots 0 and 2 filled and slot 1 empty.
  EXPECT_EQ(SealInt(0, m_h.Args()), 3) << "the empty slot counts";
  struct SCase {
    int32_t s;
    bool exists;
  };
  // Each case checks two functions against each other. Function 1 and CreateInstance (7) agree: 7
  // hands out a number of 0 or more only in a filled slot. The cases -1, 1, 3 and INT_MAX fail
  // both.
  for (const SCase& c : {SCase{-1, false}, SCase{0, true}, SCase{1, false}, SCase{2, true}, SCase{3, false},
                         SCase{INT_MAX, false}}) {
    EXPECT_EQ(SealBool(1, m_h.Args().Int(c.s)), c.exists) << c.s;
    EXPECT_EQ(SealInt(7, m_h.Args().Int(c.s)) >= 0, c.exists) << c.s;
  }
  // Function 6 with 3 sets the rate on every filled scene, so both scene 0 and scene 2 read 3
  // afterwards.
  Seal(6, m_h.Args().Int(3));
  EXPECT_EQ(Scene(0).rate, 3);
  EXPECT_EQ(Scene(2).rate, 3);
}

TEST_F(SealEngineInstances, NumbersAreReusedAndADeletedNumberFailsInEveryFamilyUntilThen) {
  Start(false);
  // Numbers are handed out from 0 in order, so five creates in scene 0 give 0 to 4.
  for (int32_t i = 0; i < 5; ++i)
    ASSERT_EQ(SealInt(7, m_h.Args().Int(0)), i);
  // Function 8 on number 2 answers true. It keeps answering true on the now-empty slot, on 99 past
  // the list and on -1. Only At(1, 0), whose scene slot is empty, answers false.
  EXPECT_TRUE(SealBool(8, At(0, 2)));
  EXPECT_TRUE(SealBool(8, At(0, 2))) << "an empty slot";
  EXPECT_TRUE(SealBool(8, At(0, 99))) << "beyond the list";
  EXPECT_TRUE(SealBool(8, At(0, -1)));
  EXPECT_FALSE(SealBool(8, At(1, 0))) << "no scene";
  // Deleting does not shrink the table: five slots remain and instance 3 stays where it was.
  EXPECT_EQ(Scene(0).GetInstances().GetSlotCount(), 5);
  EXPECT_NE(Instance(0, 3), nullptr);

  // One function of each family on the deleted number.
  const SSlot x = m_h.NewFloatVariable(7.0f);
  // familiesAnswer calls one function from each family on number 2. With found false, each answers
  // its failure value, including 1.0 for scale getter 25, and function 22 must not write x.
  // Function 12 answers false in both states, because a new instance has nothing loading.
  const auto familiesAnswer = [&](bool found) {
    EXPECT_EQ(SealBool(16, At(0, 2).Int(2)), found);
    EXPECT_EQ(SealBool(12, At(0, 2)), false);
    EXPECT_EQ(SealBool(17, At(0, 2).Float(1).Float(2).Float(3)), found);
    EXPECT_EQ(SealBool(22, At(0, 2).Ref(qeb43vm::kTypeRefFloat, x)), found);
    EXPECT_EQ(SealFloat(25, At(0, 2)), 1.0f);
    EXPECT_EQ(SealBool(44, At(0, 2)), found);
    EXPECT_EQ(SealBool(53, At(0, 2).Int(2)), found);
    // Once number 2 holds a new instance, function 74 answers 30.0. With no instance it answers
    // the float failure value 0.0.
    EXPECT_EQ(SealFloat(74, At(0, 2)), found ? 30.0f : 0.0f);
  };
  familiesAnswer(false);
  // x still holds 7.0, so function 22 wrote nothing through its reference while number 2 was
  // empty.
  EXPECT_EQ(SlotFloat(m_h, x), 7.0f);
  // The freed number 2 is handed out before any new number. Once it is filled, the next create
  // goes on to 5.
  EXPECT_EQ(SealInt(7, m_h.Args().Int(0)), 2);
  familiesAnswer(true);
  // Once number 2 names a live instance, function 22 writes through its reference and replaces 7.0
  // with 0.0.
  EXPECT_EQ(SlotFloat(m_h, x), 0.0f);
  EXPECT_EQ(SealInt(7, m_h.Args().Int(0)), 5);
}

TEST_F(SealEngineInstances, DataFilesAreMappedByKindAndOtherKindsAskNothing) {
  Start(false);
  struct SCase {
    const char* name;
    int32_t kind;
    bool exists;
  };
  // The kind chooses which file is looked for under the name. A trailing backslash finds nothing,
  // and "CHARA\\HERO" matches, so the lookup ignores case. Kinds 0 and 9 answer false for the same
  // hero that kinds 1, 2, 10 and 11 find.
  const SCase cases[] = {
      {"chara\\hero", 1, true},     {"chara\\hero", 2, true},    {"chara\\hero", 10, true},
      {"chara\\hero", 11, true},    {"chara\\hero\\", 2, false}, {"chara\\packed", 2, true},
      {"light\\sun", 4, true},      {"light\\moon", 4, false},   {"fx\\fire", 8, true},
      {"fx\\fire", 3, false},       {"chara\\hero", 0, false},   {"chara\\hero", 9, false},
      {"CHARA\\HERO", 1, true},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(SealBool(2, m_h.Args().String(c.name).Int(c.kind)), c.exists) << c.name << " kind " << c.kind;

  // asked records the paths the file system was asked for. Kind 3 on "fx\\spark" asks exactly one
  // name, built from the last part of the path plus ".png.zlb". Kinds 5 and -1 ask for nothing at
  // all.
  m_recording->asked.clear();
  EXPECT_FALSE(SealBool(2, m_h.Args().String("fx\\spark").Int(3)));
  EXPECT_EQ(m_recording->asked, std::vector<std::string>{"fx\\spark\\spark.png.zlb"});
  m_recording->asked.clear();
  EXPECT_FALSE(SealBool(2, m_h.Args().String("chara\\hero").Int(5)));
  EXPECT_FALSE(SealBool(2, m_h.Args().String("fx\\spark").Int(-1)));
  EXPECT_TRUE(m_recording->asked.empty());

  // The same by an instance's kind.
  const int32_t billboard = Make(CInstance::kBillboard);
  const int32_t model = Make(CInstance::kMotionModel);
  EXPECT_FALSE(SealBool(14, At(0, billboard).String("chara\\hero")));
  EXPECT_TRUE(SealBool(14, At(0, model).String("chara\\hero")));
  EXPECT_FALSE(SealBool(14, At(0, model).String("fx\\fire")));
  EXPECT_FALSE(SealBool(14, At(0, 99).String("chara\\hero")));
}

TEST_F(SealEngineInstances, MotionFilesAreFoundLooseAndByTheArchivesMarker) {
  Start(false);
  // "chara\\hero" has loose motion files, and "chara\\packed" is found through the archive's
  // marker. "chara\\prop" and "chara\\none" have none.
  EXPECT_TRUE(SealBool(3, m_h.Args().String("chara\\hero")));
  EXPECT_TRUE(SealBool(3, m_h.Args().String("chara\\packed")));
  EXPECT_FALSE(SealBool(3, m_h.Args().String("chara\\prop")));
  EXPECT_FALSE(SealBool(3, m_h.Args().String("chara\\none")));
  std::vector<std::string> hero = m_h.ArrayTexts(Seal(4, m_h.Args().String("chara\\hero")).GetPage());
  // The order of the names from function 4 is not fixed, so they are sorted before comparing.
  std::sort(hero.begin(), hero.end());
  EXPECT_EQ(hero, (std::vector<std::string>{"run", "walk"}));
  EXPECT_EQ(m_h.ArrayTexts(Seal(4, m_h.Args().String("chara\\packed")).GetPage()), std::vector<std::string>{"jump"});
  EXPECT_TRUE(m_h.ArrayTexts(Seal(4, m_h.Args().String("chara\\prop")).GetPage()).empty());
  // The definitions are imported again without disturbing anything.
  EXPECT_EQ(Seal(5, m_h.Args()).GetType(), 0);
}

TEST_F(SealEngineInstances, LoadingOnTheWorkerIsWaitedForAndASecondLoadOfTheNameDoesNothing) {
  // Start(true, false) sends loads to the worker queue but does not start it, so a load stays
  // pending until m_queue->Start() runs.
  Start(true, false);
  const int32_t hero = Make(CInstance::kMotionModel);
  // Function 12 answers false before any load. Once the load is queued it answers true, even
  // though the worker has not run.
  EXPECT_FALSE(SealBool(12, At(0, hero)));
  EXPECT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  EXPECT_TRUE(SealBool(12, At(0, hero))) << "queued, the worker not started";
  // A second load of the same name while the first is still queued answers true but adds no task.
  EXPECT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  EXPECT_EQ(m_queue->PendingCount(), 1u) << "one load";
  ASSERT_TRUE(m_queue->Start());
  // Settle waits until the finished load has been handed over to the instance. After that,
  // function 12 answers false and the model is set.
  Settle();
  EXPECT_FALSE(SealBool(12, At(0, hero)));
  const sealengine::CPolyData* model = Instance(0, hero)->GetModel();
  ASSERT_NE(model, nullptr);
  // Loading a name that is already loaded answers true and keeps the same model object, with no
  // reload.
  EXPECT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  EXPECT_EQ(Instance(0, hero)->GetModel(), model) << "kept";

  // Function 15 writes the instance's name into the string reference. For a missing instance it
  // answers false and leaves the text as it was.
  const int32_t text = m_h.NewString("unchanged");
  EXPECT_TRUE(SealBool(15, At(0, hero).Page(RefStringType(), text)));
  EXPECT_EQ(m_h.PageText(text), "chara\\hero");
  const int32_t other = m_h.NewString("unchanged");
  EXPECT_FALSE(SealBool(15, At(0, 99).Page(RefStringType(), other)));
  EXPECT_EQ(m_h.PageText(other), "unchanged");
  // Loading fails for a number with no instance and for scene 1, which holds no scene.
  EXPECT_FALSE(SealBool(10, At(0, 99).String("chara\\hero")));
  EXPECT_FALSE(SealBool(10, At(1, hero).String("chara\\hero")));
}

TEST_F(SealEngineInstances, LoadingAtOnceAnswersTheLoadAndReportsAMissingModel) {
  Start(false);
  const int32_t hero = Make(CInstance::kMotionModel);
  // With loads run at once, function 10 answers the load's own result and adds the model to the
  // scene's collision maps.
  EXPECT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  EXPECT_NE(Instance(0, hero)->GetModel(), nullptr);
  EXPECT_TRUE(Scene(0).GetDetectMaps().HasMap(*Instance(0, hero))) << "the scene's collision maps";
  // The capture collects error notices. A failed load reports exactly one error that names the
  // path. The earlier hero model is gone afterwards, so a failure leaves the instance with no
  // model.
  testsupport::CNoticeCapture capture;
  EXPECT_FALSE(SealBool(10, At(0, hero).String("chara\\none")));
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"ポリゴンデータ【 chara\\none 】\nの読み込みに失敗しました"});
  EXPECT_EQ(Instance(0, hero)->GetModel(), nullptr) << "cleared first";
}

TEST_F(SealEngineInstances, ABatchIsSubmittedOnlyWhenEveryNumberHasAnInstanceAndAName) {
  Start(true, false);
  const int32_t a = Make(CInstance::kMotionModel);
  const int32_t b = Make(CInstance::kPolygonModel);
  // batch calls function 9 with scene 0, an int array of instance numbers and a string array of
  // names; the names argument is given as a page number.
  const auto batch = [&](const std::vector<int32_t>& numbers, int32_t names) {
    return SealBool(9, m_h.Args()
                           .Int(0)
                           .Page(RefArrayOf(qeb43vm::kTypeInt), m_h.NewIntArray(numbers))
                           .Page(RefArrayOf(qeb43vm::kTypeString), names));
  };
  const int32_t twoNames = m_h.NewStringArray({"chara\\hero", "chara\\prop"});
  struct SCase {
    const char* what;
    std::vector<int32_t> numbers;
    int32_t names;
  };
  // Each refused case must leave nothing queued, a's name empty and nothing loading. In the first
  // case a itself is valid and only 7 is missing, so every pair is checked before any load is
  // submitted.
  const SCase refused[] = {
      {"a number without instance", {a, 7}, twoNames},
      {"a negative number first", {-1, b}, twoNames},
      {"fewer names than numbers", {a, b}, m_h.NewStringArray({"chara\\hero"})},
      {"names not strings", {a, b}, m_h.NewIntArray({1, 2})},
      {"no names", {a, b}, -1},
  };
  for (const SCase& c : refused) {
    EXPECT_FALSE(batch(c.numbers, c.names)) << c.what;
    EXPECT_EQ(m_queue->PendingCount(), 0u) << c.what;
    EXPECT_EQ(Instance(0, a)->GetName(), "") << c.what;
    EXPECT_FALSE(SealBool(12, At(0, a))) << c.what << ": nothing waits";
  }
  // A good batch still answers false. It queues one load per number and pairs names with numbers
  // in order, so b gets "chara\\prop".
  EXPECT_FALSE(batch({a, b}, twoNames)) << "false even when submitted";
  EXPECT_EQ(m_queue->PendingCount(), 2u);
  EXPECT_TRUE(SealBool(12, At(0, a)));
  ASSERT_TRUE(m_queue->Start());
  Settle();
  EXPECT_NE(Instance(0, a)->GetModel(), nullptr);
  EXPECT_NE(Instance(0, b)->GetModel(), nullptr);
  EXPECT_EQ(Instance(0, b)->GetName(), "chara\\prop");
}

TEST_F(SealEngineInstances, ALightWritesItsRecordWholeAndOtherKindsWriteNothing) {
  Start(false);
  const int32_t sun = Make(CInstance::kLight);
  const int32_t fresh = Make(CInstance::kLight);
  const int32_t model = Make(CInstance::kPolygonModel);
  ASSERT_TRUE(SealBool(10, At(0, sun).String("light\\sun")));
  // EngineAt gives the name handed to function 11, while At gives the host path that
  // std::filesystem checks.
  const std::string path = m_game.EngineAt("sun.litp");
  EXPECT_TRUE(SealBool(11, At(0, sun).String(path)));
  std::vector<uint8_t> bytes;
  // The file must be exactly one record of kRecordSize bytes. Read back, it must equal the
  // parameters the instance holds, value for value.
  ASSERT_TRUE(filesystem::ReadFileToVector(path, bytes, 1024));
  EXPECT_EQ(bytes.size(), size_t(sealengine::litp::kRecordSize));
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  sealengine::SLightParam read;
  ASSERT_TRUE(read.Read(reader));
  const sealengine::SLightParam* held = Instance(0, sun)->GetLightParam();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(read.values[5], 0.25f);
  EXPECT_TRUE(std::equal(std::begin(read.values), std::end(read.values), std::begin(held->values)));

  // A light never loaded writes the defaults; another kind, an empty name
  // or a missing instance write nothing.
  EXPECT_TRUE(SealBool(11, At(0, fresh).String(m_game.EngineAt("fresh.litp"))));
  EXPECT_TRUE(std::filesystem::exists(m_game.At("fresh.litp")));
  EXPECT_FALSE(SealBool(11, At(0, model).String(m_game.EngineAt("model.litp"))));
  EXPECT_FALSE(std::filesystem::exists(m_game.At("model.litp")));
  // An empty path answers false even for the loaded sun light, and so does instance 99, which does
  // not exist.
  EXPECT_FALSE(SealBool(11, At(0, sun).String("")));
  EXPECT_FALSE(SealBool(11, At(0, 99).String(m_game.EngineAt("none.litp"))));
}

TEST_F(SealEngineInstances, ANewKindClearsTheInstanceAndTheSameKindLeavesIt) {
  Start(false);
  const int32_t hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  // Function 41 with false hides the instance, and function 44 reads false while the kind stays
  // the same.
  ASSERT_TRUE(SealBool(41, At(0, hero).Bool(false)));
  // Setting the kind it already has answers true and keeps the model, and the instance stays
  // hidden.
  EXPECT_TRUE(SealBool(16, At(0, hero).Int(CInstance::kMotionModel)));
  EXPECT_NE(Instance(0, hero)->GetModel(), nullptr);
  EXPECT_FALSE(SealBool(44, At(0, hero)));
  // Setting a different kind clears the model and the name and shows the instance again.
  EXPECT_TRUE(SealBool(16, At(0, hero).Int(CInstance::kPolygonModel)));
  EXPECT_EQ(Instance(0, hero)->GetModel(), nullptr);
  EXPECT_EQ(Instance(0, hero)->GetName(), "");
  EXPECT_EQ(Instance(0, hero)->GetKind(), CInstance::kPolygonModel);
  EXPECT_TRUE(SealBool(44, At(0, hero))) << "shown again";
  EXPECT_FALSE(SealBool(16, At(2, hero).Int(1))) << "scene 2 has no instances";
}

// Function 13: three floats a point, three colour bytes a point.
class SealEnginePolygonModel : public SealEngineScenes {
protected:
  // The point count is the length of a. b, c and the three colour arrays are checked against it,
  // and colours are passed as page numbers of int arrays.
  bool Build(int32_t instance, const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c,
             int32_t red, int32_t green, int32_t blue, bool collision) {
    const CObjType floats = RefArrayOf(qeb43vm::kTypeFloat);
    const CObjType ints = RefArrayOf(qeb43vm::kTypeInt);
    return SealBool(13, At(0, instance)
                            .Page(floats, NewFloatArray(m_h, a))
                            .Page(floats, NewFloatArray(m_h, b))
                            .Page(floats, NewFloatArray(m_h, c))
                            .Page(ints, red)
                            .Page(ints, green)
                            .Page(ints, blue)
                            .Bool(collision));
  }
  // Bytes creates an int array and returns its page number, which Build passes straight on as a
  // colour argument.
  int32_t Bytes(const std::vector<int32_t>& values) { return m_h.NewIntArray(values); }
};

TEST_F(SealEnginePolygonModel, ATriangleBecomesTheModelWithItsCollisionMap) {
  Start(false);
  const int32_t shape = Make(CInstance::kPolygonModel);
  // With collision true, the triangle becomes the model and is added to scene 0's collision maps.
  // The same call on instance 99 fails.
  EXPECT_TRUE(Build(shape, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, Bytes({255, 0, 0}), Bytes({0, 255, 0}),
                    Bytes({0, 0, 255}), true));
  EXPECT_NE(Instance(0, shape)->GetModel(), nullptr);
  EXPECT_TRUE(Scene(0).GetDetectMaps().HasMap(*Instance(0, shape)));
  EXPECT_FALSE(Build(99, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, Bytes({1, 2, 3}), Bytes({1, 2, 3}), Bytes({1, 2, 3}),
                     false));
}

// The instance first gets a valid model. Each malformed case must then answer false, keep that
// same model object and report no error, so these checks come before any build is attempted.
TEST_F(SealEnginePolygonModel, ShortOrWronglyTypedArraysLeaveTheInstanceAsItWas) {
  Start(false);
  const int32_t shape = Make(CInstance::kPolygonModel);
  ASSERT_TRUE(Build(shape, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, Bytes({9, 9, 9}), Bytes({9, 9, 9}), Bytes({9, 9, 9}),
                    false));
  const sealengine::CPolyData* model = Instance(0, shape)->GetModel();
  ASSERT_NE(model, nullptr);
  const std::vector<int32_t> three = {9, 9, 9};
  struct SCase {
    const char* what;
    std::vector<float> b;
    std::vector<float> c;
    int32_t green;
    int32_t blue;
  };
  const SCase cases[] = {
      {"b shorter than a", {0, 0}, {0, 0, 1}, Bytes(three), Bytes(three)},
      {"c shorter than a", {0, 0, 0}, {}, Bytes(three), Bytes(three)},
      {"green shorter than red", {0, 0, 0}, {0, 0, 1}, Bytes({9}), Bytes(three)},
      {"blue not ints", {0, 0, 0}, {0, 0, 1}, Bytes(three), m_h.NewStringArray({"9", "9", "9"})},
      {"no green", {0, 0, 0}, {0, 0, 1}, -1, Bytes(three)},
  };
  testsupport::CNoticeCapture capture;
  for (const SCase& c : cases) {
    EXPECT_FALSE(Build(shape, {0, 1, 0}, c.b, c.c, Bytes(three), c.green, c.blue, false)) << c.what;
    EXPECT_EQ(Instance(0, shape)->GetModel(), model) << c.what;
  }
  EXPECT_TRUE(capture.Errors().empty());

  // Arrays that agree among themselves but give a colour count other than
  // the point count do not build.
  EXPECT_FALSE(Build(shape, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, Bytes({9, 9}), Bytes({9, 9}), Bytes({9, 9}), false));
  // These arrays agree with each other but not with the point count, so the build itself runs and
  // fails. Unlike the refused cases, it reports one error and leaves the instance with no model.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"ポリゴンデータの作成に失敗しました"});
  EXPECT_EQ(Instance(0, shape)->GetModel(), nullptr);
}

}  // namespace
}  // namespace sealenginetest
