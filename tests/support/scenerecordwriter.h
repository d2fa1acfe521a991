// Writes scene state records (a scene with its instance table and every
// instance record) for tests and fuzz seeds, field by field and independent
// of the scene's own Save, with the reader's constants.  The defaults are
// those of a new scene and of a new instance, so a default record is the
// record a new scene saves.  Every count may be given apart from its list
// to make records that lie about their length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/litpwriter.h"
#include "tests/support/renderrecordswriter.h"
#include "tests/support/shadowsettingswriter.h"

namespace scenerecordwriter {

using Bytes = std::vector<uint8_t>;

struct SPlayState {
  int32_t mode = 0;
  float frame = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  float loopStart = 0.0f;
  float loopEnd = 0.0f;
};

struct SDebugLine {
  std::array<float, 3> start{};
  uint32_t startColor = 0;
  std::array<float, 3> end{};
  uint32_t endColor = 0;
};

struct SInstanceRecord {
  int32_t kind = 0;
  std::string name;
  std::array<float, 3> position{};
  std::array<float, 3> rotation{};  // about Y, X, Z
  std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
  std::vector<std::array<float, 3>> corners = std::vector<std::array<float, 3>>(4);
  std::vector<std::array<float, 2>> texCoords{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  std::array<float, 4> multiplyColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> addColor{0.0f, 0.0f, 0.0f, 1.0f};
  float alpha = 1.0f;
  float materialFactor = 0.0f;
  uint8_t shown = 1;
  uint8_t drawFlagA = 0;
  uint8_t drawFlagB = 0;
  uint8_t reserved = 0;
  std::vector<int32_t> drawSwitches{1, 1, 0};
  uint8_t followsSceneRate = 1;
  float reservedValue = 0.0f;
  SPlayState motion;
  SPlayState nextMotion;
  std::string motionName;
  std::string nextMotionName;
  uint8_t blend = 0;
  float blendFactor = 0.0f;
  std::vector<int32_t> links = std::vector<int32_t>(16, -1);
  float framesPerSecond = 30.0f;
  int32_t billboardFrames = 0;
  // The presence byte is 1 with a record, else `lightPresence` (a 1 there
  // promises a record that is missing).
  std::optional<litpwriter::SLitpRecord> light;
  uint8_t lightPresence = 0;
  std::vector<SDebugLine> debugLines;
  float boundsMargin = 0.1f;
  uint8_t threadLoading = 1;
  uint8_t scriptFlag = 0;

  // Written in place of the lists' sizes when set.
  std::optional<uint32_t> cornerCount;
  std::optional<uint32_t> texCoordCount;
  std::optional<uint32_t> drawSwitchCount;
  std::optional<uint32_t> linkCount;
  std::optional<uint32_t> debugLineCount;
};

// A slot of the instance table: its presence byte, and the record that
// follows when that byte is 1.
struct SSlot {
  uint8_t presence = 1;
  SInstanceRecord instance;
};

struct SSceneRecord {
  SSceneRecord();

  int32_t version = 0;
  std::vector<SSlot> slots;
  std::optional<uint32_t> slotCount;
  uint8_t listThreadLoading = 1;
  std::array<float, 5> camera{};  // x, y, z, yaw, pitch
  renderrecordswriter::SDofSettingsRecord postEffect;
  shadowsettingswriter::SShadowSettingsRecord shadow;
  int32_t renderMode = 0;
  float renderValue1 = 1.0f;
  float renderValue2 = 10.0f;
  std::array<float, 4> renderColour{1.0f, 1.0f, 1.0f, 1.0f};
  float renderValue3 = 1.0f;
  float renderValue4 = 0.02f;
  float renderValue5 = 0.0f;
  std::array<float, 4> renderVector{};
  int32_t projectionWidth = 1280;
  int32_t projectionHeight = 720;
  std::array<float, 3> projection{10.0f, 70.0f, 45.0f};  // near, far, field of view
  std::array<int32_t, 4> viewport{0, 0, 1280, 720};
  int32_t drawMode = 0;
  renderrecordswriter::SRenderOptionsRecord renderOptions;  // the light list and options
  int32_t renderOptionA = 0;
  int32_t renderOptionB = 0;
  int32_t renderOptionC = 1;
  litpwriter::SLitpRecord light;  // the default light parameters
  std::vector<int32_t> renderTable = std::vector<int32_t>(9, 0);
  std::optional<uint32_t> renderTableCount;
  uint8_t threadedViewBuilding = 1;
  uint8_t suspended = 0;
};

Bytes WriteInstance(const SInstanceRecord& record);
Bytes WriteScene(const SSceneRecord& record);

}  // namespace scenerecordwriter
