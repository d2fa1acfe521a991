// A recording 3D scene and a recording draw plug-in for the 3D layer tests:
// the scene hands out ids 0, 1, 2, ..., records every call as a line
// ("create", "bind 0 100", "unbind 0", "release 0", "save 0", "load 0"),
// fails the operations a test names, and keeps one int32 of state per
// plug-in for the save stream.  It is the layers' scene while it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/interface.h"
#include "interfaces/i3dlayerscene.h"
#include "interfaces/idrawd3dplugin.h"
#include "parts/sprites/layer3dsprite.h"

namespace layer3dtest {

class CRecordingPlugin final : public common::UncountedInterface<IDrawD3DPlugin> {
public:
  bool Build() override {
    ++builds;
    return buildResult;
  }
  bool Draw() override {
    ++draws;
    return onDraw ? onDraw() : true;
  }

  bool buildResult = true;
  int builds = 0;
  int draws = 0;
  std::function<bool()> onDraw;
};

class CRecordingScene final : public I3DLayerScene {
public:
  CRecordingScene() { partsengine::Set3DLayerScene(this); }
  ~CRecordingScene() { partsengine::Set3DLayerScene(nullptr); }
  CRecordingScene(const CRecordingScene&) = delete;
  CRecordingScene& operator=(const CRecordingScene&) = delete;

  int32_t CreatePlugin() override {
    calls.push_back("create");
    if (createFails)
      return -1;
    live.insert(m_next);
    return m_next++;
  }
  bool BindPlugin(int32_t id, int32_t partsNumber) override {
    calls.push_back("bind " + std::to_string(id) + " " + std::to_string(partsNumber));
    if (bindFails || !live.count(id))
      return false;
    return onBind ? onBind(id, partsNumber) : true;
  }
  bool UnbindPlugin(int32_t id) override {
    calls.push_back("unbind " + std::to_string(id));
    if (onUnbind)
      onUnbind(id);
    return !unbindFails && live.count(id) > 0;
  }
  bool ReleasePlugin(int32_t id) override {
    calls.push_back("release " + std::to_string(id));
    if (releaseFails)
      return false;
    live.erase(id);
    return true;
  }
  bool SaveSceneState(int32_t id, fileimage::CFileImageMaker& writer) override {
    calls.push_back("save " + std::to_string(id));
    writer.WriteInt32(states[id]);
    return live.count(id) > 0;
  }
  bool LoadSceneState(int32_t id, fileimage::CFileImageAnalyser& reader) override {
    calls.push_back("load " + std::to_string(id));
    int32_t state = 0;
    if (loadFails || !reader.ReadInt32(state))
      return false;
    states[id] = state;
    return true;
  }
  // The ids handed out so far; a trim takes back the last ones released.
  int32_t GetPluginSlotCount() override { return m_next; }
  void TrimEmptyPluginSlots(int32_t keep) override {
    while (m_next > keep && !live.count(m_next - 1))
      --m_next;
  }

  bool createFails = false;
  bool bindFails = false;
  bool unbindFails = false;
  bool releaseFails = false;
  bool loadFails = false;
  std::function<bool(int32_t id, int32_t partsNumber)> onBind;
  std::function<void(int32_t id)> onUnbind;
  std::vector<std::string> calls;
  std::set<int32_t> live;
  std::map<int32_t, int32_t> states;

private:
  int32_t m_next = 0;
};

}  // namespace layer3dtest
