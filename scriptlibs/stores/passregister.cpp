/*
 * Keeps, for each integer register id, a set of numbers and a set of texts in memory, mirrored
 * into a save file, and offers them to scripts. A script call goes through a library row to
 * WithRegister, which finds the register in the process-wide table (making it on first use). It
 * then reaches CRegister, whose operations load the file lazily through EnsureLoaded, apply the
 * change and run the throttled write step Save. ReadRegisterFile and WriteRegisterFile turn the
 * sets into a storefile container body and back. CreateComponent must make the table before any
 * call finds a register, and DestroyRegisterTable destroys each register, whose destructor writes
 * it once more if it was loaded.
 */
#include "scriptlibs/stores/passregister.h"

#include <unordered_map>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "scriptlibs/stores/storefile.h"
#include "vm/hll/nativemachine.h"

namespace passregister {
namespace {

using RegisterTable = std::unordered_map<int32_t, std::unique_ptr<CRegister>>;

// A function-local static holder: it stays null until CreateComponent fills it, and GetRegister
// answers null while it is null.
std::unique_ptr<RegisterTable>& Table() {
  static std::unique_ptr<RegisterTable> table;
  return table;
}

// The main system's timer while a script call runs.  `usable` is false when
// a main system is there but serves no timer.
ITimer* FindTimer(bool& usable) {
  qeb43vm::INativeMachine* machine = qeb43vm::GetNativeMachine();
  IMainSystem* mainSystem = machine ? machine->GetMainSystem() : nullptr;
  ITimer* timer = common::Query<ITimer>(mainSystem);
  // Without a native machine or main system the timer is null but `usable` stays true, so loading
  // goes on and times read as 0.
  usable = mainSystem == nullptr || timer != nullptr;
  return timer;
}

uint32_t Now() {
  bool usable = false;
  ITimer* timer = FindTimer(usable);
  // Without a timer every time reads 0, so after the first recorded write the throttle holds later
  // changes back until a timer appears or teardown forces the write.
  return timer ? uint32_t(timer->GetTime()) : 0;
}

// A count whose top bit is set counts as 0.
int32_t Count(int32_t count) { return count < 0 ? 0 : count; }

}  // namespace

// ---- the file -------------------------------------------------------------------
bool ReadRegisterFile(const uint8_t* data, size_t size, SRegisterSets& sets) {
  // Emptied before any check, so a false return leaves only what was read before the damage.
  sets.numbers.clear();
  sets.texts.clear();
  if (size == 0)
    return true;
  std::vector<uint8_t> body;
  const storefile::EUnpack unpacked = storefile::UnpackContainer(kFileTag, kFileVersion, data, size, body);
  // kNoBody gives true with empty sets; kDamaged gives false.
  if (unpacked != storefile::EUnpack::kBody)
    return unpacked == storefile::EUnpack::kNoBody;
  fileimage::CFileImageAnalyser reader(body.data(), body.size());
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  // Every element takes bytes of the body: the counts bound nothing but the
  // loops, which end at the first short read.
  for (int32_t i = 0; i < Count(count); ++i) {
    int32_t value = 0;
    if (!reader.ReadInt32(value))
      return false;
    // Inserting into an ordered set drops duplicates and ignores the file's order.
    sets.numbers.insert(value);
  }
  if (!reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < Count(count); ++i) {
    std::string text;
    if (!reader.ReadCString(text))
      return false;
    sets.texts.insert(std::move(text));
  }
  return true;
}

bool WriteRegisterFile(const SRegisterSets& sets, std::vector<uint8_t>& file) {
  fileimage::CFileImageMaker body;
  // Counts go out as int32, matching the reader, which treats a negative count as 0.
  body.WriteInt32(int32_t(sets.numbers.size()));
  for (int32_t value : sets.numbers)
    body.WriteInt32(value);
  body.WriteInt32(int32_t(sets.texts.size()));
  for (const std::string& text : sets.texts)
    body.WriteCString(text);
  // The caller gets false when packing fails, and nothing is written then.
  return storefile::PackContainer(kFileTag, kFileVersion, body.GetBytes(), file);
}

// ---- one register ---------------------------------------------------------------
CRegister::CRegister() { savedata::CreateSaveData(m_saveData); }

CRegister::~CRegister() {
  // Setting dirty and forgetting the write time gets past both throttling returns in Save, so only
  // an unloaded register skips the write.
  m_dirty = true;
  m_writeTimeRecorded = false;
  Save();
}

bool CRegister::EnsureLoaded() {
  // This is checked on every call, even once loaded, so setting an empty name later makes every
  // operation fail with this notice.
  if (m_fileName.empty())
    return usernotice::Error(SJIS("ファイル名が登録されていない状態で機能が呼び出されました"));
  if (m_loaded)
    return true;
  bool usable = false;
  ITimer* timer = FindTimer(usable);
  // A failed load leaves m_loaded false, so the next call tries again from scratch;
  // ReadRegisterFile empties the sets first.
  if (!usable || !Load())
    return false;
  m_loaded = true;
  // Recording the load time starts the first interval here. For example, a load at 5000 and a
  // change at 8000 gives 3000 < 10000, so the change stays in memory.
  m_lastWriteTime = timer ? uint32_t(timer->GetTime()) : 0;
  m_writeTimeRecorded = true;
  return true;
}

bool CRegister::Load() {
  // A missing file is an empty register and counts as loaded; since m_dirty starts true, a later
  // write step will create the file.
  if (!m_saveData->Exists(m_fileName)) {
    m_sets = SRegisterSets();
    return true;
  }
  std::vector<uint8_t> file;
  // The notice answers false, so the register stays unloaded.
  if (!m_saveData->Read(m_fileName, file))
    return storefile::ReportReadFailure(m_fileName);
  return ReadRegisterFile(file.data(), file.size(), m_sets);
}

bool CRegister::Save() {
  if (!m_loaded || !m_dirty)
    return true;
  // Worked wrap: last write 4294967000 and now 500 give an unsigned difference of 796, so the
  // write still waits.
  const uint32_t now = Now();
  // A difference, so that a timer that started again never holds a change
  // back for longer than one interval.
  if (m_writeTimeRecorded && uint32_t(now - m_lastWriteTime) < kWriteInterval)
    return true;
  // The time is recorded before writing, so a failed write also waits a full interval before the
  // next attempt while m_dirty stays true.
  m_lastWriteTime = now;
  m_writeTimeRecorded = true;
  std::vector<uint8_t> file;
  if (!WriteRegisterFile(m_sets, file))
    return false;
  if (!m_saveData->Write(m_fileName, file))
    return storefile::ReportSaveFailure(m_fileName);
  // Cleared only after the save data accepted the file.
  m_dirty = false;
  return true;
}

// The write step runs even without a change, so a change that was held back earlier goes out once
// the interval has passed.
bool CRegister::Changed(bool changed) {
  if (changed)
    m_dirty = true;
  return Save();
}

// insert().second is true only for a new value. Adding a duplicate still answers the write step's
// result, so the return tells success, not novelty.
bool CRegister::Add(int32_t value) { return EnsureLoaded() && Changed(m_sets.numbers.insert(value).second); }

bool CRegister::Add(const std::string& text) { return EnsureLoaded() && Changed(m_sets.texts.insert(text).second); }

bool CRegister::Remove(int32_t value) { return EnsureLoaded() && Changed(m_sets.numbers.erase(value) != 0); }

bool CRegister::Remove(const std::string& text) { return EnsureLoaded() && Changed(m_sets.texts.erase(text) != 0); }

bool CRegister::Clear() {
  if (!EnsureLoaded())
    return false;
  // Worked out before clearing, so clearing an empty register does not mark it dirty.
  const bool changed = !m_sets.numbers.empty() || !m_sets.texts.empty();
  m_sets.numbers.clear();
  m_sets.texts.clear();
  return Changed(changed);
}

// A lookup never runs the write step.
bool CRegister::Contains(int32_t value) { return EnsureLoaded() && m_sets.numbers.count(value) != 0; }

bool CRegister::Contains(const std::string& text) { return EnsureLoaded() && m_sets.texts.count(text) != 0; }

// ---- the table --------------------------------------------------------------------
CRegister* GetRegister(int32_t id) {
  std::unique_ptr<RegisterTable>& table = Table();
  if (!table)
    return nullptr;
  // operator[] adds an empty slot for any id, negative ones included, and the next line fills it;
  // the table owns each register.
  std::unique_ptr<CRegister>& entry = (*table)[id];
  if (!entry)
    entry = std::make_unique<CRegister>();
  return entry.get();
}

bool CreateComponent() {
  // The old table goes first, so its loaded registers write their files before the new empty table
  // takes over.
  DestroyRegisterTable();
  Table() = std::make_unique<RegisterTable>();
  return true;
}

void DestroyRegisterTable() {
  // Moved out first, so Table() is already null while the registers are destroyed, and GetRegister
  // answers null during teardown.
  std::unique_ptr<RegisterTable> table = std::move(Table());
  if (!table)
    return;
  // Each register writes itself as it goes.
  while (!table->empty())
    table->erase(table->begin());
}

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Argument 0 is always the register id.
CRegister* RegisterOf(HLLArgs args) { return GetRegister(ArgAt(args, 0).GetInt()); }

template <class Operation>
CHLLValue WithRegister(HLLArgs args, Operation operation) {
  CRegister* entry = RegisterOf(args);
  // False when there is no table, otherwise the operation's own answer.
  return CHLLValue::ConstructBool(entry != nullptr && operation(*entry));
}

CHLLValue SetFileName(HLLArgs args) {
  // The comma operator makes this answer true whenever a register is found.
  return WithRegister(args, [&](CRegister& r) { return r.SetFileName(ArgAt(args, 1).GetString()), true; });
}
CHLLValue AddInt(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Add(ArgAt(args, 1).GetInt()); });
}
CHLLValue AddString(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Add(ArgAt(args, 1).GetString()); });
}
CHLLValue RemoveInt(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Remove(ArgAt(args, 1).GetInt()); });
}
CHLLValue RemoveString(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Remove(ArgAt(args, 1).GetString()); });
}
CHLLValue Clear(HLLArgs args) {
  return WithRegister(args, [](CRegister& r) { return r.Clear(); });
}
CHLLValue ExistsInt(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Contains(ArgAt(args, 1).GetInt()); });
}
CHLLValue ExistsString(HLLArgs args) {
  return WithRegister(args, [&](CRegister& r) { return r.Contains(ArgAt(args, 1).GetString()); });
}

// The script-visible names of this library and the function behind each.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"SetFileName", SetFileName},   {"AddInt", AddInt}, {"AddString", AddString}, {"RemoveInt", RemoveInt},
    {"RemoveString", RemoveString}, {"Clear", Clear},   {"ExistsInt", ExistsInt}, {"ExistsString", ExistsString},
};

}  // namespace

TAZRE_HLL_LIBRARY(PassRegister, kRows)

}  // namespace passregister
