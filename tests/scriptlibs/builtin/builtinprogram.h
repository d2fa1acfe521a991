// Assembled programs that use the Array, Delegate and HashMap libraries on
// a real machine: source snippets for the usual steps, the libraries
// registered for the test's lifetime, and readers of global arrays.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/istring.h"
#include "base/sjis.h"
#include "scriptlibs/builtin/arraylib.h"
#include "scriptlibs/builtin/delegatelib.h"
#include "scriptlibs/builtin/hashmaplib.h"
#include "tests/support/builtinlibsource.h"
#include "tests/vm/machine/machinetest.h"
#include "vm/pages/arraypage.h"
#include "vm/program/hllbinder.h"

namespace builtinprogram {

// Serves the three libraries to programs loaded while it lives.
class CLibraries {
public:
  CLibraries()
      : m_array("Array", arraylib::ArrayDispatcher),
        m_delegate("Delegate", delegatelib::DelegateDispatcher),
        m_hashMap("HashMap", hashmap::HashMapDispatcher) {
    hashmap::ResetHashMapStore();
  }
  ~CLibraries() { hashmap::ResetHashMapStore(); }

private:
  hllbinder::CScopedProbeLibrary m_array;
  hllbinder::CScopedProbeLibrary m_delegate;
  hllbinder::CScopedProbeLibrary m_hashMap;
};

inline std::string N(int64_t value) { return std::to_string(value); }

// Pushes the page of global `index` (an array, a delegate).
inline std::string PushGlobal(int index) { return "  PushGlobalPage\n  Push " + N(index) + "\n  Ref 1\n"; }
// Pushes a method value: a plain function (no object) by number.
inline std::string PushMethod(int function) { return "  Push -1\n  Push " + N(function) + "\n"; }
// Calls an Array function on global array `index` with the given further
// argument code in between, and drops a one-word result.
inline std::string ArrayCall(const std::string& name, int index, const std::string& arguments = "", int kind = 0) {
  return PushGlobal(index) + arguments + "  CallHll Array " + name + " " + N(kind) + "\n";
}
inline std::string Drop() { return "  Pop\n"; }
// Appends ints to global array `index`.
inline std::string PushBackInts(int index, const std::vector<int32_t>& values) {
  std::string code;
  for (int32_t v : values)
    code += ArrayCall("PushBack", index, "  Push " + N(v) + "\n", 1);
  return code;
}
// A script function (int a, int b) -> bool answering `operation` on them.
inline std::string Compare(const std::string& name, const std::string& operation, const std::string& before = "") {
  return "func " + name + " bool\n  arg int a\n  arg int b\n" + before +
         "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n  " + operation + "\n  Return\nend\n";
}

inline std::vector<int32_t> GlobalInts(machinetest::VM& vm, int index) {
  int32_t page = -1;
  vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), index, page);
  std::vector<int32_t> values;
  qeb43vm::CArrayPage* array = vm->Pages().GetArrayPage(page);
  EXPECT_NE(array, nullptr) << "global " << index << " holds no array";
  for (int32_t i = 0; array && i < array->Numof(); ++i)
    values.push_back(array->ElementWords(i)[0]);
  return values;
}

inline std::vector<std::string> GlobalTexts(machinetest::VM& vm, int index) {
  int32_t page = -1;
  vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), index, page);
  std::vector<std::string> texts;
  qeb43vm::CArrayPage* array = vm->Pages().GetArrayPage(page);
  for (int32_t i = 0; array && i < array->Numof(); ++i) {
    IString* text = array->GetString(i);
    texts.emplace_back(text ? text->c_str() : "");
  }
  return texts;
}

// Builds and runs a program to its closing loop; the machine must not have
// reported anything.
inline machinetest::VM RunProgram(fakevmhost::CFakeVMHost& host, const std::string& declarations,
                                  const std::string& body, int64_t steps = 200000) {
  machinetest::VM vm = machinetest::Build(host, declarations, body + "Done:\n  Jump Done\n");
  if (!vm)
    return vm;
  fakevmhost::RunSteps(*vm.Get(), steps);
  std::string report;
  common::SJISToUTF8(report, vm->GetLastReport());
  EXPECT_EQ(vm->GetReportCount(), 0) << report;
  EXPECT_TRUE(vm->IsRunning());
  return vm;
}

}  // namespace builtinprogram
