// The "SealEngine" functions that set and read a scene's camera, post
// effect, viewport, projection, shadow and render settings, light list and
// render options: values the renderer reads when it builds and draws a
// frame.  Every function addresses a scene by its number only; a missing
// scene gives the row's failure value and leaves reference arguments alone.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scene3d/common/camera.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
namespace {

// Runs `change` on the scene; false without one.
template <typename Change>
bool ChangeSealScene(int32_t number, Change&& change) {
  // FindSealScene runs on every call, so the scene is looked up afresh each time; `change` runs at
  // most once and any value it returns is dropped, so the result says only whether the scene was
  // found.
  CScene* scene = FindSealScene(number);
  if (!scene)
    return false;
  change(*scene);
  return true;
}

// The value `read` gives of the scene; `failure` without one.
template <typename T, typename Read>
T ReadSealScene(int32_t number, T failure, Read&& read) {
  // T is deduced from `failure`, so the literal fixes the return type: 0.0f makes a float reader,
  // 0 or -1 an int32_t one, and the value from `read` is converted to it.
  const CScene* scene = FindSealScene(number);
  return scene ? read(*scene) : failure;
}

// Wraps an angle in degrees into [0, 360) by remainder: the same result as
// adding or taking 360 until it lies there, without a step per turn.  A
// sum that rounds up to 360 gives 0.  False for NaN and the infinities,
// which no number of turns brings into range.
bool WrapSealAngle(float degrees, float& wrapped) {
  if (!std::isfinite(degrees))
    return false;
  // std::fmod keeps the sign of `degrees` with a magnitude below 360, so 725 gives 5 and -30 gives
  // -30, which the next step lifts to 330.
  float value = std::fmod(degrees, 360.0f);
  if (value < 0.0f)
    value += 360.0f;
  // Only reachable after the addition: a tiny negative such as -0.00001 plus 360 rounds to exactly
  // 360.0f in float, and this step maps it to 0 so the result stays below 360.
  if (value >= 360.0f)
    value = 0.0f;
  // Reached only after the finiteness check, so on failure the caller's variable keeps its old
  // contents.
  wrapped = value;
  return true;
}

// A size from a script float, truncated toward zero; values past the int
// range saturate and NaN gives 0.
int32_t TruncateSealSize(float value) {
  // NaN must be caught first: every comparison with NaN is false, so it would otherwise fall
  // through to the cast.
  if (std::isnan(value))
    return 0;
  // 2147483648.0f is 2^31, exactly representable in float, while INT32_MAX is not; comparing
  // against 2^31 catches every value too large for the cast, which is undefined out of range.
  if (value >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  // -2^31 equals INT32_MIN, so this branch also gives the exact value for that input.
  if (value <= -2147483648.0f)
    return std::numeric_limits<int32_t>::min();
  // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int32_t>(value);
}

// Copies the three components into the script's reference floats in x, y, z order.
void WriteSealVector(const math3d::S3D& v, CSealRefFloat& x, CSealRefFloat& y, CSealRefFloat& z) {
  x.Set(v.x);
  y.Set(v.y);
  z.Set(v.z);
}

// Row `row` of the camera rotation: the unit vector of that axis turned
// into scene directions.
bool WriteSealCameraAxis(int32_t number, int row, CSealRefFloat& x, CSealRefFloat& y, CSealRefFloat& z) {
  const CScene* scene = FindSealScene(number);
  if (!scene)
    return false;
  // `row` is 0, 1 or 2 from the three GetCameraAxis wrappers; it is not range-checked here, so any
  // other caller must keep it in that range.
  const math3d::SMatrix r = MakeCameraRotation(scene->camera);
  WriteSealVector(math3d::S3D{r.m[row][0], r.m[row][1], r.m[row][2]}, x, y, z);
  return true;
}

// The render table holds 32-bit values scripts see as floats.
float SealListFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
// std::bit_cast copies the 32 bits unchanged, so a value stored with SealListBits and read back
// with SealListFloat round-trips exactly, which a numeric conversion would not do.
uint32_t SealListBits(float value) { return std::bit_cast<uint32_t>(value); }

// The sign test runs first, so the cast to size_t only sees non-negative values; with a count of 0
// every index is rejected.
bool InSealRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// ---- camera, post effect, viewport, projection ----------------------------------

bool SetCameraPos(int32_t s, float x, float y, float z) {
  // The lambda captures by reference, which is sound because ChangeSealScene runs it before
  // returning.
  return ChangeSealScene(s, [&](CScene& scene) { scene.camera.position = math3d::S3D{x, y, z}; });
}

// A non-finite angle leaves the camera as it was: it would spoil every
// later frame's view.
bool SetCameraYaw(int32_t s, float degrees) {
  // WrapSealAngle's result is dropped, so the call reports true whenever the scene exists, even
  // for a rejected angle; 450 is stored as 90 and -90 as 270.
  return ChangeSealScene(s, [&](CScene& scene) { WrapSealAngle(degrees, scene.camera.yaw); });
}

bool SetCameraPitch(int32_t s, float degrees) {
  // Same wrapping as the yaw: a pitch of -10 is stored as 350, not clamped.
  return ChangeSealScene(s, [&](CScene& scene) { WrapSealAngle(degrees, scene.camera.pitch); });
}

bool GetCameraPos(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  // Getters reuse ChangeSealScene, so they return false without a scene and true once every
  // reference is filled.
  return ChangeSealScene(s, [&](CScene& scene) { WriteSealVector(scene.camera.position, x, y, z); });
}

bool GetCameraYaw(int32_t s, CSealRefFloat yaw) {
  return ChangeSealScene(s, [&](CScene& scene) { yaw.Set(scene.camera.yaw); });
}

bool GetCameraPitch(int32_t s, CSealRefFloat pitch) {
  return ChangeSealScene(s, [&](CScene& scene) { pitch.Set(scene.camera.pitch); });
}

bool GetCameraAxisX(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  // Rows 0, 1 and 2 of the rotation matrix give the X, Y and Z axes.
  return WriteSealCameraAxis(s, 0, x, y, z);
}

bool GetCameraAxisY(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  return WriteSealCameraAxis(s, 1, x, y, z);
}

bool GetCameraAxisZ(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  return WriteSealCameraAxis(s, 2, x, y, z);
}

bool SetPostEffect(int32_t s, bool on) {
  // Only the flag changes; the three values below are kept whether the effect is on or off.
  return ChangeSealScene(s, [&](CScene& scene) { scene.postEffect.on = on; });
}

bool SetPostEffectValue1(int32_t s, float value) {
  // values[0] to values[2] back Value1 to Value3; each setter replaces one slot and leaves the
  // others.
  return ChangeSealScene(s, [&](CScene& scene) { scene.postEffect.values[0] = value; });
}

bool SetPostEffectValue2(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.postEffect.values[1] = value; });
}

bool SetPostEffectValue3(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.postEffect.values[2] = value; });
}

bool IsPostEffect(int32_t s, CSealRefBool on) {
  return ChangeSealScene(s, [&](CScene& scene) { on.Set(scene.postEffect.on); });
}

bool GetPostEffectValue1(int32_t s, CSealRefFloat value) {
  return ChangeSealScene(s, [&](CScene& scene) { value.Set(scene.postEffect.values[0]); });
}

bool GetPostEffectValue2(int32_t s, CSealRefFloat value) {
  return ChangeSealScene(s, [&](CScene& scene) { value.Set(scene.postEffect.values[1]); });
}

bool GetPostEffectValue3(int32_t s, CSealRefFloat value) {
  return ChangeSealScene(s, [&](CScene& scene) { value.Set(scene.postEffect.values[2]); });
}

bool SetViewport(int32_t s, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Stored as given, with no check that width or height is positive.
  return ChangeSealScene(s, [&](CScene& scene) { scene.viewport = common::CRect{x, y, width, height}; });
}

bool SetProjection(int32_t s, float width, float height, float nearZ, float farZ, float fieldOfView) {
  return ChangeSealScene(s, [&](CScene& scene) {
    // Width and height are truncated to whole numbers by TruncateSealSize; nearZ, farZ and
    // fieldOfView pass unchanged to projection.Set.
    scene.projection.Set(TruncateSealSize(width), TruncateSealSize(height), nearZ, farZ, fieldOfView);
  });
}

// ---- shadow settings -------------------------------------------------------------

bool SetShadowDirection(int32_t s, float x, float y, float z) {
  // The direction is stored as given, without normalising.
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.lightDirection = math3d::S3D{x, y, z}; });
}

// Forwards every argument, so it has the same effect and result as SetShadowDirection.
bool SetShadowDirection2(int32_t s, float x, float y, float z) { return SetShadowDirection(s, x, y, z); }

bool GetShadowDirection(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  return ChangeSealScene(s, [&](CScene& scene) { WriteSealVector(scene.shadow.lightDirection, x, y, z); });
}

bool SetShadowValueC(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.density = value; });
}

float GetShadowValueC(int32_t s) {
  // 0.0f for a missing scene cannot be told apart from a stored density of 0.
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.shadow.density; });
}

float GetShadowListA(int32_t s, int32_t index) {
  return ReadSealScene(s, 0.0f, [&](const CScene& scene) {
    // Negative or too-large indices read as 0.0f instead of failing.
    return InSealRange(index, scene.shadow.margins.size()) ? scene.shadow.margins[size_t(index)] : 0.0f;
  });
}

bool SetShadowListA(int32_t s, int32_t index, float value) {
  CScene* scene = FindSealScene(s);
  // The list is never grown: an index at or past margins.size() is refused, so its length stays
  // whatever the scene already holds.
  if (!scene || !InSealRange(index, scene->shadow.margins.size()))
    return false;
  scene->shadow.margins[size_t(index)] = value;
  return true;
}

int32_t GetShadowSplitCount(int32_t s) {
  // sizeLevel is read and written as a plain int; these functions keep no link between it and the
  // length of splits.
  return ReadSealScene(s, 0, [](const CScene& scene) { return scene.shadow.sizeLevel; });
}

bool SetShadowSplitCount(int32_t s, int32_t count) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.sizeLevel = count; });
}

float GetShadowListB(int32_t s, int32_t index) {
  return ReadSealScene(s, 0.0f, [&](const CScene& scene) {
    // Same bounds rule as the margins list: reads outside splits give 0.0f.
    return InSealRange(index, scene.shadow.splits.size()) ? scene.shadow.splits[size_t(index)] : 0.0f;
  });
}

bool SetShadowListB(int32_t s, int32_t index, float value) {
  CScene* scene = FindSealScene(s);
  // Writes go only to existing slots; a missing scene and a bad index both return false.
  if (!scene || !InSealRange(index, scene->shadow.splits.size()))
    return false;
  scene->shadow.splits[size_t(index)] = value;
  return true;
}

bool SetShadowOption(int32_t s, int32_t option) {
  // Any int is stored; no range check is made on the option.
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.fitMode = option; });
}

bool SetShadowBias(int32_t s, float bias) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.bias = bias; });
}

bool SetShadowValueD(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.minimumRadius = value; });
}

float GetShadowValueD(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.shadow.minimumRadius; });
}

bool SetShadowMode(int32_t s, int32_t mode) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.shadow.on = mode; });
}

int32_t GetShadowMode(int32_t s) {
  // -1 for a missing scene, where most integer getters here give 0.
  return ReadSealScene(s, -1, [](const CScene& scene) { return scene.shadow.on; });
}

// ---- render settings ---------------------------------------------------------------

bool SetRenderMode(int32_t s, int32_t mode) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.mode = mode; });
}

int32_t GetRenderMode(int32_t s) {
  return ReadSealScene(s, 0, [](const CScene& scene) { return scene.render.mode; });
}

bool SetRenderValue1(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.value1 = value; });
}

float GetRenderValue1(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.render.value1; });
}

bool SetRenderValue2(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.value2 = value; });
}

float GetRenderValue2(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.render.value2; });
}

bool SetRenderColor(int32_t s, float red, float green, float blue) {
  // Alpha is always set to 1.0f; scripts set and read only the three colour channels.
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.colour = {red, green, blue, 1.0f}; });
}

void GetRenderColor(int32_t s, CSealRefFloat red, CSealRefFloat green, CSealRefFloat blue) {
  // The found result is discarded and the function returns void, so a caller can only notice a
  // missing scene by its references staying unchanged.
  ChangeSealScene(s, [&](CScene& scene) {
    red.Set(scene.render.colour[0]);
    green.Set(scene.render.colour[1]);
    blue.Set(scene.render.colour[2]);
  });
}

bool SetRenderValue3(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.value3 = value; });
}

float GetRenderValue3(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.render.value3; });
}

bool SetRenderValue4(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.value4 = value; });
}

float GetRenderValue4(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.render.value4; });
}

bool SetRenderValue5(int32_t s, float value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.value5 = value; });
}

float GetRenderValue5(int32_t s) {
  return ReadSealScene(s, 0.0f, [](const CScene& scene) { return scene.render.value5; });
}

bool SetRenderVector(int32_t s, float x, float y, float z) {
  // The fourth component is fixed at 0.0f and GetRenderVector never reads it back.
  return ChangeSealScene(s, [&](CScene& scene) { scene.render.vector = {x, y, z, 0.0f}; });
}

bool GetRenderVector(int32_t s, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  return ChangeSealScene(s, [&](CScene& scene) {
    WriteSealVector(math3d::S3D{scene.render.vector[0], scene.render.vector[1], scene.render.vector[2]}, x, y, z);
  });
}

// ---- draw mode, light list, light and render options ---------------------------------

// Through the application, which registers with the graph engine and binds
// or unbinds the 3D layers' plug-ins as the mode crosses 1.
bool SetDrawMode(int32_t s, int32_t mode) {
  CScene* scene = FindSealScene(s);
  ISealEngineScenes* directory = GetSealEngineScenes();
  // Both lookups run before the test; the result is false when either is missing and otherwise
  // whatever SwitchDrawMode reports.
  return scene && directory && directory->SwitchDrawMode(s, *scene, mode);
}

int32_t GetDrawMode(int32_t s) {
  // Read through scene.GetDrawMode() rather than a field; -1 for a missing scene.
  return ReadSealScene(s, -1, [](const CScene& scene) { return scene.GetDrawMode(); });
}

bool SetLightListEntry(int32_t s, int32_t key, int32_t value) {
  CScene* scene = FindSealScene(s);
  // Only keys 0, 1 and 2 are accepted; a key of 3 returns false without touching the options.
  if (!scene || key < 0 || key > 2)
    return false;
  scene->renderOptions.Set(key, value);
  return true;
}

int32_t GetLightListEntry(int32_t s, int32_t key) {
  return ReadSealScene(s, 0, [&](const CScene& scene) {
    // An out-of-range key gives 0, the same as a missing scene, so the two cases look alike to a
    // script.
    if (key < 0 || key > 2)
      return 0;
    return scene.renderOptions.Get(key);
  });
}

namespace {

// Light option n (1 to 8) is position n - 1.
bool SetSealLightOption(int32_t s, int n, int32_t value) {
  // n is not checked here; the eight wrappers pass only 1 to 8, so ints positions 0 to 7 are used,
  // and SetLightOption3, for example, writes ints[2].
  return ChangeSealScene(s, [&](CScene& scene) { scene.renderOptions.ints[size_t(n - 1)] = value; });
}

int32_t GetSealLightOption(int32_t s, int n, int32_t failure) {
  return ReadSealScene(s, failure, [&](const CScene& scene) { return scene.renderOptions.ints[size_t(n - 1)]; });
}

}  // namespace

bool SetLightOption1(int32_t s, int32_t value) { return SetSealLightOption(s, 1, value); }
bool SetLightOption2(int32_t s, int32_t value) { return SetSealLightOption(s, 2, value); }
bool SetLightOption3(int32_t s, int32_t value) { return SetSealLightOption(s, 3, value); }
bool SetLightOption4(int32_t s, int32_t value) { return SetSealLightOption(s, 4, value); }
bool SetLightOption5(int32_t s, int32_t value) { return SetSealLightOption(s, 5, value); }
bool SetLightOption6(int32_t s, int32_t value) { return SetSealLightOption(s, 6, value); }
bool SetLightOption7(int32_t s, int32_t value) { return SetSealLightOption(s, 7, value); }
bool SetLightOption8(int32_t s, int32_t value) { return SetSealLightOption(s, 8, value); }
// Option 1 reads -1 for a missing scene, the other seven read 0.
int32_t GetLightOption1(int32_t s) { return GetSealLightOption(s, 1, -1); }
int32_t GetLightOption2(int32_t s) { return GetSealLightOption(s, 2, 0); }
int32_t GetLightOption3(int32_t s) { return GetSealLightOption(s, 3, 0); }
int32_t GetLightOption4(int32_t s) { return GetSealLightOption(s, 4, 0); }
int32_t GetLightOption5(int32_t s) { return GetSealLightOption(s, 5, 0); }
int32_t GetLightOption6(int32_t s) { return GetSealLightOption(s, 6, 0); }
int32_t GetLightOption7(int32_t s) { return GetSealLightOption(s, 7, 0); }
int32_t GetLightOption8(int32_t s) { return GetSealLightOption(s, 8, 0); }

bool SetRenderOptionA(int32_t s, int32_t value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.renderOptionA = value; });
}

int32_t GetRenderOptionA(int32_t s) {
  return ReadSealScene(s, 0, [](const CScene& scene) { return scene.renderOptionA; });
}

bool SetRenderOptionB(int32_t s, int32_t value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.renderOptionB = value; });
}

int32_t GetRenderOptionB(int32_t s) {
  return ReadSealScene(s, 0, [](const CScene& scene) { return scene.renderOptionB; });
}

bool SetRenderOptionC(int32_t s, int32_t value) {
  return ChangeSealScene(s, [&](CScene& scene) { scene.renderOptionC = value; });
}

int32_t GetRenderOptionC(int32_t s) {
  // -1 for a missing scene, unlike the 0 of options A and B.
  return ReadSealScene(s, -1, [](const CScene& scene) { return scene.renderOptionC; });
}

bool SetRenderSwitch(int32_t s, int32_t position, int32_t value) {
  CScene* scene = FindSealScene(s);
  // The position must lie inside the existing renderSwitches; nothing is appended.
  if (!scene || !InSealRange(position, scene->renderSwitches.size()))
    return false;
  scene->renderSwitches[size_t(position)] = value;
  return true;
}

int32_t GetRenderSwitch(int32_t s, int32_t position) {
  return ReadSealScene(s, 0, [&](const CScene& scene) {
    // Positions outside the list read as 0.
    return InSealRange(position, scene.renderSwitches.size()) ? scene.renderSwitches[size_t(position)] : 0;
  });
}

float GetRenderTable(int32_t s, int32_t position) {
  return ReadSealScene(s, 0.0f, [&](const CScene& scene) {
    // The stored bits are reinterpreted, not converted, to give the float the script sees.
    return InSealRange(position, scene.renderTable.size()) ? SealListFloat(scene.renderTable[size_t(position)])
                                                            : 0.0f;
  });
}

// True also for a position outside the table: nothing is stored then.
bool SetRenderTable(int32_t s, int32_t position, float value) {
  // The value's bits are stored rather than a rounded integer, so 1.5f reads back from
  // GetRenderTable as exactly 1.5f.
  return ChangeSealScene(s, [&](CScene& scene) {
    if (InSealRange(position, scene.renderTable.size()))
      scene.renderTable[size_t(position)] = SealListBits(value);
  });
}

}  // namespace sealengine::script
