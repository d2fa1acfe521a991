// A program image and machine for page heap tests: structs, functions and
// globals are declared in code, constructors and destructors are callbacks,
// and every error the heap reports is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vm/pages/pageheaphost.h"

namespace pagefixtures {

using qeb43vm::CObjType;
using qeb43vm::HeapVariables;
using qeb43vm::SHeapVariable;

// Type descriptors by their codes.
CObjType Int();
CObjType Float();
CObjType Bool();
CObjType String();
CObjType Struct(int32_t index);
CObjType Delegate(int32_t index = 0);
CObjType Array(const CObjType& element);
CObjType RefInt();
CObjType RefString();
CObjType RefStruct(int32_t index);
CObjType Option(const CObjType& inner);
CObjType Wrap(const CObjType& target);
CObjType Void();  // the placeholder after a value of more than one word

// A variable list; a value of n words is followed by n-1 placeholders.
HeapVariables Vars(std::initializer_list<std::pair<std::string, CObjType>> list);

class CFakeHeapHost : public qeb43vm::IPageHeapHost {
public:
  // Returns the struct's index.
  int32_t AddStruct(const std::string& name, HeapVariables members, int32_t constructor = -1, int32_t destructor = -1);
  // Returns the function's number (numbers start at 1; 0 is no function).
  int32_t AddFunction(const std::string& name, HeapVariables variables = {}, bool nested = false);
  void SetGlobals(HeapVariables globals);

  int32_t GetStructCount() override { return int32_t(structs.size()); }
  const qeb43vm::SHeapStruct* GetStruct(int32_t index) override;
  const qeb43vm::SHeapFunction* GetFunction(int32_t number) override;
  int32_t FindFunctionBySignature(const std::string& signature) override;
  const HeapVariables* GetGlobals() override { return hasGlobals ? &globals : nullptr; }
  bool GetTableName(qeb43vm::EHeapNameTable table, int32_t index, std::string& name) override;
  int32_t FindTableName(qeb43vm::EHeapNameTable table, const std::string& name) override;
  bool RunMethod(int32_t function, int32_t structPage) override;
  int32_t GetCurrentLocalPage() override { return currentLocalPage; }
  void ReportError(const char* utf8Text) override { errors.emplace_back(utf8Text); }
  void ShowNotice(const char* utf8Text) override { errors.emplace_back(utf8Text); }

  std::vector<qeb43vm::SHeapStruct> structs;
  std::vector<qeb43vm::SHeapFunction> functions{qeb43vm::SHeapFunction{}};
  HeapVariables globals;
  bool hasGlobals = false;
  std::vector<std::string> delegateTypes{"Callback"};
  std::vector<std::string> enums{"Mode"};

  // Every method run, in order: (function, struct page).
  std::vector<std::pair<int32_t, int32_t>> methodCalls;
  // What a method does; the default succeeds and does nothing.
  std::function<bool(int32_t function, int32_t structPage)> onMethod;
  int32_t currentLocalPage = -1;
  std::vector<std::string> errors;
};

}  // namespace pagefixtures
