// Program image lookups.
#include "vm/program/ainfile.h"

#include <cstring>
#include <iterator>

namespace qeb43vm {
namespace {

// Each image's constructor sets this, and only the destructor of the image it names clears it: if
// two images are created and the newer one is destroyed, the pointer is null even while the older
// one lives.
const CAinFile* g_currentImage = nullptr;

template <class T>
const T* At(const std::vector<T>& table, int32_t number) {
  // The bounds check every numbered table shares: a negative or past-the-end number gives null
  // instead of a read outside the vector.
  if (number < 0 || static_cast<size_t>(number) >= table.size())
    return nullptr;
  return &table[number];
}

}  // namespace

CAinFile::CAinFile() { g_currentImage = this; }

CAinFile::~CAinFile() {
  if (g_currentImage == this)
    g_currentImage = nullptr;
}

const CAinFile* CAinFile::GetCurrent() { return g_currentImage; }

const SFunction* CAinFile::GetFunction(int32_t number) const { return At(m_functions, number); }
const SFunction* CAinFile::GetDelegateType(int32_t number) const { return At(m_delegateTypes, number); }
const SStruct* CAinFile::GetStruct(int32_t number) const { return At(m_structs, number); }
const std::string* CAinFile::GetEnumName(int32_t number) const { return At(m_enumNames, number); }
const SHLLLibrary* CAinFile::GetLibrary(int32_t number) const { return At(m_libraries, number); }
const SSwitchTable* CAinFile::GetSwitchTable(int32_t number) const { return At(m_switchTables, number); }

const SFunction* CAinFile::FindFunction(const std::string& name) const {
  auto it = m_functionNames.find(name);
  // The loader drops any name it found on more than one function from the map, so such names give
  // null here.
  return it == m_functionNames.end() ? nullptr : GetFunction(it->second);
}

const SFunction* CAinFile::FindFunctionAt(uint32_t codeOffset) const {
  // Finds the function with the greatest code offset not above codeOffset. With functions at 0 and
  // 100, offset 150 gives the one at 100, and an offset below the first gives null.
  auto it = m_codeOffsets.upper_bound(codeOffset);
  if (it == m_codeOffsets.begin())
    return nullptr;
  return GetFunction(std::prev(it)->second);
}

bool CAinFile::FindFunctionBySignature(const std::string& signature, int32_t& number) const {
  auto it = m_functionSignatures.find(signature);
  if (it == m_functionSignatures.end())
    return false;
  number = it->second;
  return true;
}

int32_t CAinFile::FindDelegateType(const std::string& name) const {
  for (size_t i = 0; i < m_delegateTypes.size(); ++i)
    if (m_delegateTypes[i].name == name)
      return static_cast<int32_t>(i);
  return -1;
}

const SStruct* CAinFile::FindStruct(const std::string& name) const {
  auto it = m_structNames.find(name);
  return it == m_structNames.end() ? nullptr : GetStruct(it->second);
}

int32_t CAinFile::FindEnum(const std::string& name) const {
  for (size_t i = 0; i < m_enumNames.size(); ++i)
    if (m_enumNames[i] == name)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t CAinFile::FindGroup(const std::string& name) const {
  // An empty name is never a group, even when the list holds an empty name.
  if (name.empty())
    return -1;
  for (size_t i = 0; i < m_groupNames.size(); ++i)
    if (m_groupNames[i] == name)
      return static_cast<int32_t>(i);
  return -1;
}

const SHLLFunction* CAinFile::GetHLLFunction(int32_t library, int32_t function) const {
  const SHLLLibrary* lib = GetLibrary(library);
  return lib ? At(lib->functions, function) : nullptr;
}

std::string CAinFile::GetMessageText(int32_t number) const {
  const std::string* stored = At(m_messages, number);
  return stored ? UnscrambleMessage(*stored) : std::string();
}

std::string CAinFile::GetStringConstant(int32_t number) const {
  const int32_t* offset = At(m_stringOffsets, number);
  // Each number maps to its string's start in the pool; a number or offset out of range gives an
  // empty string.
  if (!offset || *offset < 0 || static_cast<size_t>(*offset) >= m_stringPool.size())
    return {};
  // The pool ends every string with a zero byte, so strlen stays inside it.
  return std::string(m_stringPool.c_str() + *offset);
}

std::string BuildSignatureText(const SFunction& function) {
  std::string text = function.name + "(";
  bool first = true;
  // Only the first argumentCount variables are argument words, and entries of code kTypeVoid are
  // skipped, so a value spread over two words shows as one type in the text.
  const size_t words = function.argumentCount < 0 ? 0 : static_cast<size_t>(function.argumentCount);
  for (size_t i = 0; i < words && i < function.variables.size(); ++i) {
    const CObjType& type = function.variables[i].type;
    if (type.GetCode() == kTypeVoid)
      continue;
    if (!first)
      text += ", ";
    text += type.ToText();
    first = false;
  }
  return text + ")";
}

std::string BuildSignatureText(const std::string& name, const std::vector<int32_t>& codes) {
  std::string text = name + "(";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i)
      text += ", ";
    // Each code becomes a CObjType of its own, and the types are joined with a comma and a space
    // in the order given.
    text += CObjType(codes[i]).ToText();
  }
  return text + ")";
}

std::string ScrambleMessage(const std::string& text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + static_cast<uint8_t>(i) + kMessageScrambleKey);
  return out;
}

std::string UnscrambleMessage(const std::string& stored) {
  std::string out(stored);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) - static_cast<uint8_t>(i) - kMessageScrambleKey);
  return out;
}

}  // namespace qeb43vm
