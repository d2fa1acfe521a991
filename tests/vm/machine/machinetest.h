// Shared helpers of the machine tests: build a machine from a main body.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fakevmhost.h"
#include "vm/pages/pagetable.h"

namespace machinetest {

using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;

// `declarations` go before the main function (globals, structs, other
// functions); `body` is the main function's code, which should end in a
// loop ("Done: Jump Done") so that globals stay readable.
inline VM Build(fakevmhost::CFakeVMHost& host, const std::string& declarations, const std::string& body,
                const std::string& mainLocals = "") {
  std::string error;
  bool ok = false;
  VM vm = fakevmhost::MakeMachine(host, declarations + "func Main void\n" + mainLocals + body + "end\nmain Main\n",
                                  error, &ok);
  EXPECT_TRUE(vm) << error;
  if (!vm && !error.empty())
    ADD_FAILURE() << error;
  if (vm) {
    EXPECT_TRUE(ok) << "initialisation failed: " << vm->GetLastReport();
  }
  return vm;
}

// Pops the top word into global slot `index`.
inline std::string StoreGlobal(int index) {
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  Assign 1\n  Pop\n";
}

inline int32_t Int(VM& vm, const std::string& name) {
  int32_t v = 0x7EEEEEEE;
  EXPECT_TRUE(fakevmhost::GlobalInt(*vm.Get(), name, v)) << name;
  return v;
}

inline std::string Str(VM& vm, const std::string& name) {
  std::string v;
  EXPECT_TRUE(fakevmhost::GlobalString(*vm.Get(), name, v)) << name;
  return v;
}

}  // namespace machinetest
