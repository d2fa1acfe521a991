/*
 * These tests cover the global model engine that marmot::CreateComponent sets up and
 * GetModelEngine reaches. Models register with the engine, and UpdateAll updates them in list
 * order. The HLL dispatcher exposes function 0 as that update and returns its result as a bool
 * value. The fixture creates the component before each test and destroys it after. The recording
 * models append their names to the shared m_log, which lets each test check which models were
 * updated and in what order.
 */
#include "scene3d/scene/modelengine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene3d/scene/modelenginelibrary.h"
#include "tests/support/hllharness.h"
#include "vm/pages/objtype.h"

namespace {

// A model that records its updates into a shared list and answers `answer`.
class CRecordingMarmotModel final : public IMarmotModel {
public:
  // The log is held by reference, so the list it refers to must outlive the model.
  CRecordingMarmotModel(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  bool Update() override {
    m_log.push_back(m_name);
    return answer;
  }
  // Public so each test row can choose what Update returns.
  bool answer = true;

private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class MarmotModelEngine : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(marmot::CreateComponent()); }
  void TearDown() override { marmot::DestroyComponent(); }

  // "MarmotModelEngine" function `index` through the dispatcher.
  qeb43vm::CHLLValue CallModelEngine(int index) {
    std::vector<qeb43vm::CHLLArg> args;
    // No arguments are passed, so every function number gets an empty argument list.
    return m_harness.Call(marmot::MarmotModelEngineDispatcher, index, args);
  }

  hllharness::CHLLHarness m_harness;
  // This must be declared before the models, which bind a reference to it when they are
  // constructed.
  std::vector<std::string> m_log;
  CRecordingMarmotModel m_first{"first", m_log};
  CRecordingMarmotModel m_second{"second", m_log};
};

TEST_F(MarmotModelEngine, RegisteringTwiceMovesTheModelToTheEndAndListsItOnce) {
  marmot::CMarmotModelEngine& engine = *marmot::GetModelEngine();
  EXPECT_TRUE(engine.Register(&m_first));
  EXPECT_TRUE(engine.Register(&m_second));
  // A second Register of m_first moves it behind m_second instead of adding it again. The count
  // stays at 2, and the update order becomes second, first.
  EXPECT_TRUE(engine.Register(&m_first));
  EXPECT_EQ(engine.GetModelCount(), 2u);
  EXPECT_TRUE(engine.UpdateAll());
  EXPECT_EQ(m_log, (std::vector<std::string>{"second", "first"}));

  EXPECT_TRUE(engine.Unregister(&m_first));
  // The second call fails because m_first was already removed.
  EXPECT_FALSE(engine.Unregister(&m_first));
  EXPECT_EQ(engine.GetModelCount(), 1u);
}

TEST_F(MarmotModelEngine, ANewStartBeginsWithAnEmptyList) {
  marmot::GetModelEngine()->Register(&m_first);
  // Calling CreateComponent while an engine exists gives a fresh engine, and the earlier
  // registration does not carry over.
  ASSERT_TRUE(marmot::CreateComponent());
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 0u);
  marmot::DestroyComponent();
  EXPECT_FALSE(marmot::ComponentExists());
  EXPECT_EQ(marmot::GetModelEngine(), nullptr);
}

TEST_F(MarmotModelEngine, UpdateAnswersABoolAndStopsAtTheFirstFalse) {
  struct SRow {
    const char* name;
    int registered;  // how many of the two models are registered
    bool firstAnswer;
    bool expected;
    std::vector<std::string> updated;
  };
  const SRow rows[] = {
      {"nothing registered", 0, true, true, {}},
      {"both answer true", 2, true, true, {"first", "second"}},
      {"the first answers false", 2, false, false, {"first"}},
  };
  for (const SRow& row : rows) {
    // A new component for each row clears the registrations left by earlier rows. The log is
    // cleared for the same reason.
    ASSERT_TRUE(marmot::CreateComponent());
    m_log.clear();
    m_first.answer = row.firstAnswer;
    if (row.registered > 0)
      marmot::GetModelEngine()->Register(&m_first);
    if (row.registered > 1)
      marmot::GetModelEngine()->Register(&m_second);
    const qeb43vm::CHLLValue result = CallModelEngine(0);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << row.name;
    EXPECT_EQ(result.GetValue(), row.expected ? 1 : 0) << row.name;
    EXPECT_EQ(m_log, row.updated) << row.name;
  }
}

TEST_F(MarmotModelEngine, OtherFunctionNumbersAnswerTagZeroAndCallNoModel) {
  marmot::GetModelEngine()->Register(&m_first);
  // Every index other than 0, negative ones included, answers a value tagged 0 with value 0 that
  // is not None. No model is updated.
  for (int index : {1, 2, -1, 100}) {
    const qeb43vm::CHLLValue result = CallModelEngine(index);
    EXPECT_EQ(result.GetType(), 0) << index;
    EXPECT_FALSE(result.IsNone()) << index;
    EXPECT_EQ(result.GetValue(), 0) << index;
  }
  EXPECT_TRUE(m_log.empty());
}

TEST_F(MarmotModelEngine, UpdateWithoutAnEngineAnswersTrue) {
  // With no engine, update has nothing to run and answers true.
  marmot::DestroyComponent();
  const qeb43vm::CHLLValue result = CallModelEngine(0);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
  EXPECT_EQ(result.GetValue(), 1);
}

}  // namespace
