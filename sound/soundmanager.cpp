/*
 * Locates sound bytes by name, with each sound's group and loop points, and runs the numbered
 * channels and the channel sets. Initialize opens the sources once: the sound archive, its
 * "timemap_" info tables and, in debug mode, the two debug folders. Only after that does it give
 * the shared channel list its factory and the volume changer that list. Bytes and information are
 * looked up in the first folder, then the archive, then the last folder. Every load passes the
 * channel through ApplyVolume, so its effective volume comes from the volume changer.
 */
#include "sound/soundmanager.h"

#include <cstdio>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "exdata/exfile.h"
#include "interfaces/iafafactory.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"
#include "sound/soundvolume.h"
#include "sound/wavdata.h"

namespace kiwi {

namespace {

// A sound file of the debug folder is read whole, also when it is then
// streamed; a file above this is refused before it is read.
constexpr uint32_t kMaxSoundFileBytes = 1u << 30;

}  // namespace

// ---- debug sound folders --------------------------------------------------------

void CDebugSoundFolder::Scan(const std::string& folder, int32_t group) {
  // A folder name that starts with a number sets the group for its tree: "03_BGM" gives 3, while
  // "BGM" keeps the caller's group, and the value passes down to subfolders unless one names its
  // own.
  const std::string own = common::GetFileName(folder);
  int number = 0;
  if (std::sscanf(own.c_str(), "%d", &number) == 1)
    group = number;
  // Files are added before subfolders are scanned, and AddFile keeps the first file, so a name in
  // a folder wins over the same name deeper down.
  for (const std::string& file : filesystem::ListFiles(folder))
    AddFile(folder + "\\" + file, group);
  for (const std::string& sub : filesystem::ListFolders(folder))
    Scan(folder + "\\" + sub, group);
}

void CDebugSoundFolder::AddFile(const std::string& path, int32_t group) {
  const std::string name = common::RemoveExtension(common::GetFileName(path));
  // Names are compared in their own case here, unlike the lower-cased keys of the archive table.
  if (m_files.contains(name)) {
    DebugPrint(SJIS("デバッグサウンドフォルダ内で重複が発生しています【") + name + SJIS("】\n"));
    return;
  }
  m_files[name] = path;
  SSoundInfo& info = m_infos[name];
  info.group = group;
  // Loop points come from the file itself, and the group comes from the folder scan.
  ReadLoopPoints(path, info.loopStart, info.loopEnd);
}

common::CInterfacePtr<IMemory> CDebugSoundFolder::OpenSound(const std::string& name) const {
  auto it = m_files.find(name);
  if (it == m_files.end())
    return {};
  // Reads the whole file into memory on each call and refuses a file above kMaxSoundFileBytes.
  return filesystem::ReadFileToMemory(it->second, kMaxSoundFileBytes);
}

const SSoundInfo* CDebugSoundFolder::FindInfo(const std::string& name) const {
  auto it = m_infos.find(name);
  return it == m_infos.end() ? nullptr : &it->second;
}

bool ReadSoundInfoTable(IEXReader* reader, std::unordered_map<std::string, SSoundInfo>& infos) {
  IEXTableReader* table = reader ? reader->GetTable("SoundInfo") : nullptr;
  if (!table)
    return false;
  const int rows = table->GetRowCount();
  for (int row = 0; row < rows; ++row) {
    common::CStringWrapper name;
    table->GetString(&name, row, 0, "");
    // Keys are lower-cased, and a name repeated in a later row or a later table overwrites the
    // earlier values.
    SSoundInfo& info = infos[common::ToLowerSJIS(name.str())];
    info.group = table->GetInt(row, 1, 0);
    info.loopStart = table->GetInt(row, 2, 0);
    info.loopEnd = table->GetInt(row, 3, 0);
  }
  return true;
}

// ---- manager ----------------------------------------------------------------------

CSoundManager::CSoundManager(CVolumeChanger* volumeChanger)
    : m_channelList(std::make_unique<CSoundChannelList>()),
      m_channelMap(*m_channelList),
      m_setTable(*m_channelList),
      m_volumeChanger(volumeChanger) {}

CSoundManager::~CSoundManager() {
  // Channels are cleared while the changer still has the list, then the changer is detached so it
  // never holds the list after this object frees it.
  m_setTable.Clear();
  m_channelMap.Clear();
  if (m_volumeChanger)
    m_volumeChanger->SetChannelList(nullptr);
}

bool CSoundManager::Initialize(ISoundBufferFactory* factory, ITimer* timer) {
  // Fails on a second call, on any source failure, or when the shared list already has a factory;
  // the changer gets the list only after the sources have opened.
  if (m_initialized || !OpenSoundSources() || m_channelList->HasFactory())
    return false;
  m_channelList->SetFactory(factory, timer);
  if (m_volumeChanger)
    m_volumeChanger->SetChannelList(m_channelList.get());
  m_initialized = true;
  return true;
}

bool CSoundManager::OpenSoundSources() {
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  auto* ini = common::Query<IQeb40Ini2>(mainSystem);
  const char* codeName = ini ? ini->GetCodeName() : nullptr;
  if (!codeName)
    return false;
  // An archive that is already open refuses a second open. A code name "Title.ext" gives the
  // prefix "Title", so the files tried are "TitleSound.afa" and "TitleVoice.afa".
  if (m_soundArchive.IsNotNull() || !OpenSoundArchives(common::RemoveExtension(codeName)))
    return false;
  if (!LoadTimeMaps())
    return false;
  auto* debugMode = common::Query<IDebugMode>(mainSystem);
  if (debugMode && debugMode->IsDebugMode()) {
    m_firstFolder = std::make_unique<CDebugSoundFolder>();
    // Each folder is scanned with group -1, so only numbered folder names give a group.
    m_firstFolder->Scan(filesystem::MakeCurrentDirectoryPath("DebugData\\01_First\\Sound"), -1);
    m_lastFolder = std::make_unique<CDebugSoundFolder>();
    m_lastFolder->Scan(filesystem::MakeCurrentDirectoryPath("DebugData\\02_Last\\Sound"), -1);
  }
  return true;
}

bool CSoundManager::OpenSoundArchives(const std::string& prefix) {
  IAFAFactory* factory = afafactory::GetAFAFactory();
  if (!factory)
    return false;
  // Both files open into the same archive number, so their entries are searched as one. An absent
  // file is skipped, and one that fails to open stops the start with a notice.
  for (const char* name : {"Sound.afa", "Voice.afa"}) {
    const std::string path = prefix + name;
    if (!filesystem::FileExistsInCurrentDirectory(path))
      continue;
    if (!factory->Open(kAFANumberSound, path.c_str())) {
      usernotice::Error(SJIS("AFAファイル【 ") + path + SJIS(" 】の読み込みに失敗しました"));
      return false;
    }
    // Joins the opened paths with " / ", used only for the notices.
    m_soundArchiveNames += (m_soundArchiveNames.empty() ? "" : " / ") + path;
  }
  m_soundArchive.Reset(factory->GetFile(kAFANumberSound));
  return true;
}

bool CSoundManager::LoadTimeMaps() {
  IAFAFile* archive = m_soundArchive.Get();
  // No archive, or no "timemap_" entries, is not an error, and the manager starts with an empty
  // info table.
  if (!archive)
    return true;
  const int32_t count = archive->FindPrefix("timemap_");
  if (count <= 0)
    return true;
  // The search's result list is replaced by later searches: take the names first.
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    common::CStringWrapper name;
    archive->GetResultName(&name, i);
    names.push_back(name.str());
  }
  int tables = 0;
  std::string unread;  // the first entry that could not be read
  // An unreadable entry is skipped, and only the first one is remembered. Empty entries are
  // skipped too, and a reader that fails to build ends the start at once.
  for (const std::string& name : names) {
    auto memory = common::AdoptInterface(archive->ReadAll(name.c_str()));
    if (memory.IsNull() && unread.empty())
      unread = name;
    if (memory.IsNull() || memory->GetSize() <= 0)
      continue;
    auto reader = exfile::CreateBinaryEXReader(memory->GetData(), static_cast<size_t>(memory->GetSize()),
                                               m_soundArchiveNames + "\\" + name);
    if (reader.IsNull())
      return false;  // the analysis showed its log, which names the archive and the entry
    if (ReadSoundInfoTable(reader.Get(), m_soundInfo))
      ++tables;
  }
  // Success needs at least one table. Otherwise the notice names the first unreadable entry or,
  // when every entry was read, the first entry; names is not empty because count was above 0.
  return tables > 0 || FailTimeMap(unread.empty() ? names.front() : unread);
}

bool CSoundManager::FailTimeMap(const std::string& entry) const {
  usernotice::Error(SJIS("AFAファイル【 ") + m_soundArchiveNames + SJIS(" 】のデータ【 ") + entry +
                    SJIS(" 】の読み込みに失敗しました"));
  return false;
}

common::CInterfacePtr<IMemory> CSoundManager::ReadArchiveSound(const std::string& name) {
  IAFAFile* archive = m_soundArchive.Get();
  if (!archive)
    return {};
  return common::AdoptInterface(archive->ReadAll(name.c_str()));
}

common::CInterfacePtr<IMemory> CSoundManager::FindSoundData(const std::string& name) {
  // A source that answers empty falls through to the next: first debug folder, archive, then last
  // debug folder.
  if (m_firstFolder) {
    if (auto memory = m_firstFolder->OpenSound(name))
      return memory;
  }
  if (auto memory = ReadArchiveSound(name))
    return memory;
  if (m_lastFolder)
    return m_lastFolder->OpenSound(name);
  return {};
}

const SSoundInfo* CSoundManager::FindSoundInfo(const std::string& name) {
  auto it = m_soundInfo.find(common::ToLowerSJIS(name));
  return it == m_soundInfo.end() ? nullptr : &it->second;
}

namespace {
// The first debug folder's info overrides the archive table, which overrides the last folder. With
// none, the field is -1, which callers read as no group or no loop.
template <class Field>
int32_t Lookup(const CDebugSoundFolder* first, const SSoundInfo* table, const CDebugSoundFolder* last,
               const std::string& name, Field field) {
  if (const SSoundInfo* info = first ? first->FindInfo(name) : nullptr)
    return info->*field;
  if (table)
    return table->*field;
  if (const SSoundInfo* info = last ? last->FindInfo(name) : nullptr)
    return info->*field;
  return -1;
}
}  // namespace

int32_t CSoundManager::GetSoundGroup(const std::string& name) {
  return Lookup(m_firstFolder.get(), FindSoundInfo(name), m_lastFolder.get(), name, &SSoundInfo::group);
}

int32_t CSoundManager::GetSoundLoopStart(const std::string& name) {
  return Lookup(m_firstFolder.get(), FindSoundInfo(name), m_lastFolder.get(), name, &SSoundInfo::loopStart);
}

int32_t CSoundManager::GetSoundLoopEnd(const std::string& name) {
  return Lookup(m_firstFolder.get(), FindSoundInfo(name), m_lastFolder.get(), name, &SSoundInfo::loopEnd);
}

bool CSoundManager::SoundExists(const std::string& name) {
  // Checks presence only, so a name can exist with no info row and then gets the fallback values.
  if (IAFAFile* archive = m_soundArchive.Get(); archive && archive->Exists(name.c_str()))
    return true;
  return (m_firstFolder && m_firstFolder->Has(name)) || (m_lastFolder && m_lastFolder->Has(name));
}

int32_t CSoundManager::GetSoundLength(const std::string& name) {
  auto memory = FindSoundData(name);
  if (memory.IsNull() || memory->GetSize() <= 0)
    return 0;
  auto format = NewWaveFormat();
  auto data = CreateSoundDataFromMemory(memory->GetData(), static_cast<uint32_t>(memory->GetSize()), format.Get());
  // A sound that cannot load has no length.
  if (data.IsNull() || data->GetSize() == 0 || !IsPlayableFormat(format.Get()))
    return 0;
  // The byte rate gives the length: 44100 Hz stereo 16-bit has 176400 bytes per second, so 352800
  // bytes are 2000 ms.
  return static_cast<int32_t>(BytesToMilliseconds(format.Get(), data->GetSize()));
}

void CSoundManager::ApplyVolume(CSoundChannel& channel) {
  // Without a changer the channel's own volume is used unchanged, and a duration of 0 applies it
  // at once.
  const float volume = m_volumeChanger ? m_volumeChanger->ComputeVolume(&channel) : channel.volume;
  channel.SetVolume(volume, 0, false, -1);
}

bool CSoundManager::LoadNamedSound(CSoundChannel* channel, const std::string& name, const std::string& filter) {
  if (!channel)
    return false;
  auto memory = FindSoundData(name);
  if (memory.IsNull() || memory->GetSize() <= 0) {
    DebugPrint(SJIS("サウンド【 ") + name + SJIS(" 】の読み込みに失敗しました：見つかりません\n"));
    return false;
  }
  if (!channel->LoadNamed(name, memory.Get(), filter))
    return false;
  const int32_t group = GetSoundGroup(name);
  // A group of -1, meaning no info anywhere, falls back to 1 for a streaming channel and 2 for one
  // held in memory.
  channel->group = group >= 0 ? group : (channel->IsStreaming() ? 1 : 2);
  // A loop end of 0 is a row that gives no loop: the sound loops whole.
  const int32_t loopStart = GetSoundLoopStart(name);
  const int32_t loopEnd = GetSoundLoopEnd(name);
  // A negative start, such as the -1 of a name without info, leaves the buffer's loop as the load
  // set it.
  if (loopStart >= 0 && loopEnd > 0)
    channel->Buffer()->SetLoop(loopStart, loopEnd);
  ApplyVolume(*channel);
  return true;
}

bool CSoundManager::PlayNamedSound(int32_t set, const std::string& name, const std::string& filter) {
  CSoundChannel* channel = nullptr;
  {
    // The set table's lock covers only picking the channel; loading and playing run outside it.
    thread::CCriticalLock lock(m_setTable.Lock());
    channel = m_setTable.GetChannelForName(set, name);
  }
  if (!LoadNamedSound(channel, name, filter))
    return false;
  return channel->Play();
}

bool CSoundManager::LoadNamedToChannel(int32_t number, const std::string& name, const std::string& filter,
                                       bool streaming) {
  return LoadNamedSound(m_channelMap.GetOrCreate(number, streaming), name, filter);
}

bool CSoundManager::LoadChannelFromMemory(int32_t number, const void* bytes, int32_t size, int32_t group) {
  CSoundChannel* channel = m_channelMap.GetOrCreate(number, true);
  if (!channel || !bytes || size <= 0 || !channel->Load(bytes, static_cast<uint32_t>(size), std::string()))
    return false;
  channel->group = group >= 0 ? group : (channel->IsStreaming() ? 1 : 2);
  ApplyVolume(*channel);
  return true;
}

bool CSoundManager::PlayFromMemory(int32_t set, const void* bytes, int32_t size, int32_t startMs) {
  if (!bytes || size <= 0)
    return false;
  // The channel is keyed by the address of the bytes, not by their contents.
  CSoundChannel* channel = m_setTable.GetChannelForKey(set, reinterpret_cast<intptr_t>(bytes));
  if (!channel || !channel->Load(bytes, static_cast<uint32_t>(size), std::string()))
    return false;
  // The position is set before the volume and Play so that playback begins at startMs.
  channel->SetPosition(startMs);
  ApplyVolume(*channel);
  return channel->Play();
}

bool CSoundManager::PlayChannel(int32_t number) {
  CSoundChannel* channel = m_channelMap.Find(number);
  if (!channel)
    return false;
  // ApplyVolume is skipped on a fading channel, so the running fade is left to set the volume.
  if (!channel->IsFading())
    ApplyVolume(*channel);
  return channel->Play();
}

// Each expansion looks up the numbered channel and returns the fallback when it is missing;
// otherwise it returns the buffer call's result.
#define TAZRE_CHANNEL_CALL(number, fallback, call)    \
  CSoundChannel* channel = m_channelMap.Find(number); \
  if (!channel)                                       \
    return fallback;                                  \
  return channel->Buffer()->call

bool CSoundManager::StopChannel(int32_t number) { TAZRE_CHANNEL_CALL(number, false, Stop()); }
bool CSoundManager::PauseChannel(int32_t number) { TAZRE_CHANNEL_CALL(number, false, Pause()); }
bool CSoundManager::ResumeChannel(int32_t number) { TAZRE_CHANNEL_CALL(number, false, Resume()); }
bool CSoundManager::IsChannelPaused(int32_t number) { TAZRE_CHANNEL_CALL(number, false, IsPaused()); }
bool CSoundManager::IsPlaying(int32_t number) { TAZRE_CHANNEL_CALL(number, false, IsPlaying()); }
int32_t CSoundManager::GetChannelLoopCount(int32_t number) { TAZRE_CHANNEL_CALL(number, 0, GetLoopCount()); }
int32_t CSoundManager::GetChannelLength(int32_t number) { TAZRE_CHANNEL_CALL(number, 0, GetLength()); }
int32_t CSoundManager::GetChannelDataLength(int32_t number) { TAZRE_CHANNEL_CALL(number, 0, GetDataLength()); }
int32_t CSoundManager::GetChannelPosition(int32_t number) { TAZRE_CHANNEL_CALL(number, 0, GetPosition()); }
bool CSoundManager::SetChannelPosition(int32_t number, int32_t ms) {
  TAZRE_CHANNEL_CALL(number, false, SetPosition(ms));
}

#undef TAZRE_CHANNEL_CALL

bool CSoundManager::SetChannelLoopCount(int32_t number, int32_t count) {
  // Unlike the other channel calls, this creates a missing channel, as a streaming one, before
  // setting the count.
  CSoundChannel* channel = m_channelMap.GetOrCreate(number, true);
  return channel && channel->Buffer()->SetLoopCount(count);
}

uint64_t CSoundManager::GetChannelLoadSerial(int32_t number) {
  CSoundChannel* channel = m_channelMap.Find(number);
  return channel ? channel->GetLoadSerial() : 0;
}

int32_t CSoundManager::GetChannelGroup(int32_t number) {
  CSoundChannel* channel = m_channelMap.Find(number);
  return channel ? channel->group : 0;
}

bool CSoundManager::FadeChannel(int32_t number, int32_t duration, float volume, bool stopAtEnd, int32_t fadeType) {
  CSoundChannel* channel = m_channelMap.Find(number);
  if (!channel)
    return false;
  // The requested volume becomes the channel's own volume, so later reapplications keep it, and
  // the fade aims at that volume as the changer scales it.
  channel->volume = volume;
  const float target = m_volumeChanger ? m_volumeChanger->ComputeVolume(channel) : volume;
  return channel->SetVolume(target, duration, stopAtEnd, fadeType);
}

bool CSoundManager::StopChannelFade(int32_t number) {
  CSoundChannel* channel = m_channelMap.Find(number);
  return channel && channel->StopFade();
}

bool CSoundManager::IsChannelFading(int32_t number) {
  CSoundChannel* channel = m_channelMap.Find(number);
  return channel && channel->IsFading();
}

}  // namespace kiwi
