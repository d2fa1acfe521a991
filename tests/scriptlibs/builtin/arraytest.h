// Shared helpers of the Array library tests on the dispatcher harness:
// arrays made and read back by value, functions called by name, and the
// notices the library shows in console mode.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "scriptlibs/builtin/arraylib.h"
#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"

namespace arraytest {

using qeb43vm::CArrayPage;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;

class CConsoleMode {
public:
  CConsoleMode() : m_previous(globals::ConsoleMode().exchange(true)) {}
  ~CConsoleMode() { globals::ConsoleMode() = m_previous; }

private:
  bool m_previous;
};

// The number of the first row of the Array table with this name.
inline int Fn(const char* name) {
  const auto rows = arraylib::ArrayLibrary().rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::strcmp(rows[i].name, name) == 0)
      return int(i);
  ADD_FAILURE() << "no Array function " << name;
  return -1;
}

inline CObjType RefArray(const CObjType& element) {
  CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(element);
  return type;
}

// A reference to an int array, as the libraries that save into one take it.
inline hllharness::CArgBuilder IntArrayArg(hllharness::CHLLHarness& h, int32_t page) {
  hllharness::CArgBuilder args = h.Args();
  args.Page(RefArray(CObjType(qeb43vm::kTypeInt)), page);
  return args;
}

// The elements of an int array page.
inline std::vector<int32_t> IntWords(hllharness::CHLLHarness& h, int32_t page) {
  std::vector<int32_t> words;
  CArrayPage* array = h.Pages().GetArrayPage(page);
  for (int32_t i = 0; i < array->Numof(); ++i)
    words.push_back(array->ElementWords(i)[0]);
  return words;
}

// A harness with console-mode notices captured.
class CArrayBench {
public:
  hllharness::CHLLHarness h;
  CConsoleMode console;
  CDebugOutputCapture capture;

  CArrayPage& Array(int32_t page) { return *h.Pages().GetArrayPage(page); }

  int32_t NewArray(const CObjType& element, int32_t count = 0) {
    const int32_t page = h.Pages().CreateArray(element);
    if (count > 0)
      Array(page).Alloc(count);
    return page;
  }
  int32_t NewInts(const std::vector<int32_t>& values) { return h.NewIntArray(values); }
  int32_t NewTexts(const std::vector<std::string>& texts) { return h.NewStringArray(texts); }
  int32_t NewFloats(const std::vector<float>& values) {
    const int32_t page = NewArray(CObjType(qeb43vm::kTypeFloat), int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
      Array(page).SetFloat(int32_t(i), values[i]);
    return page;
  }

  std::vector<int32_t> Ints(int32_t page) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < Array(page).Numof(); ++i)
      values.push_back(Array(page).ElementWords(i)[0]);
    return values;
  }
  std::vector<float> Floats(int32_t page) {
    std::vector<float> values;
    for (int32_t i = 0; i < Array(page).Numof(); ++i)
      values.push_back(*Array(page).GetFloatPointer(i));
    return values;
  }
  std::vector<std::string> Texts(int32_t page) { return h.ArrayTexts(page); }

  // The array argument as a script passes it (a reference to the array).
  hllharness::CArgBuilder With(int32_t page) {
    hllharness::CArgBuilder args = h.Args();
    args.Page(RefArray(*Array(page).GetElementType()), page);
    return args;
  }
  CHLLValue Call(const char* name, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(arraylib::ArrayDispatcher, Fn(name), built);
  }

  // Whether a notice holding `sjisText` was shown since the last Clear.
  bool Shown(const std::string& sjisText) {
    std::string all;
    for (const std::string& text : capture.Texts())
      all += text + "\n";
    return all.find(sjisText) != std::string::npos;
  }
  bool NothingShown() { return capture.Texts().empty() && h.Host().errors.empty(); }
};

}  // namespace arraytest
