// The "CGManager" script library: its functions through the dispatcher
// harness, and a compiled program asking about CGs in a running machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/cg/cgmanagerlib.h"
#include "tests/media/cg/cgtestsupport.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/cginfowriter.h"
#include "tests/support/gamefolder.h"
#include "tests/support/hllharness.h"
#include "vm/program/hllbinder.h"

namespace {

using hllharness::CHLLHarness;
using hllharness::SSlot;
using imagewriters::Pattern;
using qeb43vm::CHLLValue;

// The enumerators are the dispatcher's function indices in order: ExistsCG 0, GetCGSize 1,
// GetCGWidth 2 and GetCGHeight 3, so an index of 4 is past the last function.
enum ECGFunction { kExistsCG = 0, kGetCGSize, kGetCGWidth, kGetCGHeight };

class CGManagerLibrary : public cgtest::CCGGameFolder {
protected:
  // Files must be in place before Start opens codeCG.afa and initialises the manager. The archive
  // holds a 64 x 48 QNT with colour and alpha, a CCR entry for "cut" based on ev001, and an 8 x 8
  // JPEG. The save folder gets a 5 x 3 BMP.
  void SetUp() override {
    cgtest::CCGGameFolder::SetUp();
    cginfowriter::SCCR ccr;
    // The cases expect "cut" to be 45 x 10, which is width 30 at scale 150 and height 20 at scale
    // 50, each taken as a percentage.
    ccr.width = 30, ccr.height = 20, ccr.scaleX = 150, ccr.scaleY = 50, ccr.base = "ev001";
    PutArchive(afawriter::CAFAWriter(3)
                   .Add("ev001.qnt", imagewriters::WriteQNT(Pattern(64, 48), true, true))
                   .Add("cut.ccr", cginfowriter::WriteCCR(ccr))
                   .Add("photo.jpg", imagewriters::WriteJPEG(Pattern(8, 8))));
    Put("SaveData/s.png", imagewriters::WriteBMP(Pattern(5, 3), 24));
    // An ASSERT in SetUp ends the test before its body runs, so no case runs against a manager
    // that failed to start.
    ASSERT_TRUE(Start());
  }

  // Arguments reach the dispatcher as the script would pass them. CallName is the one-string form
  // used by ExistsCG, GetCGWidth and GetCGHeight.
  CHLLValue Call(int index, std::vector<qeb43vm::CHLLArg> args) {
    return m_harness.Call(cgmanager::CGManagerDispatcher, index, args);
  }
  CHLLValue CallName(int index, const std::string& name) { return Call(index, m_harness.Args().String(name).Build()); }

  // The harness owns the variable pages that RefInt slots point into. ReadSlot reads a slot back
  // after a call.
  CHLLHarness m_harness;
};

// "EV001.png" matches ev001 despite case and extension, and "<save>" names the save folder.
// "photo" exists, but its size is unknown, so its width and height are 0.
TEST_F(CGManagerLibrary, ExistenceAndSizes) {
  const struct {
    const char* name;
    bool exists;
    int32_t width, height;  // 0 when unknown
  } cases[] = {
      {"ev001", true, 64, 48},     {"EV001.png", true, 64, 48}, {"cut", true, 45, 10},
      {"<save>s.png", true, 5, 3}, {"photo", true, 0, 0},       {"missing", false, 0, 0},
  };
  for (const auto& c : cases) {
    CHLLValue exists = CallName(kExistsCG, c.name);
    EXPECT_EQ(exists.GetType(), qeb43vm::kTypeBool);
    EXPECT_EQ(exists.GetValue(), c.exists ? 1 : 0) << c.name;
    CHLLValue width = CallName(kGetCGWidth, c.name);
    EXPECT_EQ(width.GetType(), qeb43vm::kTypeInt);
    EXPECT_EQ(width.GetValue(), c.width) << c.name;
    EXPECT_EQ(CallName(kGetCGHeight, c.name).GetValue(), c.height) << c.name;

    // The slots start at -7 and -8, so any value GetCGSize leaves untouched stays visible. For
    // "photo", found is false because its width is 0, even though it exists.
    const SSlot w = m_harness.NewIntVariable(-7), h = m_harness.NewIntVariable(-8);
    CHLLValue none = Call(kGetCGSize, m_harness.Args().String(c.name).RefInt(w).RefInt(h).Build());
    EXPECT_EQ(none.GetType(), qeb43vm::kTypeVoid) << "void, so the script goes on";
    const bool found = c.width != 0;
    EXPECT_EQ(m_harness.ReadSlot(w), found ? c.width : -7) << c.name;
    EXPECT_EQ(m_harness.ReadSlot(h), found ? c.height : -8) << c.name;
  }
  std::vector<qeb43vm::CHLLArg> none;
  // An index past the four functions gives a value that is none, not a void.
  EXPECT_TRUE(Call(4, m_harness.Args().String("ev001").Build()).IsNone());
}

// Each pair has one bad reference: either a page number that was never created, or slot 5 of w's
// page. Neither variable changes, so GetCGSize writes nothing unless both references resolve.
TEST_F(CGManagerLibrary, SizeNeedsTwoIntSlots) {
  const SSlot w = m_harness.NewIntVariable(1), h = m_harness.NewIntVariable(2);
  const SSlot noPage{99999, 0}, noSlot{w.page, 5};
  for (const auto& refs : {std::pair{noPage, h}, std::pair{w, noPage}, std::pair{noSlot, h}, std::pair{w, noSlot}}) {
    CHLLValue result =
        Call(kGetCGSize, m_harness.Args().String("ev001").RefInt(refs.first).RefInt(refs.second).Build());
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeVoid);
    EXPECT_EQ(m_harness.ReadSlot(w), 1);
    EXPECT_EQ(m_harness.ReadSlot(h), 2);
  }
  // With no reference arguments at all, the call still returns void and does not fail.
  EXPECT_EQ(Call(kGetCGSize, m_harness.Args().String("ev001").Build()).GetType(), qeb43vm::kTypeVoid);
}

// The manager is destroyed while the other components live, and TearDown destroys it again
// afterwards. Answers become 0, and the size slots keep their values.
TEST_F(CGManagerLibrary, WithoutAManagerEveryAnswerIsNeutral) {
  cgmanager::DestroyComponent();
  EXPECT_EQ(CallName(kExistsCG, "ev001").GetValue(), 0);
  EXPECT_EQ(CallName(kGetCGWidth, "ev001").GetValue(), 0);
  const SSlot w = m_harness.NewIntVariable(3), h = m_harness.NewIntVariable(4);
  Call(kGetCGSize, m_harness.Args().String("ev001").RefInt(w).RefInt(h).Build());
  EXPECT_EQ(m_harness.ReadSlot(w), 3);
}

// ---------------------------------------------------------------------------
// A program asks whether CGs exist and how large they are.

using testsupport::consoleprogram::RefGlobal;
using testsupport::consoleprogram::StoreGlobal;

TEST_F(CGManagerLibrary, AProgramAsksAboutCGs) {
  // The probe binds the "CGManager" name to the dispatcher only for this scope, so the program's
  // CallHll lines reach it.
  hllbinder::CScopedProbeLibrary library("CGManager", cgmanager::CGManagerDispatcher);
  // Globals are numbered in declaration order: StoreGlobal(n) stores the call's result into global
  // n, and RefGlobal(2) and RefGlobal(3) pass width and height by reference. The closing Jump loop
  // keeps Main from ending while RunSteps runs its 200 steps.
  const std::string source = builtinlibsource::CGManagerLibrary() + R"(
global int exists
global int missing
global int width
global int height
global int cutHeight
func Main void
  NewString "ev001"
  CallHll CGManager ExistsCG 0
)" + StoreGlobal(0) + R"(  NewString "nothing"
  CallHll CGManager ExistsCG 0
)" + StoreGlobal(1) + R"(  NewString "ev001"
)" + RefGlobal(2) + RefGlobal(3) +
                             R"(  CallHll CGManager GetCGSize 0
  NewString "cut"
  CallHll CGManager GetCGHeight 0
)" + StoreGlobal(4) + R"(Done:
  Jump Done
end
main Main
)";
  std::string error;
  bool initialized = false;
  // MakeMachine returns null with text in error when the source fails. Initialisation is reported
  // separately through initialized.
  auto vm = fakevmhost::MakeMachine(host, source, error, &initialized);
  ASSERT_TRUE(vm) << error;
  ASSERT_TRUE(initialized) << vm->GetLastReport();
  fakevmhost::RunSteps(*vm.Get(), 200);
  // A report count of 0 means the program ran its calls without a runtime report.
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  const struct {
    const char* global;
    int32_t value;
  } expected[] = {{"exists", 1}, {"missing", 0}, {"width", 64}, {"height", 48}, {"cutHeight", 10}};
  for (const auto& e : expected) {
    // The -1 start makes a global that was never written stand apart from every expected value.
    int32_t value = -1;
    ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), e.global, value)) << e.global;
    EXPECT_EQ(value, e.value) << e.global;
  }
}

}  // namespace
