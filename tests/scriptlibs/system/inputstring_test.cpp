// The "InputString" library: a thin client of the window's text input,
// found again after every engine start; without it the functions answer
// false and empty texts.
#include "scriptlibs/system/inputstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "tests/support/hllharness.h"

namespace {

using qeb43vm::CHLLValue;

// Records each state-changing call in order as a short string; AddText and SetViewTransform record
// nothing, GetText answers the text field, and IsIMEOpen and IsComposing always answer true.
class CRecordingInput final : public IInputString {
public:
  std::vector<std::string> calls;
  std::string text = "typed";
  void AddText(const char*) override {}
  void SetViewTransform(int, int, float, float) override {}
  void SetFont(int size, const char* face, int weight) override {
    calls.push_back("font " + std::to_string(size) + " " + face + " " + std::to_string(weight));
  }
  void SetCompositionPos(int x, int y) override {
    calls.push_back("pos " + std::to_string(x) + " " + std::to_string(y));
  }
  void Enable() override { calls.push_back("enable"); }
  void Disable() override { calls.push_back("disable"); }
  void OpenIME() override { calls.push_back("open"); }
  void CloseIME() override { calls.push_back("close"); }
  bool IsIMEOpen() override { return true; }
  const char* GetText() override { return text.c_str(); }
  void ClearText() override { calls.push_back("clear"); }
  bool IsComposing() override { return true; }
  bool UpdateCandidates() override {
    calls.push_back("candidates");
    return true;
  }
};

// SetUp serves the recorder under IInputString's id and counts each lookup, so tests see how often
// the library asks the main system for the window's input.
class InputStringTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_system.Serve(common::InterfaceIdOf<IInputString>(), [this]() -> void* {
      ++lookups;
      return &m_input;
    });
    mainsystem::SetMainSystem(&m_system);
    ASSERT_TRUE(inputstring::CreateComponent());
  }
  void TearDown() override {
    inputstring::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }
  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return m_h.Call(InputStringDispatcher, index, built);
  }

  hllharness::CHLLHarness m_h;
  testsupport::CFakeMainSystem m_system;
  CRecordingInput m_input;
  int lookups = 0;
};

// Indices 0 to 10 are called in turn; the recorded list maps 0 to 5, 8 and 10 to font, pos,
// enable, disable, open, close, clear and candidates, while 6 and 9 answer true and 7 the typed
// text.
TEST_F(InputStringTest, FunctionsReachTheWindowsTextInput) {
  Call(0, m_h.Args().Int(24).String("MS Gothic").Int(400));
  Call(1, m_h.Args().Int(10).Int(20));
  Call(2, m_h.Args());
  Call(3, m_h.Args());
  Call(4, m_h.Args());
  Call(5, m_h.Args());
  EXPECT_TRUE(Call(6, m_h.Args()).GetValue());
  EXPECT_EQ(m_h.ResultText(Call(7, m_h.Args())), "typed");
  Call(8, m_h.Args());
  EXPECT_TRUE(Call(9, m_h.Args()).GetValue());
  EXPECT_TRUE(Call(10, m_h.Args()).GetValue());
  EXPECT_EQ(m_input.calls, (std::vector<std::string>{"font 24 MS Gothic 400", "pos 10 20", "enable", "disable", "open",
                                                     "close", "clear", "candidates"}));
  EXPECT_EQ(inputstring::GetInputText(), "typed");
  EXPECT_EQ(lookups, 1);  // found once, held for the engine start
  // Index 11 is past the last function, so the dispatcher answers no value.
  EXPECT_TRUE(Call(11, m_h.Args()).IsNone());

  // Creating the component again drops the interface it held, so the next call looks it up a
  // second time.
  ASSERT_TRUE(inputstring::CreateComponent());  // the next engine start
  inputstring::OpenIME();
  EXPECT_EQ(lookups, 2);
}

// No lookup has happened yet, so clearing the main system leaves the library nothing to find; it
// answers empty or false and reaches nothing, before and after the component is destroyed.
TEST_F(InputStringTest, WithoutTheWindowNothingHappens) {
  mainsystem::SetMainSystem(nullptr);
  EXPECT_EQ(inputstring::GetInputText(), "");
  EXPECT_EQ(m_h.ResultText(Call(7, m_h.Args())), "");
  EXPECT_FALSE(Call(6, m_h.Args()).GetValue());
  EXPECT_FALSE(Call(10, m_h.Args()).GetValue());
  Call(2, m_h.Args());
  EXPECT_TRUE(m_input.calls.empty());
  inputstring::DestroyComponent();
  EXPECT_EQ(inputstring::GetInputText(), "");
}

}  // namespace
