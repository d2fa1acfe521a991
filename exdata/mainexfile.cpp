/*
 * Holds one process-wide state that maps numbers to EX readers: the main reader list, a number
 * allocator starting at kFirstFileNumber, the readers stored under each number, the paths of files
 * loaded from disk, and the readers put before the main data under script-given names.
 * CreateComponent must run first; without the state most functions answer false, -1, null or an
 * empty pointer, or do nothing. LoadMainEXFile fills the main list and stores it under 0,
 * LoadEXFileByPath and AddEXReader take new numbers, and AddMainEXFile and AddMainEXTextFile go
 * through AddInFront. SaveLoadedFiles packs the added names and loaded paths into a script int
 * array, and RestoreLoadedFiles unpacks it and loads each file again.
 */
#include "exdata/mainexfile.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/idmanager.h"
#include "base/path.h"
#include "exdata/exbinary.h"
#include "exdata/exfile.h"
#include "exdata/exreaderwrappers.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "vm/pages/vminterfaces.h"

namespace mainexfile {

namespace {

// Numbers below this one belong to the engine's own lists.
constexpr int32_t kFirstFileNumber = 2;

struct SState {
  common::CInterfacePtr<IEXReaderList> mainList;
  // The second argument equals the count of the numbers kFirstFileNumber through INT32_MAX, that
  // is INT32_MAX - 1 numbers from 2 up.
  common::CIDManager numbers{kFirstFileNumber, INT32_MAX - kFirstFileNumber + 1};
  // Number 0 holds the main list once LoadMainEXFile has run; emplace never overwrites a key, so
  // writers release a number before storing under it.
  std::unordered_map<int32_t, common::CInterfacePtr<IEXReader>> readers;
  // Ordered by number, so SaveLoadedFiles writes entries in ascending number order;
  // ReleaseEXReaderByID erases every path of a number at once.
  std::multimap<int32_t, std::string> paths;  // files loaded by path, per number
  // Files added in front of the main data, by the name the script gave.
  std::map<std::string, common::CInterfacePtr<IEXReader>> addedFiles;
  std::map<std::string, common::CInterfacePtr<IEXReader>> addedTextFiles;
};

// A function-local static; the pointer stays null until CreateComponent and is null again after
// DestroyComponent.
std::unique_ptr<SState>& State() {
  static std::unique_ptr<SState> state;
  return state;
}

// Steps 3 to 5 of adding a file: the reader replaces the one added before
// under the same name, then goes to the front of the main list.
bool AddInFront(std::map<std::string, common::CInterfacePtr<IEXReader>>& added, const std::string& name,
                common::CInterfacePtr<IEXReader> reader) {
  SState* state = State().get();
  if (!state)
    return false;
  const common::CInterfacePtr<IEXReaderList> list = state->mainList;
  // A name added before has its old reader taken out of the main list first, so one name never
  // puts two readers in front.
  const auto old = added.find(name);
  if (old != added.end()) {
    if (list)
      list->Remove(old->second.Get());
    added.erase(old);
  }
  // Taken before the move, because reader is empty once it has moved into the map; the map's
  // reference is what keeps raw alive.
  IEXReader* raw = reader.Get();
  added.emplace(name, std::move(reader));
  // The reader stays recorded under the name even when there is no main list or AddFront fails,
  // and the call then answers false.
  return list && list->AddFront(raw);
}

}  // namespace

// ===========================================================================
// Lifecycle
// ===========================================================================

bool CreateComponent() {
  // Tearing down first means a restart drops every old reader before the new state is installed.
  DestroyComponent();
  auto state = std::make_unique<SState>();
  // A null list is kept as is; LoadMainEXFile and AddInFront then answer false.
  state->mainList = exfile::CreateEXReaderList();
  State() = std::move(state);
  return true;
}

void DestroyComponent() {
  // Moved out first, so State() is already null while the readers below are released, and the
  // state itself is freed when this function returns.
  std::unique_ptr<SState> state = std::move(State());
  if (!state)
    return;
  // Undoes the SetMainSystem call made by LoadMainEXFile.
  exfile::SetMainSystem(nullptr);
  state->addedFiles.clear();
  state->addedTextFiles.clear();
  state->readers.clear();
  state->paths.clear();
  state->mainList.Release();
}

bool ComponentExists() { return State() != nullptr; }

common::CInterfacePtr<IEXReaderList> GetMainEXReaderList() {
  SState* state = State().get();
  return state ? state->mainList : common::CInterfacePtr<IEXReaderList>();
}

// ===========================================================================
// The main data
// ===========================================================================

bool LoadMainEXFile(IMainSystem* mainSystem) {
  SState* state = State().get();
  if (!state || !mainSystem)
    return false;
  // Without the start-up settings interface there is no code name to build the file name from, so
  // loading stops before anything is set.
  auto* ini = common::Query<IQeb40Ini2>(mainSystem);
  if (!ini)
    return false;
  auto* debugMode = common::Query<IDebugMode>(mainSystem);
  // A main system without IDebugMode counts as not in debug mode.
  const bool debug = debugMode && debugMode->IsDebugMode();
  // Set before the list check, so the main system stays set even when a later step fails.
  exfile::SetMainSystem(mainSystem);

  const common::CInterfacePtr<IEXReaderList> list = state->mainList;
  if (!list)
    return false;
  const char* codeName = ini->GetCodeName();
  const std::string mainFile =
      filesystem::MakeCurrentDirectoryPath(common::RemoveExtension(codeName ? codeName : "") + "EX.ex");
  if (!list->AddBack(exfile::LoadBinaryEXReader(mainFile).Get()))
    return false;

  // The first folder goes in front of the compiled file and the last folder behind it.
  if (debug) {
    filesystem::CFilePath first;
    first.SetDebugDataFirst();
    first.AddBackslash();
    first += "EX";
    if (!list->AddFront(exfile::LoadEXReaderFromFolder(first.Get()).Get()))
      return false;
    filesystem::CFilePath last;
    last.SetDebugDataLast();
    last.AddBackslash();
    last += "EX";
    if (!list->AddBack(exfile::LoadEXReaderFromFolder(last.Get()).Get()))
      return false;
  }
  // Storing under 0 releases whatever reader 0 held before.
  SetEXReaderByID(0, list.Get());
  return true;
}

bool AddMainEXFile(const std::string& name) {
  // For example Data.txt becomes Data.ex; the map key stays the name as given, so the same name
  // replaces its earlier file.
  const std::string path = common::RemoveExtension(name) + ".ex";
  if (!State() || !exfile::IsExistingFile(path))
    return false;
  return AddInFront(State()->addedFiles, name, exfile::LoadBinaryEXReader(path));
}

bool AddMainEXTextFile(const std::string& name) {
  if (!State())
    return false;
  // No existence check here: the name is handed to LoadEXReader unchanged.
  return AddInFront(State()->addedTextFiles, name, exfile::LoadEXReader(name));
}

// ===========================================================================
// Readers by number
// ===========================================================================

void SetEXReaderByID(int32_t number, IEXReader* reader) {
  SState* state = State().get();
  if (!state)
    return;
  // Releasing also erases the number's path entries, so a reader stored over a loaded file is no
  // longer written by SaveLoadedFiles.
  ReleaseEXReaderByID(number);
  if (!reader)
    return;
  state->readers.emplace(number, common::CInterfacePtr<IEXReader>(reader));
  // Marks the number so Allocate will not hand it out later, including a number that was stored
  // directly and never allocated.
  state->numbers.MarkUsed(number);
}

int32_t AddEXReader(IEXReader* reader) {
  SState* state = State().get();
  if (!state || !reader)
    return -1;
  // A negative result from Allocate means no number is left and is passed back unchanged.
  const int32_t number = state->numbers.Allocate();
  if (number >= 0)
    SetEXReaderByID(number, reader);
  return number;
}

void ReleaseEXReaderByID(int32_t number) {
  SState* state = State().get();
  if (!state)
    return;
  // The number is not given back to the allocator, so it is never handed out again.
  state->readers.erase(number);
  state->paths.erase(number);
}

IEXReader* GetEXReaderByID(int32_t number) {
  SState* state = State().get();
  if (!state)
    return nullptr;
  const auto it = state->readers.find(number);
  // Borrowed: valid only until the number is released or replaced or the component is destroyed.
  return it == state->readers.end() ? nullptr : it->second.Get();
}

int32_t LoadEXFileByPath(const std::string& path) {
  SState* state = State().get();
  std::vector<uint8_t> bytes;
  // Files that cannot be read or exceed kMaxImageBytes fail before a number is taken.
  if (!state || !filesystem::ReadFileToVector(path, bytes, exfile::CEXBinaryAnalyser::kMaxImageBytes))
    return -1;
  const common::CInterfacePtr<IEXReader> reader = exfile::CreateEXReaderFromImage(bytes.data(), bytes.size());
  if (!reader)
    return -1;
  // Allocated only after a reader exists, so a failed load uses up no number.
  const int32_t number = state->numbers.Allocate();
  if (number < 0)
    return -1;
  SetEXReaderByID(number, reader.Get());
  // Recorded after SetEXReaderByID, since that call erases the number's earlier paths.
  state->paths.emplace(number, path);
  return number;
}

std::string GetString(const std::string& name, const std::string& defaultText, int32_t number) {
  // The wrapper is given null when the number holds no reader.
  return common::CEXTreeReader(GetEXReaderByID(number)).GetString(name, defaultText);
}

int32_t GetArrayInt(const std::string& name, int32_t index, int32_t defaultValue, int32_t number) {
  IEXReader* reader = GetEXReaderByID(number);
  return common::CEXArrayReader(reader ? reader->GetArray(name.c_str()) : nullptr).GetInt(index, defaultValue);
}

// ===========================================================================
// Saving and restoring the loaded files
// ===========================================================================
//
// The state is a byte string, integers little-endian:
//   count A, A names (zero-ended) of added compiled files, in name order;
//   count B, B names of added text files;
//   count C, C entries (number, zero-ended path) of files loaded by path.
// It travels in a script int array of L / 4 + 1 elements, element k holding
// bytes 4k .. 4k+3; the bytes after L are 0.

namespace {

struct SSavedFiles {
  std::vector<std::string> files;
  std::vector<std::string> textFiles;
  std::vector<std::pair<int32_t, std::string>> loaded;
};

bool ReadNames(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& names) {
  int32_t count = 0;
  // A negative count is refused before any name is read; names are appended to whatever the vector
  // already holds.
  if (!reader.ReadInt32(count) || count < 0)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!reader.ReadCString(name))
      return false;
    names.push_back(std::move(name));
  }
  return true;
}

bool ParseSavedFiles(const std::vector<uint8_t>& bytes, SSavedFiles& saved) {
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  if (!ReadNames(reader, saved.files) || !ReadNames(reader, saved.textFiles))
    return false;
  int32_t count = 0;
  if (!reader.ReadInt32(count) || count < 0)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    std::string path;
    if (!reader.ReadInt32(number) || !reader.ReadCString(path))
      return false;
    saved.loaded.emplace_back(number, std::move(path));
  }
  // Returns without checking that the data has ended, so the zero padding after the last entry is
  // ignored.
  return true;
}

// A file loaded by path goes back under its number.  Numbers below the
// first file number are refused: they would replace the main list or the
// 3D engine's list.
bool RestoreLoadedFile(int32_t number, const std::string& path) {
  if (number < kFirstFileNumber)
    return false;
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(path, bytes, exfile::CEXBinaryAnalyser::kMaxImageBytes))
    return false;
  const common::CInterfacePtr<IEXReader> reader = exfile::CreateEXReaderFromImage(bytes.data(), bytes.size());
  if (!reader)
    return false;
  // Replaces whatever the number holds now and marks it used, so later allocations skip it.
  SetEXReaderByID(number, reader.Get());
  State()->paths.emplace(number, path);
  return true;
}

}  // namespace

bool SaveLoadedFiles(qeb43vm::IVMArray* array) {
  SState* state = State().get();
  if (!state || !array)
    return false;
  fileimage::CFileImageMaker maker;
  for (const auto* added : {&state->addedFiles, &state->addedTextFiles}) {
    maker.WriteInt32(static_cast<int32_t>(added->size()));
    for (const auto& entry : *added)
      maker.WriteCString(entry.first);
  }
  maker.WriteInt32(static_cast<int32_t>(state->paths.size()));
  for (const auto& [number, path] : state->paths) {
    maker.WriteInt32(number);
    maker.WriteCString(path);
  }

  std::vector<uint8_t> bytes = maker.GetBytes();
  // Always one word more than the whole words: 13 bytes give 4 words with 3 zero bytes of padding,
  // and 12 bytes also give 4 words, the last all zero. An empty state writes three zero counts, 12
  // bytes, so 4 words.
  const size_t words = bytes.size() / 4 + 1;
  if (words > size_t{INT32_MAX} || !array->Alloc(static_cast<int32_t>(words)))
    return false;
  bytes.resize(words * 4, 0);
  for (size_t k = 0; k < words; ++k) {
    // Little-endian: bytes 01 02 00 00 at 4k become the word 0x201, that is 513.
    const uint32_t word = uint32_t{bytes[4 * k]} | uint32_t{bytes[4 * k + 1]} << 8 | uint32_t{bytes[4 * k + 2]} << 16 |
                          uint32_t{bytes[4 * k + 3]} << 24;
    // The cast keeps the bit pattern; a word with its top bit set is stored as a negative int.
    if (!array->SetInt(static_cast<int32_t>(k), static_cast<int32_t>(word)))
      return false;
  }
  return true;
}

bool RestoreLoadedFiles(qeb43vm::IVMArray* array) {
  if (!State() || !array)
    return false;
  // A negative element count is treated as an empty array.
  const int32_t words = array->Numof();
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(words > 0 ? words : 0) * 4);
  for (int32_t k = 0; k < words; ++k) {
    const int32_t* slot = array->GetIntPointer(k);
    // A missing element aborts before anything is parsed or loaded.
    if (!slot)
      return false;
    const auto word = static_cast<uint32_t>(*slot);
    // Low byte first, the reverse of the packing in SaveLoadedFiles.
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  SSavedFiles saved;
  // The whole string is parsed before any file is loaded, so malformed data changes nothing.
  if (!ParseSavedFiles(bytes, saved))
    return false;

  // Names whose file is not found are skipped; a failed add stops the restore and leaves the files
  // added so far in place. Each name goes to the front in name order, so after restoring a and b,
  // b sits before a.
  for (const std::string& name : saved.files)
    if (exfile::IsExistingFile(name) && !AddMainEXFile(name))
      return false;
  for (const std::string& name : saved.textFiles)
    if (exfile::IsExistingFile(name) && !AddMainEXTextFile(name))
      return false;
  // Loaded files go back under their saved numbers after all added files; the first failure stops
  // the rest.
  for (const auto& [number, path] : saved.loaded)
    if (!RestoreLoadedFile(number, path))
      return false;
  return true;
}

}  // namespace mainexfile
