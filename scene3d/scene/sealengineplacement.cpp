// "SealEngine" functions 17 to 48: where an instance stands (position,
// rotation, scale), the corners of a billboard, the colours, the alpha,
// whether it is shown and the draw flags and switches its views copy.
// Every setter answers true once the instance exists, also when the value
// did not change; a getter that finds no instance writes nothing.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/math3d.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
namespace {

// The angle setters store only a different value (a NaN always differs)
// and then rebuild the matrix.
bool SetPlacementAngle(int32_t scene, int32_t instance, float CEulerRotation::*angle, float degrees) {
  // The angle is picked by a member pointer, so the three rotation setters below share this one
  // check, store and rebuild path.
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // A script setting 30 degrees every frame rebuilds the matrix once, on the first call; the later
  // calls only compare.
  if (!(found->rotation.*angle == degrees)) {
    found->rotation.*angle = degrees;
    found->rotation.UpdateMatrix();
  }
  return true;
}

// Writes through the reference only once the instance is found; a reference naming no variable
// skips the write, yet the answer stays true.
bool GetPlacementAngle(int32_t scene, int32_t instance, float CEulerRotation::*angle, const CSealRefFloat& degrees) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  degrees.Set(found->rotation.*angle);
  return true;
}

// Stores the axis without comparing or rebuilding anything, unlike the angle setter above.
bool SetPlacementScale(int32_t scene, int32_t instance, float math3d::S3D::*axis, float value) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->scale.*axis = value;
  return true;
}

// Without an instance the answer is 1.0, the neutral scale, so a missing instance reads as
// unscaled rather than as 0.
float GetPlacementScale(int32_t scene, int32_t instance, float math3d::S3D::*axis) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->scale.*axis : 1.0f;
}

// A float field of the instance, written or read whole.
bool SetPlacementFloat(int32_t scene, int32_t instance, float CInstance::*field, float value) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->*field = value;
  return true;
}

// Copies the field into the reference; a missing instance answers false and leaves the script's
// variable as it was.
bool GetPlacementFloat(int32_t scene, int32_t instance, float CInstance::*field, const CSealRefFloat& value) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  value.Set(found->*field);
  return true;
}

bool SetPlacementFlag(int32_t scene, int32_t instance, bool CInstance::*field, bool value) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->*field = value;
  return true;
}

// A missing instance reads as false, so a script cannot tell it from a cleared flag through these
// getters alone.
bool GetPlacementFlag(int32_t scene, int32_t instance, bool CInstance::*field) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && found->*field;
}

// Red, green and blue of a colour; its alpha is set apart by each setter.
bool GetPlacementColour(int32_t scene, int32_t instance, std::array<float, 4> CInstance::*colour, const CSealRefFloat& red,
                   const CSealRefFloat& green, const CSealRefFloat& blue) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // Only entries 0 to 2 are written out; entry 3, the alpha, is never reported to the script.
  const std::array<float, 4>& value = found->*colour;
  // Each of the three references is written on its own, so one that names no variable does not
  // stop the others.
  SSealFloatRefs3{red, green, blue}.Write(value[0], value[1], value[2]);
  return true;
}

}  // namespace

bool SetPos(int32_t scene, int32_t instance, float x, float y, float z) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // An unchanged position stops there; a moved collision model moves its
  // map, and a failure there is reported without changing the answer.
  found->SetPosition(x, y, z);
  // The answer depends only on finding the instance, not on what SetPosition did.
  return true;
}

bool GetPos(int32_t scene, int32_t instance, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // One read under the position's lock: the three parts belong together.
  SSealFloatRefs3{x, y, z}.Write(found->GetPosition());
  // True once the instance exists, even if none of the three references names a variable.
  return true;
}

// The Y setter and getter use the rotation's first angle, X the second and Z the third; this
// pairing must stay the same in both directions or a script would read back a different axis than
// it set.
bool SetRotateY(int32_t scene, int32_t instance, float degrees) {
  return SetPlacementAngle(scene, instance, &CEulerRotation::angle0, degrees);
}
bool SetRotateX(int32_t scene, int32_t instance, float degrees) {
  return SetPlacementAngle(scene, instance, &CEulerRotation::angle1, degrees);
}
bool SetRotateZ(int32_t scene, int32_t instance, float degrees) {
  return SetPlacementAngle(scene, instance, &CEulerRotation::angle2, degrees);
}
bool GetRotateY(int32_t scene, int32_t instance, CSealRefFloat degrees) {
  return GetPlacementAngle(scene, instance, &CEulerRotation::angle0, degrees);
}
bool GetRotateX(int32_t scene, int32_t instance, CSealRefFloat degrees) {
  return GetPlacementAngle(scene, instance, &CEulerRotation::angle1, degrees);
}
bool GetRotateZ(int32_t scene, int32_t instance, CSealRefFloat degrees) {
  return GetPlacementAngle(scene, instance, &CEulerRotation::angle2, degrees);
}

// Unlike the rotation getters, the scale getters answer the value itself instead of writing a
// reference.
float GetScaleX(int32_t scene, int32_t instance) { return GetPlacementScale(scene, instance, &math3d::S3D::x); }
float GetScaleY(int32_t scene, int32_t instance) { return GetPlacementScale(scene, instance, &math3d::S3D::y); }
float GetScaleZ(int32_t scene, int32_t instance) { return GetPlacementScale(scene, instance, &math3d::S3D::z); }
bool SetScaleX(int32_t scene, int32_t instance, float value) {
  return SetPlacementScale(scene, instance, &math3d::S3D::x, value);
}
bool SetScaleY(int32_t scene, int32_t instance, float value) {
  return SetPlacementScale(scene, instance, &math3d::S3D::y, value);
}
bool SetScaleZ(int32_t scene, int32_t instance, float value) {
  return SetPlacementScale(scene, instance, &math3d::S3D::z, value);
}

// The corner number goes on unchecked here, unlike SetCornerUV below; the answer is whatever
// SetBillboardCorner returns.
bool SetCornerPos(int32_t scene, int32_t instance, int32_t corner, float x, float y, float z) {
  CInstance* found = FindSealInstance(scene, instance);
  return found && found->SetBillboardCorner(corner, math3d::S3D{x, y, z});
}

bool SetCornerUV(int32_t scene, int32_t instance, int32_t corner, float u, float v) {
  CInstance* found = FindSealInstance(scene, instance);
  // The negative test comes first, so the cast to size_t only ever sees 0 or more; were the array
  // four long, corners 0 to 3 would pass and 4 would answer false.
  if (!found || corner < 0 || size_t(corner) >= found->billboardTexCoords.size())
    return false;
  found->billboardTexCoords[size_t(corner)] = {u, v};
  return true;
}

bool SetMulColor(int32_t scene, int32_t instance, float red, float green, float blue) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // The alpha is always set to 1, so a script cannot choose the multiply colour's alpha here, and
  // GetMulColor never reads it back either.
  found->multiplyColor = {red, green, blue, 1.0f};
  return true;
}

bool GetMulColor(int32_t scene, int32_t instance, CSealRefFloat red, CSealRefFloat green, CSealRefFloat blue) {
  return GetPlacementColour(scene, instance, &CInstance::multiplyColor, red, green, blue);
}

bool SetAddColor(int32_t scene, int32_t instance, float red, float green, float blue) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // The add colour's alpha becomes 0 here, although a new instance has 1.
  found->addColor = {red, green, blue, 0.0f};
  return true;
}

bool GetAddColor(int32_t scene, int32_t instance, CSealRefFloat red, CSealRefFloat green, CSealRefFloat blue) {
  return GetPlacementColour(scene, instance, &CInstance::addColor, red, green, blue);
}

// The value is stored as given, with no clamping to a range, and GetAlpha reads it back unchanged.
bool SetAlpha(int32_t scene, int32_t instance, float value) {
  return SetPlacementFloat(scene, instance, &CInstance::alpha, value);
}
bool GetAlpha(int32_t scene, int32_t instance, CSealRefFloat value) {
  return GetPlacementFloat(scene, instance, &CInstance::alpha, value);
}
bool SetMaterialFactor(int32_t scene, int32_t instance, float value) {
  return SetPlacementFloat(scene, instance, &CInstance::materialFactor, value);
}
bool GetMaterialFactor(int32_t scene, int32_t instance, CSealRefFloat value) {
  return GetPlacementFloat(scene, instance, &CInstance::materialFactor, value);
}

// These three setters write a plain bool field, answering true even when the value is the same.
bool SetShow(int32_t scene, int32_t instance, bool on) {
  return SetPlacementFlag(scene, instance, &CInstance::shown, on);
}
bool SetDrawFlagA(int32_t scene, int32_t instance, bool on) {
  return SetPlacementFlag(scene, instance, &CInstance::drawFlagA, on);
}
bool SetDrawFlagB(int32_t scene, int32_t instance, bool on) {
  return SetPlacementFlag(scene, instance, &CInstance::drawFlagB, on);
}
bool IsShow(int32_t scene, int32_t instance) { return GetPlacementFlag(scene, instance, &CInstance::shown); }
bool GetDrawFlagA(int32_t scene, int32_t instance) {
  return GetPlacementFlag(scene, instance, &CInstance::drawFlagA);
}
bool GetDrawFlagB(int32_t scene, int32_t instance) {
  return GetPlacementFlag(scene, instance, &CInstance::drawFlagB);
}

// Same order of checks as SetCornerUV: a negative index fails before the cast, and one at or past
// the array's size answers false without writing.
bool SetDrawSwitch(int32_t scene, int32_t instance, int32_t index, int32_t value) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found || index < 0 || size_t(index) >= found->drawSwitches.size())
    return false;
  found->drawSwitches[size_t(index)] = value;
  return true;
}

// A bad index answers false and leaves the script's variable untouched, like a missing instance.
bool GetDrawSwitch(int32_t scene, int32_t instance, int32_t index, CSealRefInt value) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found || index < 0 || size_t(index) >= found->drawSwitches.size())
    return false;
  // The switch is copied out as an int through the reference; a reference naming no variable skips
  // it, but the answer is still true.
  value.Set(found->drawSwitches[size_t(index)]);
  return true;
}

}  // namespace sealengine::script
