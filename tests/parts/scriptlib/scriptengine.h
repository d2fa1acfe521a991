// A fresh parts engine as the module start-up makes it (no main window: a
// 0 x 0 view), and calls of "PartsEngine" functions by name through the
// dispatcher, as a program's calls arrive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/scriptlib/partscomponent.h"
#include "parts/scriptlib/partslibrary.h"
#include "tests/parts/scriptlib/partscall.h"
#include "tests/support/hllcall.h"

namespace partstest {

// Each test gets a parts engine made in SetUp and destroyed in TearDown, so no parts, clipper
// count or registry entry carries over from one test to the next.
class ScriptEngineTest : public testing::Test {
protected:
  // ASSERT here stops the test when the engine can't be made.
  void SetUp() override { ASSERT_TRUE(partsengine::CreateComponent()); }
  void TearDown() override { partsengine::DestroyComponent(); }

  // The name is looked up in the engine's signature table; an unknown name records a failure and
  // its negative index is still passed on to the dispatcher.
  static int32_t IndexOf(std::string_view name) {
    const int32_t index = hllharness::RowIndexOf(partsengine::PartsEngineSignatures(), name);
    if (index < 0)
      ADD_FAILURE() << "no function " << name;
    return index;
  }

  qeb43vm::CHLLValue Call(std::string_view name, hllharness::CArgBuilder& args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    // The builder's records are built first, since the harness hands the dispatcher a vector of
    // CHLLArg.
    return h.Call(&partsengine::PartsEngineDispatcher, IndexOf(name), built);
  }
  qeb43vm::CHLLValue Call(std::string_view name) {
    hllharness::CArgBuilder none = h.Args();
    return Call(name, none);
  }
  int32_t Int(std::string_view name, hllharness::CArgBuilder& args) { return Call(name, args).GetValue(); }
  int32_t Int(std::string_view name) { return Call(name).GetValue(); }
  float Float(std::string_view name, hllharness::CArgBuilder& args) { return Call(name, args).GetFloatValue(); }
  std::string Text(std::string_view name, hllharness::CArgBuilder& args) { return h.ResultText(Call(name, args)); }
  std::string Text(std::string_view name) { return h.ResultText(Call(name)); }

  static partsengine::CGUIEngine& Engine() { return *partsengine::GetGUIEngine(); }
  static partsengine::CGUIControllerStack& Stack() { return Engine().MainStack(); }
  // Existence is asked through ExistsParts, so the check goes through the same dispatcher as the
  // calls under test.
  bool Exists(int32_t number) { return Int("ExistsParts", h.Args().Int(number)) != 0; }

  CHLLHarness h;
};

}  // namespace partstest
