/*
 * Keeps a volume, mute flag and name for each of up to 64 sound groups, takes their defaults,
 * parents and internal volumes from the EX data, stores them in a small byte file and turns them
 * into each channel's effective volume. CGroupTree answers from the reader's group table and named
 * floats. CSoundVolumeManager holds the entries and passes every volume or mute it sets to its
 * listeners. CVolumeChanger is such a listener: it keeps float factors in CGroupVolume and
 * reapplies every channel after each change. InitDefaults must run before Load, because it
 * overwrites the volumes that Load reads back.
 */
#include "sound/soundvolume.h"

#include <algorithm>
#include <cmath>

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "base/globals/globals.h"
#include "sound/soundchannel.h"
#include "vm/save/savedata.h"

namespace kiwi {
namespace {

// Default volumes beyond this many times full volume are taken as this.
constexpr float kDefaultVolumeReach = 1000.0f;

const std::string& GroupTableName() { return SJIS("Ｅ＿サウンドグループ設定"); }
const std::string& DefaultVolumeColumn() { return SJIS("デフォルトボリューム"); }
const std::string& VoiceGroupColumn() { return SJIS("対応音声グループ番号"); }

// Gives defaultValue when there is no reader or no such key; only an existing key reaches
// GetFloat.
float ReadFloat(IEXReaderList* reader, const std::string& key, float defaultValue) {
  if (!reader || !reader->Exists(key.c_str()))
    return defaultValue;
  return reader->GetFloat(key.c_str(), defaultValue);
}

// The file name stands in brackets on its own line, followed by the verb converted from UTF-8 to
// SJIS.
std::string SaveMessage(const char* utf8Verb) {
  return SJIS("セーブファイル【 ") + globals::VolumeSettingsFileName() + SJIS(" 】\n") +
         common::SJISFromUTF8Literal(utf8Verb);
}

}  // namespace

// ---- group tree -------------------------------------------------------------------

IEXTableReader* CGroupTree::Table() {
  IEXReaderList* reader = m_reader.Get();
  return reader ? reader->GetTable(GroupTableName().c_str()) : nullptr;
}

// Counts leading rows with a default volume and stops at the first gap. With rows 0 to 9 filled
// and row 10 empty the count is 10, whatever follows.
int32_t CGroupTree::GetGroupCount() {
  IEXTableReader* table = Table();
  if (!table)
    return 0;
  const int column = table->GetColumnIndex(DefaultVolumeColumn().c_str());
  if (column < 0)
    return 0;
  int32_t count = 0;
  while (count < table->GetRowCount() && table->Exists(count, column))
    ++count;
  return count;
}

// Groups up to 5, negatives included, hang from group 0. Above them, no reader gives 3 and a
// reader without the table gives 5. Otherwise a voice group number of 0 or more gives 5, and a
// missing column or cell gives 3.
int32_t CGroupTree::GetParentGroup(int32_t group) {
  if (group <= 5)
    return 0;
  if (m_reader.IsNull())
    return 3;
  IEXTableReader* table = Table();
  if (!table)
    return 5;
  const int column = table->GetColumnIndex(VoiceGroupColumn().c_str());
  const int32_t voice = column < 0 ? -1 : table->GetInt(group, column, -1);
  return voice < 0 ? 3 : 5;
}

float CGroupTree::GetInternalVolume(int32_t kind) {
  IEXReaderList* reader = m_reader.Get();
  switch (kind) {
    case 0:
      return 1.0f;
    case 1:
      return ReadFloat(reader, SJIS("Ｅ＿サウンド＿内部ボリューム＿ＢＧＭ"), 0.5f);
    case 2:
      return ReadFloat(reader, SJIS("Ｅ＿サウンド＿内部ボリューム＿効果音"), 0.5f);
    default:
      return ReadFloat(reader, SJIS("Ｅ＿サウンド＿内部ボリューム＿音声"), 1.0f);
  }
}

// The result is a fraction of full volume, which InitDefaults scales by 100. A reader without the
// table gives 0.0 rather than 0.8.
float CGroupTree::GetDefaultVolume(int32_t group) {
  if (m_reader.IsNull())
    return 0.8f;
  IEXTableReader* table = Table();
  if (!table)
    return 0.0f;
  const int column = table->GetColumnIndex(DefaultVolumeColumn().c_str());
  return column < 0 ? 0.8f : table->GetFloat(group, column, 0.8f);
}

float CGroupTree::GetMovieInternalVolume() {
  return ReadFloat(m_reader.Get(), SJIS("Ｅ＿サウンド＿内部ボリューム＿ムービー"), 0.5f);
}

// ---- volume manager -----------------------------------------------------------------

void CSoundVolumeManager::SetGroupCount(int32_t count) {
  // A count outside 0 to 64 is ignored and the old one stays; Save writes only this many groups.
  if (count >= 0 && count <= kMaxGroups)
    m_groupCount = count;
}

void CSoundVolumeManager::SetGroupName(int32_t group, const std::string& name) {
  if (InRange(group))
    m_entries[group].name = name;
}

// Listeners hear the clamped value even for an out-of-range group; 150 reaches them as 100.
void CSoundVolumeManager::SetGroupVolume(int32_t group, int32_t volume) {
  volume = std::clamp(volume, 0, 100);
  if (InRange(group))
    m_entries[group].volume = volume;
  for (IChangeVolumeCallback* listener : m_listeners)
    listener->OnGroupVolume(group, volume);
}

void CSoundVolumeManager::SetGroupMute(int32_t group, bool mute) {
  if (InRange(group))
    m_entries[group].mute = mute;
  for (IChangeVolumeCallback* listener : m_listeners)
    listener->OnGroupMute(group, mute);
}

const char* CSoundVolumeManager::GetGroupName(int32_t group) {
  return InRange(group) ? m_entries[group].name.c_str() : nullptr;
}

int32_t CSoundVolumeManager::GetGroupVolume(int32_t group) { return InRange(group) ? m_entries[group].volume : 0; }

int32_t CSoundVolumeManager::GetGroupDefaultVolume(int32_t group) {
  return InRange(group) ? m_entries[group].defaultVolume : 0;
}

bool CSoundVolumeManager::GetGroupMute(int32_t group) { return InRange(group) && m_entries[group].mute; }

void CSoundVolumeManager::InitDefaults() {
  for (int32_t i = 0; i < kMaxGroups; ++i) {
    float value = m_tree ? m_tree->GetDefaultVolume(i) : 0.8f;
    // The game's data gives the value: no number counts as the default, and
    // a huge one stops where its hundredths still fit an integer.
    if (std::isnan(value))
      value = 0.8f;
    value = std::clamp(value, -kDefaultVolumeReach, kDefaultVolumeReach);
    // The value is truncated, so 1.5 gives a default of 150 and a volume of 100, and -0.2 gives a
    // default of -20 and a volume of 0.
    const auto d = static_cast<int32_t>(value * 100.0f);
    m_entries[i].defaultVolume = d;
    m_entries[i].volume = std::clamp(d, 0, 100);
  }
}

bool CSoundVolumeManager::Load() {
  const std::string& name = globals::VolumeSettingsFileName();
  // A missing file counts as success and leaves the current values.
  if (!savedata::SaveFileExists(name))
    return true;
  std::vector<uint8_t> bytes;
  if (!savedata::ReadSaveFile(name, bytes) || bytes.empty()) {
    usernotice::Error(SaveMessage("の読み込みに失敗しました"));
    return false;
  }
  // Records for groups above 63 are dropped, groups the file lacks keep their values, and the
  // group count is not changed.
  const bool parsed = ReadVolumeFile(bytes.data(), bytes.size(), [this](int32_t group, int32_t volume, bool mute) {
    if (InRange(group)) {
      m_entries[group].volume = volume;
      m_entries[group].mute = mute;
    }
  });
  if (!parsed) {
    usernotice::Error(SaveMessage("の解析に失敗しました"));
    return false;
  }
  return true;
}

bool CSoundVolumeManager::Save() {
  std::vector<std::pair<int32_t, bool>> groups;
  for (int32_t i = 0; i < m_groupCount; ++i)
    groups.emplace_back(m_entries[i].volume, m_entries[i].mute);
  if (!savedata::WriteSaveFile(globals::VolumeSettingsFileName(), WriteVolumeFile(groups))) {
    usernotice::Error(SaveMessage("の保存に失敗しました"));
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteVolumeFile(const std::vector<std::pair<int32_t, bool>>& groups) {
  // Two groups (80, unmuted) and (0, muted) give 0 2 80 0 0 0 1 0, which is 2 + 3×2 bytes.
  std::vector<uint8_t> bytes = {0, static_cast<uint8_t>(groups.size())};
  for (const auto& [volume, mute] : groups) {
    bytes.push_back(static_cast<uint8_t>(volume));
    bytes.push_back(mute ? 1 : 0);
    bytes.push_back(0);
  }
  return bytes;
}

bool ReadVolumeFile(const uint8_t* bytes, size_t size, const std::function<void(int32_t, int32_t, bool)>& apply) {
  if (!bytes || size < 2)
    return false;
  // Record k starts at 2 + 3k. With a count of 3 in a 9-byte file, records 0 and 1 are applied and
  // record 2 fails, since 8 + 3 > 9. Bytes after the last record are ignored.
  const uint32_t count = bytes[1];
  for (uint32_t k = 0; k < count; ++k) {
    const size_t at = 2 + 3 * static_cast<size_t>(k);
    if (at + 3 > size)
      return false;
    apply(static_cast<int32_t>(k), std::min<int32_t>(bytes[at], 100), bytes[at + 1] != 0);
  }
  return true;
}

// ---- group volumes and the changer --------------------------------------------------

float CGroupVolume::FactorOf(int32_t group) {
  // A group never set counts as 1.0, and a muted group gives 0 whatever its volume.
  auto it = m_entries.find(group);
  if (it == m_entries.end())
    return 1.0f;
  return it->second.mute ? 0.0f : it->second.volume;
}

float CGroupVolume::GetFactor(int32_t group) {
  std::vector<int32_t> chain;
  // Collects the group and its ancestors, stopping at 0, at a group already seen, at -1 or when
  // there is no tree. For group 7 with parent 3 the chain is 7, 3, and the result is
  // f(0)·f(3)·f(7). Group 0 alone yields just f(0).
  for (int32_t c = group; c != 0;) {
    if (std::find(chain.begin(), chain.end(), c) != chain.end())
      break;
    chain.push_back(c);
    if (!m_tree)
      break;
    c = m_tree->GetParentGroup(c);
    if (c == -1)
      break;
  }
  float x = FactorOf(0);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    x = FactorOf(*it) * x;
  return x;
}

void CVolumeChanger::OnGroupVolume(int32_t group, int32_t volume) {
  // The manager's 0 to 100 becomes a factor from 0.0 to 1.0, so 80 gives 0.8.
  m_groups.SetVolume(group, static_cast<float>(volume) * 0.01f);
  ReapplyAll();
}

void CVolumeChanger::OnGroupMute(int32_t group, bool mute) {
  m_groups.SetMute(group, mute);
  ReapplyAll();
}

float CVolumeChanger::ComputeVolume(CSoundChannel* channel) {
  if (!channel)
    return 1.0f;
  // A streaming channel with no name uses the movie volume; any other uses its group as the kind.
  // With a channel volume of 1.0, a factor of 0.4 and a voice volume of 1.0, the result is 0.4.
  const float factor = IsAudible() ? m_groups.GetFactor(channel->group) : 0.0f;
  float internal = 1.0f;
  if (m_tree) {
    internal = channel->IsStreaming() && channel->name.empty() ? m_tree->GetMovieInternalVolume()
                                                               : m_tree->GetInternalVolume(channel->group);
  }
  return channel->volume * factor * internal;
}

void CVolumeChanger::Apply(CSoundChannel& channel) { channel.SetVolume(ComputeVolume(&channel), 0, false, -1); }

void CVolumeChanger::ReapplyAll() {
  // Without a channel list a change only updates the factors.
  if (m_list)
    m_list->ForEach([this](CSoundChannel& channel) { Apply(channel); });
}

}  // namespace kiwi
