/*
 * Lays out scene and instance records field by field through a file image maker. WriteScene writes
 * each table slot's presence byte and, when that byte is 1, the instance record through
 * WriteInstanceTo. It also embeds the depth-of-field, shadow, render options and light records
 * from their own writers. Each list is preceded by a count that the record may override.
 */
#include "tests/support/scenerecordwriter.h"

#include <algorithm>

#include "base/fileimage.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/scene/scenestate.h"

namespace scenerecordwriter {

namespace {

void AppendBytes(fileimage::CFileImageMaker& maker, const Bytes& bytes) {
  maker.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Writes the override when set, else the list's size; a count of 4 on an empty list promises four
// entries that never follow.
void WriteCount(fileimage::CFileImageMaker& maker, const std::optional<uint32_t>& count, size_t size) {
  maker.WriteInt32(static_cast<int32_t>(count.value_or(static_cast<uint32_t>(size))));
}

void WriteIntList(fileimage::CFileImageMaker& maker, const std::vector<int32_t>& values,
                  const std::optional<uint32_t>& count) {
  WriteCount(maker, count, values.size());
  for (const int32_t value : values)
    maker.WriteInt32(value);
}

void WritePlayState(fileimage::CFileImageMaker& maker, const SPlayState& state) {
  maker.WriteInt32(state.mode);
  for (const float value : {state.frame, state.start, state.end, state.loopStart, state.loopEnd})
    maker.WriteFloat(value);
}

void WriteInstanceTo(fileimage::CFileImageMaker& maker, const SInstanceRecord& r) {
  maker.WriteInt32(r.kind);
  maker.WriteCString(r.name);
  for (const std::array<float, 3>* triple : {&r.position, &r.rotation, &r.scale})
    for (const float value : *triple)
      maker.WriteFloat(value);
  // Each corner is three floats after its count; with the defaults, 4 corners write 12 floats and
  // the 4 texture coordinates write 8.
  WriteCount(maker, r.cornerCount, r.corners.size());
  for (const std::array<float, 3>& corner : r.corners)
    for (const float value : corner)
      maker.WriteFloat(value);
  WriteCount(maker, r.texCoordCount, r.texCoords.size());
  for (const std::array<float, 2>& coordinate : r.texCoords)
    for (const float value : coordinate)
      maker.WriteFloat(value);
  for (const float value : r.multiplyColor)
    maker.WriteFloat(value);
  for (const float value : r.addColor)
    maker.WriteFloat(value);
  maker.WriteFloat(r.alpha);
  maker.WriteFloat(r.materialFactor);
  for (const uint8_t byte : {r.shown, r.drawFlagA, r.drawFlagB, r.reserved})
    maker.WriteU8(byte);
  WriteIntList(maker, r.drawSwitches, r.drawSwitchCount);
  maker.WriteU8(r.followsSceneRate);
  maker.WriteFloat(r.reservedValue);
  WritePlayState(maker, r.motion);
  WritePlayState(maker, r.nextMotion);
  maker.WriteCString(r.motionName);
  maker.WriteCString(r.nextMotionName);
  maker.WriteU8(r.blend);
  maker.WriteFloat(r.blendFactor);
  WriteIntList(maker, r.links, r.linkCount);
  maker.WriteFloat(r.framesPerSecond);
  maker.WriteInt32(r.billboardFrames);
  if (r.light) {
    maker.WriteU8(1);
    // The light writer's bytes are inlined between the presence byte and the debug line count.
    AppendBytes(maker, litpwriter::Write(*r.light));
  } else {
    maker.WriteU8(r.lightPresence);
  }
  WriteCount(maker, r.debugLineCount, r.debugLines.size());
  for (const SDebugLine& line : r.debugLines) {
    for (const float value : line.start)
      maker.WriteFloat(value);
    // Colours go out as the 32-bit pattern of the unsigned value, so 0xFFFFFFFF is written as -1.
    maker.WriteInt32(static_cast<int32_t>(line.startColor));
    for (const float value : line.end)
      maker.WriteFloat(value);
    maker.WriteInt32(static_cast<int32_t>(line.endColor));
  }
  maker.WriteFloat(r.boundsMargin);
  maker.WriteU8(r.threadLoading);
  maker.WriteU8(r.scriptFlag);
}

}  // namespace

SSceneRecord::SSceneRecord() : version(sealengine::scenestate::kVersion) {
  const sealengine::SLightParam defaults;
  std::copy(std::begin(defaults.values), std::end(defaults.values), light.values.begin());
}

Bytes WriteInstance(const SInstanceRecord& record) {
  fileimage::CFileImageMaker maker;
  WriteInstanceTo(maker, record);
  // The instance alone, without the presence byte that a scene slot puts before it.
  return maker.GetBytes();
}

Bytes WriteScene(const SSceneRecord& r) {
  fileimage::CFileImageMaker maker;
  maker.WriteInt32(r.version);
  WriteCount(maker, r.slotCount, r.slots.size());
  for (const SSlot& slot : r.slots) {
    maker.WriteU8(slot.presence);
    // Any presence other than 1 writes only the byte, so that slot ends there.
    if (slot.presence == 1)
      WriteInstanceTo(maker, slot.instance);
  }
  maker.WriteU8(r.listThreadLoading);
  for (const float value : r.camera)
    maker.WriteFloat(value);
  // Embedded records go in this order: depth of field, shadow, then render options after the
  // projection and viewport, then the light. Each is copied in whole from its own writer.
  AppendBytes(maker, renderrecordswriter::WriteDofSettings(r.postEffect));
  AppendBytes(maker, shadowsettingswriter::WriteShadowSettings(r.shadow));
  maker.WriteInt32(r.renderMode);
  maker.WriteFloat(r.renderValue1);
  maker.WriteFloat(r.renderValue2);
  for (const float value : r.renderColour)
    maker.WriteFloat(value);
  maker.WriteFloat(r.renderValue3);
  maker.WriteFloat(r.renderValue4);
  maker.WriteFloat(r.renderValue5);
  for (const float value : r.renderVector)
    maker.WriteFloat(value);
  maker.WriteInt32(r.projectionWidth);
  maker.WriteInt32(r.projectionHeight);
  for (const float value : r.projection)
    maker.WriteFloat(value);
  for (const int32_t value : r.viewport)
    maker.WriteInt32(value);
  maker.WriteInt32(r.drawMode);
  AppendBytes(maker, renderrecordswriter::WriteRenderOptions(r.renderOptions));
  maker.WriteInt32(r.renderOptionA);
  maker.WriteInt32(r.renderOptionB);
  maker.WriteInt32(r.renderOptionC);
  AppendBytes(maker, litpwriter::Write(r.light));
  // Count-prefixed like the instance lists; the default writes 9 followed by nine zeros.
  WriteIntList(maker, r.renderTable, r.renderTableCount);
  maker.WriteU8(r.threadedViewBuilding);
  maker.WriteU8(r.suspended);
  return maker.GetBytes();
}

}  // namespace scenerecordwriter
