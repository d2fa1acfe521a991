/*
 * Lets a particle effect run on a scene instance. CInstanceParticleHost answers the emitters'
 * questions from a bound instance: its world matrix, a host for its linked instance, and its
 * bones, which it can also move. CEffectInstanceView keeps the effect alive, holds the instance
 * only weakly, and must be built with Build and then FinishBuild before it is drawn. For each
 * frame, MakeScene copies the instance's play state, placement and colours into a scene and
 * rebinds the host to that instance; the update, camera and build steps hand that scene to the
 * effect view. InstallEffectInstanceViews registers a factory that makes a new view each time it
 * is called.
 */
#include "scene3d/scene/effectinstanceview.h"

#include "scene3d/resources/polydata.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

// ===========================================================================
// CInstanceParticleHost
// ===========================================================================

math3d::SMatrix CInstanceParticleHost::GetWorldMatrix() {
  // Starts as identity, which is what comes back when no instance is bound.
  math3d::SMatrix world;
  math3d::SetIdentity(world);
  if (m_instance == nullptr)
    return world;
  // Rotation x scale x second matrix x translation (row vectors).
  math3d::SMatrix scaling;
  math3d::SetScaling(scaling, m_instance->scale);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, m_instance->GetPosition());
  // The product is built left to right in world, so each later factor is applied after the earlier
  // ones for row vectors.
  math3d::MultiplyMatrix(world, m_instance->rotation.matrix, scaling);
  math3d::MultiplyMatrix(world, world, m_instance->GetModelBaseMatrix());
  math3d::MultiplyMatrix(world, world, translation);
  return world;
}

IParticleHost* CInstanceParticleHost::GetLinkedHost() {
  // Without link following or without a bound instance there is no linked host, even when the
  // instance has a link.
  CInstance* linked = m_followsLink && m_instance != nullptr ? m_instance->GetLinkedInstance() : nullptr;
  if (linked == nullptr)
    return nullptr;
  // The linked instance hosts bone-following emitters only; its own link
  // is not followed.
  if (!m_linked)
    m_linked = std::make_unique<CInstanceParticleHost>(false);
  m_linked->Bind(linked);
  return m_linked.get();
}

int32_t CInstanceParticleHost::FindBone(const std::string& bone) const {
  // Gives -1 while the instance loads or has no model, so bone lookups fail instead of reading a
  // model that is not ready.
  if (m_instance == nullptr || m_instance->IsLoading())
    return -1;
  const CPolyData* model = m_instance->GetModel();
  if (model == nullptr)
    return -1;
  // A linear search by exact name; with duplicate names the first bone wins.
  for (size_t i = 0; i < model->bones.size(); ++i)
    if (model->bones[i].name == bone)
      return static_cast<int32_t>(i);
  return -1;
}

math3d::SMatrix CInstanceParticleHost::GetBoneWorldMatrix(const std::string& bone) {
  const int32_t index = FindBone(bone);
  // An unknown bone, or an instance not ready, yields identity rather than an error.
  if (index < 0) {
    math3d::SMatrix identity;
    math3d::SetIdentity(identity);
    return identity;
  }
  return m_instance->GetBoneWorldMatrix(index);
}

bool CInstanceParticleHost::DriveBone(const std::string& bone, const math3d::S3D& position,
                                      const math3d::S3D& scale) {
  const int32_t index = FindBone(bone);
  if (index < 0)
    return false;
  CSkeleton& skeleton = m_instance->GetSkeleton();
  std::vector<SBone>& bones = skeleton.GetBones();
  // The index comes from the model's bone list and is checked again against the skeleton's own
  // list before anything is written.
  if (static_cast<size_t>(index) >= bones.size())
    return false;
  bones[static_cast<size_t>(index)].position = position;
  bones[static_cast<size_t>(index)].scale = scale;
  // Only position and scale change; the matrices are recomputed so the next GetBoneWorldMatrix
  // sees the new values.
  skeleton.UpdateMatrices();
  return true;
}

// ===========================================================================
// CEffectInstanceView
// ===========================================================================

bool CEffectInstanceView::Build(const std::shared_ptr<CParticleEffect>& effect,
                                const std::shared_ptr<CInstance>& instance, CGameTextureCache* textures,
                                CResourceManager* manager, CSurfaceTextureCache* surfaces) {
  // Either pointer null fails with nothing stored.
  if (!effect || !instance)
    return false;
  // Both are stored before Setup, so they stay set even when Setup fails.
  m_effect = effect;
  m_instance = instance;
  return m_view.Setup(*effect, textures, manager, surfaces);
}

bool CEffectInstanceView::FinishBuild(IGraphEngine* engine) {
  // The view stays disabled, and GetDrawInstance returns null, until drawing preparation succeeds.
  if (!m_view.PrepareDraw(engine))
    return false;
  m_view.SetEnabled(true);
  return true;
}

SParticleScene CEffectInstanceView::MakeScene(CInstance& instance) {
  SParticleScene scene;
  scene.effect = m_effect.get();
  const SMotionPlayState& state = instance.MotionState();
  scene.frame = state.frame;
  // Any nonzero play mode counts as playing.
  scene.playing = state.mode != 0;
  scene.position = instance.GetPosition();
  scene.scale = instance.scale;
  scene.rotation[0] = instance.rotation.angle0;
  scene.rotation[1] = instance.rotation.angle1;
  scene.rotation[2] = instance.rotation.angle2;
  scene.secondMatrix = instance.GetModelBaseMatrix();
  for (size_t i = 0; i < 4; ++i) {
    scene.multiply[i] = instance.multiplyColor[i];
    scene.add[i] = instance.addColor[i];
  }
  // The edge flag comes from the third draw switch and is false when fewer than three switches
  // exist.
  scene.edge = instance.drawSwitches.size() > 2 && instance.drawSwitches[2] != 0;
  // The host is bound to the instance passed in, not the stored weak one, and the scene points at
  // this member, so a scene is valid only while this view lives.
  m_host.Bind(&instance);
  scene.host = &m_host;
  return scene;
}

bool CEffectInstanceView::UpdateParticles(CInstance& instance) {
  const SParticleScene scene = MakeScene(instance);
  return m_view.Advance(scene.frame, scene);
}

bool CEffectInstanceView::BuildCamera(SCameraOrientation& camera) {
  const std::shared_ptr<CInstance> instance = m_instance.lock();
  // A gone instance leaves the camera as handed in and still reports success.
  if (!instance)
    return true;
  // The placement starts as the camera handed in and stays so unless a
  // camera emitter places it at this frame.
  SParticleCameraPlacement placement;
  placement.rotation = camera.rotation;
  placement.position = camera.position;
  // On failure neither the camera nor the stored placement changes.
  if (!m_view.BuildCamera(MakeScene(*instance), placement))
    return false;
  m_placement = placement;
  camera.rotation = placement.rotation;
  camera.position = placement.position;
  return true;
}

bool CEffectInstanceView::Update(CInstance& instance, const SViewFrame& frame) {
  SParticleCamera camera;
  camera.position = frame.cameraPosition;
  camera.up = frame.cameraUp;
  camera.right = frame.cameraRight;
  // The camera's axes as rows: right, up, forward.
  const math3d::S3D forward = math3d::Cross(frame.cameraRight, frame.cameraUp);
  // The fourth row and column stay identity; only the upper 3x3 gets the axes.
  math3d::SetIdentity(camera.matrix);
  const math3d::S3D rows[3] = {frame.cameraRight, frame.cameraUp, forward};
  for (int i = 0; i < 3; ++i) {
    camera.matrix.m[i][0] = rows[i].x;
    camera.matrix.m[i][1] = rows[i].y;
    camera.matrix.m[i][2] = rows[i].z;
  }
  // View times projection, in the same row-vector order as the world matrix.
  math3d::MultiplyMatrix(camera.viewProjection, frame.view, frame.projection);
  camera.engine = frame.engine;
  return m_view.Build(MakeScene(instance), camera);
}

IDrawInstance* CEffectInstanceView::GetDrawInstance() { return m_view.IsEnabled() ? &m_view : nullptr; }

// The factory makes a fresh, unbuilt view on each call.
void InstallEffectInstanceViews() {
  SetEffectViewFactory([] { return std::make_unique<CEffectInstanceView>(); });
}

}  // namespace sealengine
