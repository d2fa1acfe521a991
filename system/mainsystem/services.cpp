/*
 * Implements the main system's small service objects. A clock measures milliseconds from its
 * latest reset. A list holds interface objects until it is cleared. Two independent name-to-value
 * string tables share one set of static helpers. The version text comes from the game folder's
 * "Version.txt", or is formatted from the version number when that file is missing or empty.
 */
#include "system/mainsystem/services.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/globals/globals.h"
#include "base/thread.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {
namespace {

uint32_t Now() { return thread::GetMonotonicTime(); }

}  // namespace

// Subtracting as unsigned before the cast means a wrap of the 32-bit clock still gives the right
// span, for spans under 2^31 ms. Before the first Reset the base is 0, so the answer is the
// clock's own reading.
int CTimer::GetTime() { return static_cast<int>(Now() - m_base); }

void CTimer::Reset() { m_base = Now(); }

void CSetCallback::SetCallback(IInterface* object) { m_objects.emplace_back(object, common::AdoptRef); }

void CSetCallback::Clear() {
  // Taken out first: a finalizer may register again while being released.
  std::vector<common::CInterfacePtr<IInterface>> objects;
  objects.swap(m_objects);
  for (auto& object : objects)
    object.Release();
}

void CSystemVariable::Clear() {
  m_first.clear();
  m_second.clear();
}

bool CSystemVariable::Has(const Table& table, const char* name) { return name && table.count(name) != 0; }

void CSystemVariable::Put(Table& table, const char* name, const char* value) {
  if (!name)
    return;
  // A null value is stored as an empty string, so the name exists afterwards.
  table[name] = value ? value : "";
}

const char* CSystemVariable::Find(const Table& table, const char* name) {
  if (!name)
    return "";
  const auto found = table.find(name);
  // The pointer stays valid only until this entry's value is set again or the entry is erased.
  return found == table.end() ? "" : found->second.c_str();
}

// Index order is the unordered map's iteration order, which an insertion that rehashes can change;
// reaching an entry walks index steps.
const char* CSystemVariable::At(const Table& table, int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size())
    return "";
  auto entry = table.begin();
  std::advance(entry, index);
  return entry->second.c_str();
}

void CSystemVariable::Remove(Table& table, const char* name) {
  if (name)
    table.erase(name);
}

std::string FormatVersionNumber(int version) {
  char text[32];
  // Example: 105 gives "1.05" and 1234 gives "12.34".
  std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
  return text;
}

std::string ComposeVersionText(int version) {
  std::string data;
  // A version text is one short line; a bigger file is not read.
  constexpr uint32_t kMaxVersionFileBytes = 64u << 10;
  // The copy through c_str cuts the text at its first zero byte; a read failure, a file over 64
  // KiB or an empty file falls back to the number.
  if (ReadWholeFile(JoinPath(globals::GameFolder(), "Version.txt"), data, kMaxVersionFileBytes) && !data.empty())
    return std::string(data.c_str());
  return FormatVersionNumber(version);
}

}  // namespace mainsystem
