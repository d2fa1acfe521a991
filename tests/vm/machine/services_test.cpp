// Engine-facing services: the process's machine, globals and parameters by
// name, function names.
#include <gtest/gtest.h>

#include "base/istring.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/notices.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/varlistpage.h"
#include "vm/pages/vminterfaces.h"
#include "vm/vmservices/machineholder.h"
#include "vm/vmservices/vmservices.h"

namespace {

// Start writes the script into the host, creates the process-wide machine and initializes it with
// the host in both roles. TearDown releases the machine after every test, including tests that
// never call Start.
class Services : public ::testing::Test {
protected:
  void Start(const std::string& source) {
    std::string error;
    // A fatal assertion inside this void helper only returns from Start, so the test body goes on,
    // and its later checks then fail against a machine that is missing or not initialized.
    ASSERT_TRUE(fakevmhost::WriteProgram(host, source, error)) << error;
    ASSERT_TRUE(qeb43vm::CreateJaffaVM(0));
    ASSERT_TRUE(qeb43vm::GetJaffaVM()->Initialize(&host, &host)) << qeb43vm::GetJaffaVM()->GetLastReport();
  }
  void TearDown() override { qeb43vm::ReleaseJaffaVM(); }

  fakevmhost::CFakeVMHost host;
};

// The extra AddRef keeps the first machine alive across the second CreateJaffaVM. With 1 from the
// process pointer plus 1 from AddRef, the count is 2; replacing the machine drops it to 1, so this
// Release returns 0.
TEST_F(Services, CreatingAgainReleasesTheFormerMachine) {
  ASSERT_TRUE(qeb43vm::CreateJaffaVM(0));
  qeb43vm::CJaffaVM* first = qeb43vm::GetJaffaVM();
  first->AddRef();
  ASSERT_TRUE(qeb43vm::CreateJaffaVM(0));
  EXPECT_NE(qeb43vm::GetJaffaVM(), first);
  EXPECT_EQ(first->Release(), 0) << "the process pointer gave its reference back";
}

TEST_F(Services, GlobalsByName) {
  // Function 0 stores 12, 2.5, true and "abc" into globals 0 to 3, in declaration order, as page,
  // index and value followed by Assign. The test reads them straight after Start. Main spins on
  // Done so the machine stays running.
  Start(
      "global int count\nglobal float rate\nglobal bool flag\nglobal string title\n"
      "func 0 void\n  PushGlobalPage\n  Push 0\n  Push 12\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 1\n  Push 2.5\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 2\n  Push 1\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 3\n  NewString \"abc\"\n  StringAssign\n  PageDec\n  Return\nend\n"
      "func Main void\nDone:\n  Jump Done\nend\nmain Main\n");
  int32_t count = 0;
  EXPECT_TRUE(qeb43vm::GetGlobalInt("count", count));
  EXPECT_EQ(count, 12);
  float rate = 0;
  EXPECT_TRUE(qeb43vm::GetGlobalFloat("rate", rate));
  EXPECT_EQ(rate, 2.5f);
  bool flag = false;
  EXPECT_TRUE(qeb43vm::GetScriptGlobalBool("flag", flag));
  EXPECT_TRUE(flag);
  common::CStringWrapper title;
  EXPECT_TRUE(qeb43vm::GetGlobalString("title", &title));
  EXPECT_STREQ(title.c_str(), "abc");

  // A failed lookup leaves the output variable alone: 77 survives both a type mismatch and an
  // unknown name.
  int32_t untouched = 77;
  EXPECT_FALSE(qeb43vm::GetGlobalInt("rate", untouched)) << "a float global is no int";
  EXPECT_EQ(untouched, 77);
  EXPECT_FALSE(qeb43vm::GetGlobalInt("nobody", untouched));
  // Indexes follow declaration order, so title, the fourth global, is 3; an unknown name gives -1.
  EXPECT_EQ(qeb43vm::FindGlobalIndex("nobody"), -1);
  EXPECT_EQ(qeb43vm::FindGlobalIndex("title"), 3);
}

// Out-of-range access through the native views of the heap (an unknown
// global looked up by name, a struct member, an array element) shows the
// heap's notice and fails; the running script goes on, and the machine's
// error report stays for the instructions' own failures.
TEST_F(Services, RangeNoticesLeaveTheScriptRunning) {
  // The machine is running on the Done loop while the native views are used below.
  Start(
      "struct Pair\n  member int a\n  member int b\nend\n"
      "global Pair pair\nglobal array<int> list\n"
      "func Main void\nDone:\n  Jump Done\nend\nmain Main\n");
  qeb43vm::CJaffaVM* vm = qeb43vm::GetJaffaVM();
  ASSERT_TRUE(vm->IsRunning());
  qeb43vm::IVMGlobal* global = qeb43vm::GetGlobalInterface();
  ASSERT_NE(global, nullptr);
  // GetVariablePointer takes the global's declaration index: 0 is pair, 1 is list.
  auto* pair = static_cast<qeb43vm::IVMStruct*>(global->GetVariablePointer(0));
  auto* list = static_cast<qeb43vm::IVMArray*>(global->GetVariablePointer(1));
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(list, nullptr);
  // Two elements make indexes 0 and 1 valid, so index 2 below is one past the end.
  ASSERT_TRUE(list->Alloc(2));
  // The capture starts here, so only the three notices raised by the three accesses below are
  // expected, in call order.
  testsupport::CNoticeCapture notices;
  int32_t untouched = 5;
  EXPECT_FALSE(qeb43vm::GetGlobalInt("nobody", untouched));
  EXPECT_EQ(pair->GetMemberType(-1), -1);
  EXPECT_EQ(list->GetIntPointer(2), nullptr);
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"データ範囲外のアクセス【 CGlobalPage 】",
                                                        "データ範囲外のアクセス【 CStructPage 】",
                                                        "データ範囲外のアクセス【 CArrayPage 】"}));
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_TRUE(vm->IsRunning());
  EXPECT_EQ(untouched, 5);
}

TEST_F(Services, ParametersByName) {
  // Parameter indexes count arg declarations from 0: r, plain, preset, name, f, b. Defaults follow
  // the name on the same line.
  Start(
      "func Setup void\n  arg ref int r\n  arg int plain\n  arg int preset 9\n  arg string name \"hi\"\n"
      "  arg float f 1.5\n  arg bool b 1\n  Return\nend\n"
      "func Main void\nDone:\n  Jump Done\nend\nmain Main\n");
  std::vector<int32_t> types;
  ASSERT_TRUE(qeb43vm::GetFunctionParameterTypes("Setup", types));
  // There is one type code per parameter, six in declaration order.
  EXPECT_EQ(types, (std::vector<int32_t>{18, 10, 10, 12, 11, 47}));
  int32_t i = -1;
  // plain is declared without a value, so there is no default to return.
  EXPECT_FALSE(qeb43vm::GetParameterDefaultInt(i, "Setup", 1)) << "no initial value";
  EXPECT_TRUE(qeb43vm::GetParameterDefaultInt(i, "Setup", 2)) << "the third parameter, not the third word";
  EXPECT_EQ(i, 9);
  std::string s;
  EXPECT_TRUE(qeb43vm::GetParameterDefaultString(s, "Setup", 3));
  EXPECT_EQ(s, "hi");
  float f = 0;
  EXPECT_TRUE(qeb43vm::GetParameterDefaultFloat(f, "Setup", 4));
  EXPECT_EQ(f, 1.5f);
  bool b = false;
  EXPECT_TRUE(qeb43vm::GetParameterDefaultBool(b, "Setup", 5));
  EXPECT_TRUE(b);
  // Index 3 is the string parameter, so the int accessor refuses it.
  EXPECT_FALSE(qeb43vm::GetParameterDefaultInt(i, "Setup", 3)) << "a string parameter is no int";
}

TEST_F(Services, FunctionNamesIntoAnArray) {
  Start(
      "global array<string> names\n"
      "struct S\n  member int v\nend\n"
      "func S@Run void\n  Return\nend\n"
      "func Main void\nDone:\n  Jump Done\nend\nmain Main\n");
  // names is the only global, so the array is at index 0.
  qeb43vm::IVMGlobal* global = qeb43vm::GetGlobalInterface();
  ASSERT_NE(global, nullptr);
  auto* array = static_cast<qeb43vm::IVMArray*>(global->GetVariablePointer(0));
  ASSERT_NE(array, nullptr);
  ASSERT_TRUE(qeb43vm::GetFunctionNames(array));
  std::vector<std::string> names;
  for (int32_t i = 0; i < array->Numof(); ++i)
    names.push_back(array->GetString(i)->c_str());
  // The three message entries come before the script's own Main, and the struct method S@Run does
  // not appear in the list.
  EXPECT_EQ(names, (std::vector<std::string>{"message", "message::detail::GetMessageSpeedRate",
                                             "message::detail::GetReadMessageTextColor", "Main"}));
  EXPECT_EQ(qeb43vm::GetMessageSpeedRate(), 1.0f);
}

}  // namespace
