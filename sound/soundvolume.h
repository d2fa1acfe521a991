// Sound groups and volumes.
//
// Every channel belongs to a group 0 to 63; group 0 is the master.  Groups
// have a persistent volume (0 to 100), a mute flag and a name, kept by the
// volume manager and stored in the save folder as "Volume.sav".  Their
// defaults, parents and the engine's internal volumes come from the EX data
// through the group tree.  The volume changer listens to the manager, keeps
// the group volumes as factors and applies every channel's effective volume
// whenever something changes:
//   own volume × (group factor × its ancestors' factors) × internal volume,
// and 0 for the factor while the window is inactive without background play.
//
// "Volume.sav": byte 0 (ignored), n, then per group k < n its volume (0 to
// 100; larger values read as 100), mute (any non-zero byte is muted) and a
// reserved 0; exactly 2 + 3n bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "exdata/exreader.h"

namespace kiwi {

class CSoundChannel;
class CSoundChannelList;

constexpr int32_t kMaxGroups = 64;

class IChangeVolumeCallback {
public:
  virtual void OnGroupVolume(int32_t group, int32_t volume) = 0;
  virtual void OnGroupMute(int32_t group, bool mute) = 0;
  virtual ~IChangeVolumeCallback() = default;
};

class IGroupTree {
public:
  virtual int32_t GetGroupCount() = 0;
  virtual int32_t GetParentGroup(int32_t group) = 0;
  virtual float GetInternalVolume(int32_t kind) = 0;
  virtual float GetDefaultVolume(int32_t group) = 0;
  virtual float GetMovieInternalVolume() = 0;
  virtual ~IGroupTree() = default;
};

// The group settings of the EX data: the table "Ｅ＿サウンドグループ設定"
// (columns "デフォルトボリューム" and "対応音声グループ番号") and the floats
// "Ｅ＿サウンド＿内部ボリューム＿…".
class CGroupTree final : public IGroupTree {
public:
  void SetReader(IEXReaderList* reader) { m_reader.Reset(reader); }
  void ReleaseReader() { m_reader.Release(); }

  int32_t GetGroupCount() override;
  // 0 for groups up to 5; above them 5 for a group tied to a voice group,
  // else 3.
  int32_t GetParentGroup(int32_t group) override;
  // Kind 0 is 1.0; 1 music, 2 effects, any other the voice volume.
  float GetInternalVolume(int32_t kind) override;
  float GetDefaultVolume(int32_t group) override;
  float GetMovieInternalVolume() override;

private:
  IEXTableReader* Table();

  common::CInterfacePtr<IEXReaderList> m_reader;
};

class IVolumeValancer {
public:
  virtual void SetGroupCount(int32_t count) = 0;
  virtual void SetGroupName(int32_t group, const std::string& name) = 0;
  virtual void SetGroupVolume(int32_t group, int32_t volume) = 0;
  virtual void SetGroupMute(int32_t group, bool mute) = 0;
  virtual int32_t GetGroupCount() = 0;
  // Null for a group above 63.
  virtual const char* GetGroupName(int32_t group) = 0;
  virtual int32_t GetGroupVolume(int32_t group) = 0;
  virtual int32_t GetGroupDefaultVolume(int32_t group) = 0;
  virtual bool GetGroupMute(int32_t group) = 0;
  virtual void AddListener(IChangeVolumeCallback* listener) = 0;
  virtual ~IVolumeValancer() = default;
};

class CSoundVolumeManager final : public IVolumeValancer {
public:
  explicit CSoundVolumeManager(IGroupTree* tree) : m_tree(tree) {}

  void SetGroupCount(int32_t count) override;
  void SetGroupName(int32_t group, const std::string& name) override;
  // Stores the volume clamped to 0..100 and tells the listeners what it stored.
  void SetGroupVolume(int32_t group, int32_t volume) override;
  void SetGroupMute(int32_t group, bool mute) override;
  int32_t GetGroupCount() override { return m_groupCount; }
  const char* GetGroupName(int32_t group) override;
  int32_t GetGroupVolume(int32_t group) override;
  int32_t GetGroupDefaultVolume(int32_t group) override;
  bool GetGroupMute(int32_t group) override;
  void AddListener(IChangeVolumeCallback* listener) override { m_listeners.push_back(listener); }
  void ClearListeners() { m_listeners.clear(); }

  // Every group's default from the tree.
  void InitDefaults();
  // Reads "Volume.sav" when it exists; its failures are shown and the
  // defaults (or what was read before the fault) stay.
  bool Load();
  bool Save();

private:
  struct SEntry {
    int32_t volume = 100;
    int32_t defaultVolume = 100;
    bool mute = false;
    std::string name;
  };
  static bool InRange(int32_t group) { return group >= 0 && group < kMaxGroups; }

  std::array<SEntry, kMaxGroups> m_entries;
  int32_t m_groupCount = 0;
  std::vector<IChangeVolumeCallback*> m_listeners;
  IGroupTree* m_tree;
};

// "Volume.sav" as bytes, and back: `apply` gets each record (group, volume
// clamped to 0..100, mute); false for fewer than 2 bytes or a cut record
// (the records before it are applied).
std::vector<uint8_t> WriteVolumeFile(const std::vector<std::pair<int32_t, bool>>& groups);
bool ReadVolumeFile(const uint8_t* bytes, size_t size, const std::function<void(int32_t, int32_t, bool)>& apply);

class CGroupVolume {
public:
  explicit CGroupVolume(IGroupTree* tree) : m_tree(tree) {}
  void SetVolume(int32_t group, float volume) { m_entries[group].volume = volume; }
  void SetMute(int32_t group, bool mute) { m_entries[group].mute = mute; }
  // The group's factor times its ancestors', group 0 always included.
  float GetFactor(int32_t group);

private:
  struct SEntry {
    bool mute = false;
    float volume = 1.0f;
  };
  float FactorOf(int32_t group);

  std::unordered_map<int32_t, SEntry> m_entries;
  IGroupTree* m_tree;
};

class CVolumeChanger final : public IChangeVolumeCallback {
public:
  CVolumeChanger(bool playInBackground, bool windowActive, IGroupTree* tree)
      : m_groups(tree), m_tree(tree), m_playInBackground(playInBackground), m_windowActive(windowActive) {}

  void SetChannelList(CSoundChannelList* list) { m_list = list; }
  void SetPlayInBackground(bool value) { m_playInBackground = value; }
  void SetWindowActive(bool value) { m_windowActive = value; }
  bool IsAudible() const { return m_playInBackground || m_windowActive; }

  void OnGroupVolume(int32_t group, int32_t volume) override;
  void OnGroupMute(int32_t group, bool mute) override;
  float ComputeVolume(CSoundChannel* channel);
  float GetFactor(int32_t group) { return m_groups.GetFactor(group); }
  // Applies ComputeVolume to every channel at once.
  void ReapplyAll();
  void Apply(CSoundChannel& channel);

private:
  CGroupVolume m_groups;
  IGroupTree* m_tree;
  CSoundChannelList* m_list = nullptr;
  bool m_playInBackground;
  bool m_windowActive;
};

}  // namespace kiwi
