/*
 * Calls HLL library dispatchers without a running program. CArgBuilder records each argument's
 * type and stack words in order. Build then runs GatherHLLArguments over those words for a void
 * function named "Probe" with those types, giving the CHLLArg list a dispatcher receives.
 * CHLLHarness owns the pages that string and array arguments live in, makes variables and reads
 * them back, and runs Call. Its other methods answer the host calls a library makes: they record
 * each call in public fields and answer from fields a test sets.
 */
#include "tests/support/hllharness.h"

#include <algorithm>
#include <cstring>

#include "vm/pages/arraypage.h"
#include "vm/pages/stringpage.h"
#include "vm/program/hllcall.h"

namespace hllharness {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;

namespace {
// A float travels as its raw bits in one word, and SlotFloat reads it back the same way; memcpy
// avoids reading through a wrongly typed pointer.
int32_t FloatBits(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
}  // namespace

// ---------------------------------------------------------------------------
CArgBuilder& CArgBuilder::Int(int32_t value) { return Typed(CObjType(qeb43vm::kTypeInt), {value}); }
CArgBuilder& CArgBuilder::Float(float value) { return Typed(CObjType(qeb43vm::kTypeFloat), {FloatBits(value)}); }
CArgBuilder& CArgBuilder::Bool(bool value) { return Typed(CObjType(qeb43vm::kTypeBool), {value ? 1 : 0}); }

CArgBuilder& CArgBuilder::String(const std::string& text) {
  // A string argument becomes a new string page, and its word is the page number.
  return Typed(CObjType(qeb43vm::kTypeString), {m_harness.Pages().CreateString(text)});
}

CArgBuilder& CArgBuilder::Page(const CObjType& type, int32_t page) { return Typed(type, {page}); }

// A reference takes two words, page then slot, in that order.
CArgBuilder& CArgBuilder::Ref(int32_t code, SSlot slot) { return Typed(CObjType(code), {slot.page, slot.slot}); }

CArgBuilder& CArgBuilder::Typed(const CObjType& type, std::vector<int32_t> words) {
  m_types.push_back(type);
  // Types and words are appended in call order. Build relies on the words matching the types, and
  // Generic lets a test push any words under any type code.
  m_words.insert(m_words.end(), words.begin(), words.end());
  return *this;
}

CArgBuilder& CArgBuilder::Generic(int32_t code, std::vector<int32_t> words) { return Typed(CObjType(code), words); }

qeb43vm::SHLLFunction CArgBuilder::Function() const {
  qeb43vm::SHLLFunction function;
  function.name = "Probe";
  function.returnType = CObjType(qeb43vm::kTypeVoid);
  function.argumentTypes = m_types;
  return function;
}

std::vector<CHLLArg> CArgBuilder::Build(int32_t kindOperand) {
  qeb43vm::CVectorWordStack stack;
  // Build copies m_words onto a fresh stack each time, so it can run more than once.
  stack.words = m_words;
  std::vector<CHLLArg> args;
  qeb43vm::GatherHLLArguments(Function(), kindOperand, stack, args);
  return args;
}

// ---------------------------------------------------------------------------
// ---------------------------------------------------------------------------
CHLLHarness::CHLLHarness() : m_pages(&m_host), m_tableScope(&m_pages), m_machineScope(this) {}

CHLLHarness::~CHLLHarness() = default;

int32_t CHLLHarness::NewString(const std::string& text) { return m_pages.CreateString(text); }

int32_t CHLLHarness::NewIntArray(const std::vector<int32_t>& values) {
  const int32_t page = m_pages.CreateArray(CObjType(qeb43vm::kTypeInt));
  qeb43vm::CArrayPage* array = m_pages.GetArrayPage(page);
  // An empty list gives an array with no elements allocated.
  if (!values.empty())
    array->AllocElements(int32_t(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i)
    array->SetInt(int32_t(i), values[i]);
  return page;
}

int32_t CHLLHarness::NewStringArray(const std::vector<std::string>& texts) {
  const int32_t page = m_pages.CreateArray(CObjType(qeb43vm::kTypeString));
  qeb43vm::CArrayPage* array = m_pages.GetArrayPage(page);
  if (!texts.empty())
    array->AllocElements(int32_t(texts.size()), false);
  for (size_t i = 0; i < texts.size(); ++i)
    array->SetString(int32_t(i), texts[i].c_str());
  return page;
}

int32_t CHLLHarness::NewEmptyArray(const CObjType& element) { return m_pages.CreateArray(element); }

// A variable is element 0 of a one-element array page, the page and slot a Ref argument takes.
SSlot CHLLHarness::NewIntVariable(int32_t value) { return SSlot{NewIntArray({value}), 0}; }

SSlot CHLLHarness::NewFloatVariable(float value) {
  const int32_t page = m_pages.CreateArray(CObjType(qeb43vm::kTypeFloat));
  qeb43vm::CArrayPage* array = m_pages.GetArrayPage(page);
  array->AllocElements(1, false);
  array->SetFloat(0, value);
  return SSlot{page, 0};
}

int32_t CHLLHarness::ReadSlot(SSlot slot) const {
  int32_t value = 0;
  // The result of GetPageSlot is ignored, so an unknown page or slot reads as 0.
  m_pages.GetPageSlot(slot.page, slot.slot, value);
  return value;
}

std::string CHLLHarness::PageText(int32_t page) const {
  qeb43vm::CStringPage* text = m_pages.GetStringPage(page);
  // A missing string page reads as "".
  return text ? std::string(text->Text()) : std::string();
}

std::vector<std::string> CHLLHarness::ArrayTexts(int32_t page) const {
  std::vector<std::string> texts;
  qeb43vm::CArrayPage* array = m_pages.GetArrayPage(page);
  if (!array)
    return texts;
  for (int32_t i = 0; i < array->Numof(); ++i) {
    IString* text = array->GetString(i);
    // A null element reads as "".
    texts.emplace_back(text ? text->c_str() : "");
  }
  return texts;
}

CHLLValue CHLLHarness::Call(qeb43vm::HLLDispatcher dispatcher, int index, std::vector<CHLLArg>& args) {
  CHLLValue result;
  CHLLValue* answer = dispatcher(&result, index, &args);
  // A dispatcher answers through the pointer it returns. Any other pointer, including null, gives
  // ConstructNone.
  if (answer != &result)
    return CHLLValue::ConstructNone();
  return result;
}

// ---------------------------------------------------------------------------
bool CHLLHarness::PumpMessages() {
  // Counts each call and returns pumpResult, so a test decides the answer.
  ++pumpCalls;
  return pumpResult;
}

bool CHLLHarness::ShowVMErrorBox(const std::string& text) {
  vmErrorTexts.push_back(text);
  return true;
}

std::string CHLLHarness::GetFrameFunctionName(int32_t depth) {
  // A depth outside frameNames gives "".
  return depth >= 0 && size_t(depth) < frameNames.size() ? frameNames[size_t(depth)] : std::string();
}

bool CHLLHarness::StartProfiler() {
  // Starting twice fails, as does stopping when not started.
  if (profiling)
    return false;
  profiling = true;
  return true;
}

bool CHLLHarness::StopProfiler() {
  if (!profiling)
    return false;
  profiling = false;
  return true;
}

bool CHLLHarness::ExistSaveFile(const std::string& name) {
  return std::find(saveFiles.begin(), saveFiles.end(), name) != saveFiles.end();
}

bool CHLLHarness::RemoveSaveFile(const std::string& name) {
  // Removing a name that is not there still succeeds.
  saveFiles.erase(std::remove(saveFiles.begin(), saveFiles.end(), name), saveFiles.end());
  return true;
}

bool CHLLHarness::CopySaveFile(const std::string& destination, const std::string& source) {
  if (!ExistSaveFile(source))
    return false;
  // The destination is added only when absent, so the list holds no duplicates.
  if (!ExistSaveFile(destination))
    saveFiles.push_back(destination);
  return true;
}

bool CHLLHarness::SaveGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                                  int32_t& count) {
  groupCalls.push_back(key + "|" + file + "|" + group);
  // The fixed counts, 2 here and 3 on load, let a test tell which call answered.
  count = 2;
  return true;
}

bool CHLLHarness::LoadGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                                  int32_t& count) {
  groupLoads.push_back(key + "|" + file + "|" + group);
  count = 3;
  return true;
}

bool CHLLHarness::WriteSaveLog(const std::string&, const std::string&, const std::string& log) {
  // An empty log is refused, and an empty savedLog reads as nothing saved, so an empty log never
  // round-trips.
  if (log.empty())
    return false;
  savedLog = log;
  return true;
}

bool CHLLHarness::ReadSaveLog(const std::string&, const std::string&, std::string& log) {
  if (savedLog.empty())
    return false;
  log = savedLog;
  return true;
}

bool CHLLHarness::RunMethod(int32_t function, int32_t object, std::vector<CHLLValue>& arguments, CHLLArg& result) {
  std::vector<int32_t> words;
  // Each argument is flattened with PushWords and recorded under the pair (function, object).
  for (const CHLLValue& argument : arguments)
    argument.PushWords(words);
  methodCalls.push_back({{function, object}, words});
  result.Adopt(CObjType(qeb43vm::kTypeInt), 0, methodResult, 0, 0);
  return true;
}

}  // namespace hllharness
