// The scene state record: CScene::Save/Load with the persistent fields,
// CInstanceList::Write/Read and CInstance::Write/Read.
#include "scene3d/scene/scenestate.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/fileimage.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

namespace scenestate {

float WrapSavedAngle(float saved, float current) {
  // NaN or an infinity would make fmod return NaN, so such a saved value is not used and the
  // caller's current angle comes back unchanged.
  if (!std::isfinite(saved))
    return current;
  // std::fmod keeps the sign of its first operand: 725 gives 5, while -30 gives -30, which the
  // next step lifts to 330.
  float wrapped = std::fmod(saved, 360.0f);
  if (wrapped < 0.0f)
    wrapped += 360.0f;
  // A tiny negative remainder rounds up to a whole turn.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace scenestate

namespace {

// Whether `count` items of `itemBytes` each can still follow; a count with
// its top bit set never comes from a writer.
bool StateCountFits(const fileimage::CFileImageAnalyser& reader, uint32_t count, size_t itemBytes) {
  if ((count & 0x80000000u) != 0)
    return false;
  // Widening to 64 bits keeps the product exact even for 0x7FFFFFFF items of 32 bytes. For example
  // 10 corners of 12 bytes need 120 bytes, so with 100 bytes remaining the count is refused.
  return static_cast<uint64_t>(count) * itemBytes <= reader.GetRemaining();
}

void WriteStateCount(fileimage::CFileImageMaker& writer, size_t count) {
  // Written through uint32 so that the reader's ReadUInt32 gets back the same bits as an unsigned
  // count.
  writer.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(count)));
}

template <class T>
void WriteStateIntList(fileimage::CFileImageMaker& writer, const std::vector<T>& values) {
  // Layout: a count, then one 32-bit value per element, each converted to int32 whatever T is;
  // ReadStateIntList reads it back.
  WriteStateCount(writer, values.size());
  for (const T value : values)
    writer.WriteInt32(static_cast<int32_t>(value));
}

template <class T>
bool ReadStateIntList(fileimage::CFileImageAnalyser& reader, std::vector<T>& out) {
  uint32_t count = 0;
  // The count is tested at 4 bytes per value before the vector below is sized by it.
  if (!reader.ReadUInt32(count) || !StateCountFits(reader, count, scenestate::kIntListValueBytes))
    return false;
  // Values land in a local vector first, so out is replaced only when the whole list was read.
  std::vector<int32_t> values(count);
  if (!reader.ReadIntArray(values))
    return false;
  // assign converts each int32 into T.
  out.assign(values.begin(), values.end());
  return true;
}

// Reads `N` floats at once: all of them or nothing.
template <size_t N>
bool ReadStateFloats(fileimage::CFileImageAnalyser& reader, float (&values)[N]) {
  // One check of N * 4 bytes covers every float, so the ReadFloat results below are not tested;
  // for the five floats of a play state that is 20 bytes.
  if (reader.GetRemaining() < N * 4)
    return false;
  for (float& value : values)
    reader.ReadFloat(value);
  return true;
}

void WriteStatePlayState(fileimage::CFileImageMaker& writer, const SMotionPlayState& state) {
  // Field order here is the order ReadStatePlayState expects: the int32 mode, then frame, start,
  // end, loopStart and loopEnd.
  writer.WriteInt32(state.mode);
  writer.WriteFloat(state.frame);
  writer.WriteFloat(state.start);
  writer.WriteFloat(state.end);
  writer.WriteFloat(state.loopStart);
  writer.WriteFloat(state.loopEnd);
}

bool ReadStatePlayState(fileimage::CFileImageAnalyser& reader, SMotionPlayState& state) {
  // Filled as a local copy and assigned at the end, so a short read leaves the caller's state as
  // it was.
  SMotionPlayState read;
  if (!reader.ReadInt32(read.mode))
    return false;
  float values[5];
  if (!ReadStateFloats(reader, values))
    return false;
  read.frame = values[0];
  read.start = values[1];
  read.end = values[2];
  read.loopStart = values[3];
  read.loopEnd = values[4];
  state = read;
  return true;
}

void WriteStateLinePoint(fileimage::CFileImageMaker& writer, const SLinePoint& point) {
  // Each point takes 16 bytes, three floats and the colour as 32 bits, which is half of
  // kDebugLineBytes.
  writer.WriteFloat(point.position.x);
  writer.WriteFloat(point.position.y);
  writer.WriteFloat(point.position.z);
  writer.WriteInt32(static_cast<int32_t>(point.color));
}

void ReadStateLinePoint(fileimage::CFileImageAnalyser& reader, SLinePoint& point) {
  // The results are not tested: the caller has already checked its line count against
  // kDebugLineBytes, which covers both points of every line.
  reader.ReadFloat(point.position.x);
  reader.ReadFloat(point.position.y);
  reader.ReadFloat(point.position.z);
  reader.ReadUInt32(point.color);
}

// One instance record as read, before anything of the instance changes.
struct SInstanceStateRecord {
  int32_t kind = 0;
  std::string name;
  float position[3] = {};
  float rotation[3] = {};
  float scale[3] = {};
  std::vector<math3d::S3D> corners;
  std::vector<std::array<float, 2>> texCoords;
  float colours[10] = {};  // multiply colour, add colour, alpha, material factor
  bool shown = false;
  bool drawFlagA = false;
  bool drawFlagB = false;
  std::vector<int32_t> drawSwitches;
  bool followsSceneRate = false;
  float reservedValue = 0.0f;
  SMotionPlayState motion;
  SMotionPlayState nextMotion;
  std::string motionName;
  std::string nextMotionName;
  bool blend = false;
  float blendFactor = 0.0f;
  std::vector<int32_t> links;
  float framesPerSecond = 0.0f;
  int32_t billboardFrames = 0;
  bool hasLight = false;
  // Holds read values only when hasLight is set; otherwise it keeps its default state and is not
  // copied to the instance.
  SLightParam light;
  std::vector<SDetectLine> debugLines;
  float boundsMargin = 0.0f;
  bool threadLoading = false;
  bool scriptFlag = false;
};

// Reads the fields in exactly the order CInstance::Write writes them and stops at the first failed
// read; r may then be half filled, and CInstance::Read drops it without changing the instance.
bool ReadInstanceStateRecord(fileimage::CFileImageAnalyser& reader, SInstanceStateRecord& r) {
  if (!reader.ReadInt32(r.kind) || !reader.ReadCString(r.name) || !ReadStateFloats(reader, r.position) ||
      !ReadStateFloats(reader, r.rotation) || !ReadStateFloats(reader, r.scale))
    return false;

  uint32_t count = 0;
  // Tested at 12 bytes per corner before the resize, so the unchecked float reads below stay
  // within the bytes left.
  if (!reader.ReadUInt32(count) || !StateCountFits(reader, count, scenestate::kCornerBytes))
    return false;
  r.corners.resize(count);
  for (math3d::S3D& corner : r.corners) {
    reader.ReadFloat(corner.x);
    reader.ReadFloat(corner.y);
    reader.ReadFloat(corner.z);
  }
  // The same test at 8 bytes per texture coordinate pair.
  if (!reader.ReadUInt32(count) || !StateCountFits(reader, count, scenestate::kTexCoordBytes))
    return false;
  r.texCoords.resize(count);
  for (std::array<float, 2>& coordinate : r.texCoords) {
    reader.ReadFloat(coordinate[0]);
    reader.ReadFloat(coordinate[1]);
  }

  // The byte written as zero after the three flags; it is read to keep the position in step and
  // then ignored.
  uint8_t reserved = 0;
  if (!ReadStateFloats(reader, r.colours) || !reader.ReadBool(r.shown) || !reader.ReadBool(r.drawFlagA) ||
      !reader.ReadBool(r.drawFlagB) || !reader.ReadU8(reserved) || !ReadStateIntList(reader, r.drawSwitches) ||
      !reader.ReadBool(r.followsSceneRate) || !reader.ReadFloat(r.reservedValue) ||
      !ReadStatePlayState(reader, r.motion) || !ReadStatePlayState(reader, r.nextMotion) ||
      !reader.ReadCString(r.motionName) || !reader.ReadCString(r.nextMotionName) || !reader.ReadBool(r.blend) ||
      !reader.ReadFloat(r.blendFactor) || !ReadStateIntList(reader, r.links) || !reader.ReadFloat(r.framesPerSecond) ||
      !reader.ReadInt32(r.billboardFrames))
    return false;

  uint8_t lightPresent = 0;
  if (!reader.ReadU8(lightPresent))
    return false;
  // Only a byte of exactly 1 means a light record follows; any other value counts as no light, and
  // nothing more is read for it.
  r.hasLight = lightPresent == 1;
  if (r.hasLight && !r.light.Read(reader))
    return false;

  // Each debug line is two points of 16 bytes, so 3 lines need 96 bytes left.
  if (!reader.ReadUInt32(count) || !StateCountFits(reader, count, scenestate::kDebugLineBytes))
    return false;
  r.debugLines.resize(count);
  for (SDetectLine& line : r.debugLines) {
    ReadStateLinePoint(reader, line.start);
    ReadStateLinePoint(reader, line.end);
  }
  // The last three fields; this chain's result is the result of the whole record read.
  return reader.ReadFloat(r.boundsMargin) && reader.ReadBool(r.threadLoading) && reader.ReadBool(r.scriptFlag);
}

}  // namespace

// ===========================================================================
// Instance
// ===========================================================================

void CInstance::Write(fileimage::CFileImageMaker& writer) const {
  // Every write here has its counterpart, in the same order, in ReadInstanceStateRecord; adding or
  // moving a field means changing both.
  writer.WriteInt32(m_kind);
  writer.WriteCString(m_name);
  // The position goes out through GetPosition, and Read restores it through SetPosition.
  const math3d::S3D position = GetPosition();
  // Nine floats, read back as three blocks of three: position, rotation angles, scale.
  for (const float value : {position.x, position.y, position.z, rotation.angle0, rotation.angle1, rotation.angle2,
                            scale.x, scale.y, scale.z})
    writer.WriteFloat(value);
  // A count, then x, y, z per corner, matched by the 12-byte check on reading.
  WriteStateCount(writer, billboardCorners.size());
  for (const math3d::S3D& corner : billboardCorners) {
    writer.WriteFloat(corner.x);
    writer.WriteFloat(corner.y);
    writer.WriteFloat(corner.z);
  }
  WriteStateCount(writer, billboardTexCoords.size());
  for (const std::array<float, 2>& coordinate : billboardTexCoords) {
    writer.WriteFloat(coordinate[0]);
    writer.WriteFloat(coordinate[1]);
  }
  // These and the two floats after them are read back as one block of ten: the first four into
  // multiplyColor, the next four into addColor, then alpha and materialFactor.
  for (const float value : multiplyColor)
    writer.WriteFloat(value);
  for (const float value : addColor)
    writer.WriteFloat(value);
  writer.WriteFloat(alpha);
  writer.WriteFloat(materialFactor);
  writer.WriteBool(shown);
  writer.WriteBool(drawFlagA);
  writer.WriteBool(drawFlagB);
  // Read back into a local byte and ignored.
  writer.WriteU8(0);
  WriteStateIntList(writer, drawSwitches);
  writer.WriteBool(followsSceneRate);
  writer.WriteFloat(reservedValue);
  WriteStatePlayState(writer, m_motionState);
  WriteStatePlayState(writer, m_nextMotionState);
  // The name a slot holds; a slot still loading is written by the name it
  // loads, so that reading the record loads it again.
  const auto slotName = [this](EPart part, const std::unique_ptr<CMotionSlot>& slot, const std::string& name) {
    // While the part's loading flag is set, the name being loaded is written instead of the
    // slot's.
    if (m_loading[part].load())
      return name;
    // No slot gives an empty name, which Read takes as a request to clear that motion.
    return slot ? slot->GetName() : std::string();
  };
  writer.WriteCString(slotName(kMotionPart, m_motionSlot, m_motionName));
  writer.WriteCString(slotName(kNextMotionPart, m_nextMotionSlot, m_nextMotionName));
  writer.WriteBool(blend);
  writer.WriteFloat(blendFactor);
  WriteStateIntList(writer, links);
  writer.WriteFloat(framesPerSecond);
  writer.WriteInt32(m_billboardFrames);
  const SLightParam* light = GetLightParam();
  // Presence flag: without light parameters no light record follows, matching the reader's test
  // for a byte of 1.
  writer.WriteBool(light != nullptr);
  if (light)
    light->Write(writer);
  WriteStateCount(writer, debugLines.size());
  for (const SDetectLine& line : debugLines) {
    WriteStateLinePoint(writer, line.start);
    WriteStateLinePoint(writer, line.end);
  }
  writer.WriteFloat(m_boundsMargin);
  writer.WriteBool(m_threadLoading);
  writer.WriteBool(scriptFlag);
}

bool CInstance::Read(fileimage::CFileImageAnalyser& reader, CGameTextureCache& textures, CResourceManager& manager) {
  // The whole record is read into r first, so a damaged or short record returns false before any
  // member of the instance changes.
  SInstanceStateRecord r;
  if (!ReadInstanceStateRecord(reader, r))
    return false;

  // Another kind or another data name: what the instance held goes, as a
  // script load of a new name would clear it.
  SetKind(r.kind);
  if (r.name != m_name)
    Reset();

  SetPosition(r.position[0], r.position[1], r.position[2]);
  rotation.angle0 = r.rotation[0];
  rotation.angle1 = r.rotation[1];
  rotation.angle2 = r.rotation[2];
  // The matrix is rebuilt after all three angles are set, so it reflects the saved rotation.
  rotation.UpdateMatrix();
  scale = {r.scale[0], r.scale[1], r.scale[2]};
  billboardCorners = std::move(r.corners);
  billboardTexCoords = std::move(r.texCoords);
  // Undoes the ten-float layout: indices 0 to 3 multiply colour, 4 to 7 add colour, 8 alpha, 9
  // material factor.
  for (size_t i = 0; i < 4; ++i) {
    multiplyColor[i] = r.colours[i];
    addColor[i] = r.colours[4 + i];
  }
  alpha = r.colours[8];
  materialFactor = r.colours[9];
  shown = r.shown;
  drawFlagA = r.drawFlagA;
  drawFlagB = r.drawFlagB;
  drawSwitches = std::move(r.drawSwitches);
  followsSceneRate = r.followsSceneRate;
  reservedValue = r.reservedValue;
  ApplyArrivedFrames();
  m_motionState = r.motion;
  m_nextMotionState = r.nextMotion;
  blend = r.blend;
  blendFactor = r.blendFactor;
  links = std::move(r.links);
  framesPerSecond = r.framesPerSecond;
  m_billboardFrames = r.billboardFrames;
  debugLines = std::move(r.debugLines);
  scriptFlag = r.scriptFlag;

  // Everything loads at once from here on.
  m_threadLoading = false;
  // Loads by the saved name with thread loading off, so the model and motions are in place when
  // Read returns.
  bool loaded = Load(r.name, textures, manager);
  // A motion is loaded only after a successful model load for an instance with a data name, and an
  // empty saved name clears the motion; when the model load failed and a name was saved, neither
  // branch runs.
  if (loaded && !m_name.empty() && !r.motionName.empty())
    loaded = LoadMotion(r.motionName, manager);
  else if (r.motionName.empty())
    ClearMotion();
  // The same rule for the next motion; a failed motion load above also makes this one skip.
  if (loaded && !m_name.empty() && !r.nextMotionName.empty())
    loaded = LoadNextMotion(r.nextMotionName, manager);
  else if (r.nextMotionName.empty())
    ClearNextMotion();
  // The saved light parameters are the ones the instance had: they go over
  // what the load of a light file brought.
  if (loaded && r.hasLight) {
    // Creates the parameters when the load brought none, then overwrites them with the saved
    // values.
    if (!m_light)
      m_light = std::make_unique<SLightParam>();
    *m_light = r.light;
  }
  // On failure the bounds margin is not restored and thread loading stays off.
  if (!loaded)
    return false;
  m_boundsMargin = r.boundsMargin;
  // Thread loading comes back only here, after the loads above have finished on this thread.
  m_threadLoading = r.threadLoading;
  return true;
}

// ===========================================================================
// Instance table
// ===========================================================================

void CInstanceList::Write(fileimage::CFileImageMaker& writer) const {
  // Every slot is written, an empty one as a false flag only, so instance numbers keep their
  // positions on reading.
  WriteStateCount(writer, m_instances.size());
  for (const std::shared_ptr<CInstance>& instance : m_instances) {
    writer.WriteBool(instance != nullptr);
    if (instance)
      instance->Write(writer);
  }
  // The list's own thread-loading flag follows the last slot.
  writer.WriteBool(m_threadLoading);
}

bool CInstanceList::Read(fileimage::CFileImageAnalyser& reader, CDetectMapManager* maps, CGameTextureCache& textures,
                         CResourceManager& manager) {
  uint32_t count = 0;
  // Every slot takes at least its presence byte, so a count of 5 needs 5 bytes left.
  if (!reader.ReadUInt32(count) || !StateCountFits(reader, count, scenestate::kSlotMinimumBytes))
    return false;
  // Slots below the new count keep their existing instances to be read into; those beyond it are
  // released.
  m_instances.resize(count);
  for (std::shared_ptr<CInstance>& slot : m_instances) {
    uint8_t present = 0;
    if (!reader.ReadU8(present))
      return false;
    // Any byte other than 1 empties the slot.
    if (present != 1) {
      slot.reset();
      continue;
    }
    if (!slot)
      slot = std::make_shared<CInstance>(this, m_threadLoading, maps, m_queue);
    // A failed instance stops the list: earlier slots hold what was read, later ones keep what
    // they had.
    if (!slot->Read(reader, textures, manager))
      return false;
  }
  return reader.ReadBool(m_threadLoading);
}

// ===========================================================================
// Scene
// ===========================================================================

void CScene::WriteFields(fileimage::CFileImageMaker& writer) const {
  // The order here must match ReadFields: instances, camera, post effect, shadow, render values,
  // projection, viewport, draw mode, options, the scene light and the render table.
  m_instances.Write(writer);
  // Position, then yaw and pitch, read back as one block of five.
  for (const float value : {camera.position.x, camera.position.y, camera.position.z, camera.yaw, camera.pitch})
    writer.WriteFloat(value);
  postEffect.Write(writer);
  shadow.Write(writer);
  // The int32 mode, then thirteen floats that ReadFields takes as one block: value1, value2, four
  // colour values, value3 to value5 and four vector values.
  writer.WriteInt32(render.mode);
  writer.WriteFloat(render.value1);
  writer.WriteFloat(render.value2);
  for (const float value : render.colour)
    writer.WriteFloat(value);
  writer.WriteFloat(render.value3);
  writer.WriteFloat(render.value4);
  writer.WriteFloat(render.value5);
  for (const float value : render.vector)
    writer.WriteFloat(value);
  // Width and height as int32, then near, far and field of view, which ReadFields passes together
  // to projection.Set.
  writer.WriteInt32(projection.width);
  writer.WriteInt32(projection.height);
  writer.WriteFloat(projection.nearZ);
  writer.WriteFloat(projection.farZ);
  writer.WriteFloat(projection.fieldOfView);
  writer.WriteInt32(viewport.position.x);
  writer.WriteInt32(viewport.position.y);
  writer.WriteInt32(viewport.size.width);
  writer.WriteInt32(viewport.size.height);
  writer.WriteInt32(m_drawMode);
  renderOptions.Write(writer);
  writer.WriteInt32(renderOptionA);
  writer.WriteInt32(renderOptionB);
  // After the three option ints a light record is always written, a default one when lightParams
  // is null, so ReadFields reads one unconditionally.
  writer.WriteInt32(renderOptionC);
  (lightParams ? *lightParams : SLightParam()).Write(writer);
  WriteStateIntList(writer, renderTable);
}

bool CScene::ReadFields(fileimage::CFileImageAnalyser& reader) {
  // The instance list loads through the texture cache and resource manager, so without either
  // nothing is read.
  if (!m_textures || !m_manager)
    return false;
  if (!m_instances.Read(reader, &m_detectMaps, *m_textures, *m_manager))
    return false;

  float cameraValues[5];
  if (!ReadStateFloats(reader, cameraValues))
    return false;
  camera.position = {cameraValues[0], cameraValues[1], cameraValues[2]};
  // Angles are wrapped into [0, 360): a saved yaw of -90 becomes 270, and a NaN keeps the current
  // yaw.
  camera.yaw = scenestate::WrapSavedAngle(cameraValues[3], camera.yaw);
  camera.pitch = scenestate::WrapSavedAngle(cameraValues[4], camera.pitch);

  if (!postEffect.Read(reader) || !shadow.Read(reader))
    return false;

  int32_t renderMode = 0;
  float renderValues[13];
  // The mode and the thirteen-float block written by WriteFields; the block is split below in the
  // same order.
  if (!reader.ReadInt32(renderMode) || !ReadStateFloats(reader, renderValues))
    return false;
  render.mode = renderMode;
  render.value1 = renderValues[0];
  render.value2 = renderValues[1];
  for (size_t i = 0; i < 4; ++i)
    render.colour[i] = renderValues[2 + i];
  render.value3 = renderValues[6];
  render.value4 = renderValues[7];
  render.value5 = renderValues[8];
  for (size_t i = 0; i < 4; ++i)
    render.vector[i] = renderValues[9 + i];

  int32_t width = 0;
  int32_t height = 0;
  float lens[3];
  if (!reader.ReadInt32(width) || !reader.ReadInt32(height) || !ReadStateFloats(reader, lens))
    return false;
  projection.Set(width, height, lens[0], lens[1], lens[2]);

  // One check for the four int32 values, 16 bytes, lets the unchecked reads below go without
  // tests.
  if (reader.GetRemaining() < 16)
    return false;
  const int32_t x = reader.ReadInt32Unchecked();
  const int32_t y = reader.ReadInt32Unchecked();
  const int32_t viewWidth = reader.ReadInt32Unchecked();
  const int32_t viewHeight = reader.ReadInt32Unchecked();
  viewport = common::CRect(x, y, viewWidth, viewHeight);

  if (!reader.ReadInt32(m_drawMode) || !renderOptions.Read(reader) || !reader.ReadInt32(renderOptionA) ||
      !reader.ReadInt32(renderOptionB) || !reader.ReadInt32(renderOptionC))
    return false;

  SLightParam light;
  // Read into a local so a failed read leaves lightParams as it was; the shared object is created
  // only when the scene had none, and otherwise overwritten in place.
  if (!light.Read(reader))
    return false;
  if (!lightParams)
    lightParams = std::make_shared<SLightParam>();
  *lightParams = light;
  return ReadStateIntList(reader, renderTable);
}

bool CScene::Save(fileimage::CFileImageMaker& writer) const {
  // The version leads, then the fields, then the threaded view-building and suspended flags, which
  // Load reads in this order; the result is always true.
  writer.WriteInt32(scenestate::kVersion);
  WriteFields(writer);
  writer.WriteBool(m_threadedViewBuilding);
  writer.WriteBool(m_suspended);
  return true;
}

bool CScene::Load(fileimage::CFileImageAnalyser& reader) {
  int32_t version = 0;
  // Any version other than kVersion is refused before a field is read.
  if (!reader.ReadInt32(version) || version != scenestate::kVersion)
    return false;
  if (!ReadFields(reader))
    return false;
  bool threadedViewBuilding = false;
  // The saved flag is held in a local and applied only after the view has been built below.
  if (!reader.ReadBool(threadedViewBuilding))
    return false;
  // The views are built once below, on this thread.
  m_threadedViewBuilding = false;
  if (m_renderer)
    m_renderer->SetThreadedViewBuilding(false);
  if (!reader.ReadBool(m_suspended))
    return false;
  // A suspended scene, or one that does not draw, has no renderer.
  if (m_suspended || m_drawMode <= 0)
    m_renderer.reset();
  else if (!CreateRenderer())
    return false;
  m_lastTime = 0;
  // When building the view fails, Load returns false with threaded view building still off.
  if (!BuildView())
    return false;
  if (m_renderer)
    m_renderer->SetAfterLoadMark();
  // Restored on the scene and its renderer only after a successful build.
  m_threadedViewBuilding = threadedViewBuilding;
  if (m_renderer)
    m_renderer->SetThreadedViewBuilding(threadedViewBuilding);
  return true;
}

}  // namespace sealengine
