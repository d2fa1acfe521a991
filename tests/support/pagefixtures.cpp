/*
 * Provides type builders and a fake heap host for heap tests. The builders make CObjType values
 * from fixed codes, and the container builders give their type one sub type. Vars turns a list of
 * names and types into a variable table with filler slots for types of more than one word.
 * CFakeHeapHost keeps plain vectors of structs, functions, enum names and delegate names that
 * tests fill through AddStruct, AddFunction and SetGlobals. It answers the lookups from those
 * vectors and records every method run.
 */
#include "tests/support/pagefixtures.h"

namespace pagefixtures {

CObjType Int() { return CObjType(10); }
CObjType Float() { return CObjType(11); }
CObjType Bool() { return CObjType(47); }
CObjType String() { return CObjType(12); }
CObjType Struct(int32_t index) { return CObjType(13, index); }
CObjType Delegate(int32_t index) { return CObjType(63, index); }
namespace {
// Builds a type from the code and attaches sub as its only sub type, for the container builders
// below.
CObjType WithSubType(int32_t code, const CObjType& sub) {
  CObjType type(code);
  type.AddSubType(sub);
  return type;
}
}  // namespace

CObjType Array(const CObjType& element) { return WithSubType(79, element); }
CObjType RefInt() { return CObjType(18); }
CObjType RefString() { return CObjType(20); }
CObjType RefStruct(int32_t index) { return CObjType(21, index); }
CObjType Option(const CObjType& inner) { return WithSubType(86, inner); }
CObjType Wrap(const CObjType& target) { return CObjType::MakeWrap(target); }
CObjType Void() { return CObjType(0); }

// Each variable takes GetWordCount slots: the named entry comes first, then unnamed Void entries
// for the remaining words, so a 3-word type adds one named and two empty entries and shifts the
// indices of later variables by the same.
HeapVariables Vars(std::initializer_list<std::pair<std::string, CObjType>> list) {
  HeapVariables variables;
  for (const auto& [name, type] : list) {
    variables.push_back(SHeapVariable{name, type});
    for (int32_t i = 1; i < type.GetWordCount(); ++i)
      variables.push_back(SHeapVariable{"", Void()});
  }
  return variables;
}

int32_t CFakeHeapHost::AddStruct(const std::string& name, HeapVariables members, int32_t constructor,
                                 int32_t destructor) {
  // The returned index is the struct's position, which GetStruct and the Struct name table use.
  structs.push_back(qeb43vm::SHeapStruct{name, constructor, destructor, std::move(members)});
  return int32_t(structs.size() - 1);
}

int32_t CFakeHeapHost::AddFunction(const std::string& name, HeapVariables variables, bool nested) {
  // The signature is the name followed by "()", the form FindFunctionBySignature compares against.
  functions.push_back(qeb43vm::SHeapFunction{name, name + "()", nested, std::move(variables)});
  return int32_t(functions.size() - 1);
}

void CFakeHeapHost::SetGlobals(HeapVariables list) {
  globals = std::move(list);
  hasGlobals = true;
}

const qeb43vm::SHeapStruct* CFakeHeapHost::GetStruct(int32_t index) {
  return index >= 0 && size_t(index) < structs.size() ? &structs[size_t(index)] : nullptr;
}

const qeb43vm::SHeapFunction* CFakeHeapHost::GetFunction(int32_t number) {
  // Index 0 is never returned, so a function must sit at index 1 or higher to be found here or by
  // FindFunctionBySignature.
  return number >= 1 && size_t(number) < functions.size() ? &functions[size_t(number)] : nullptr;
}

int32_t CFakeHeapHost::FindFunctionBySignature(const std::string& signature) {
  for (size_t i = 1; i < functions.size(); ++i) {
    if (functions[i].signature == signature)
      return int32_t(i);
  }
  return -1;
}

bool CFakeHeapHost::GetTableName(qeb43vm::EHeapNameTable table, int32_t index, std::string& name) {
  std::vector<std::string> names;
  // Struct names come from the structs themselves; Delegate reads delegateTypes and every other
  // table reads enums.
  if (table == qeb43vm::EHeapNameTable::Struct) {
    for (const auto& s : structs)
      names.push_back(s.name);
  } else {
    names = table == qeb43vm::EHeapNameTable::Delegate ? delegateTypes : enums;
  }
  if (index < 0 || size_t(index) >= names.size())
    return false;
  name = names[size_t(index)];
  return true;
}

int32_t CFakeHeapHost::FindTableName(qeb43vm::EHeapNameTable table, const std::string& name) {
  // Walks indices from 0 until GetTableName runs out and returns the first match, so a duplicate
  // name resolves to the lower index and a missing one to -1.
  for (int32_t i = 0;; ++i) {
    std::string candidate;
    if (!GetTableName(table, i, candidate))
      return -1;
    if (candidate == name)
      return i;
  }
}

bool CFakeHeapHost::RunMethod(int32_t function, int32_t structPage) {
  // Every call is recorded before the callback runs, including calls onMethod then fails; with no
  // callback the run reports success.
  methodCalls.emplace_back(function, structPage);
  return onMethod ? onMethod(function, structPage) : true;
}

}  // namespace pagefixtures
