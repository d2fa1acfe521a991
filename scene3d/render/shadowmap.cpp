/*
 * Renders shadow casters from a light into a depth-moment target and works out the matrices the
 * scene samples it with. CShadowMapList holds the maps and the frame state. Build first fits each
 * map: it copies the frame in, then calls FitToCasters or FitToFrustumSlice. It then runs
 * BeginCasterPass, the draw list's caster draws, and EndCasterPass, which ends the target and
 * blurs it. Every successful fit ends in SetResults, which keeps the light view, light projection
 * and combined shadow matrix in step with the texture bias built in Create.
 */
#include "scene3d/render/shadowmap.h"

#include <algorithm>
#include <cmath>

#include "base/sjis.h"
#include "interfaces/itexture.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/math/rendermath.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/fullscreenpass.h"
#include "scene3d/render/renderparam.h"
#include "scene3d/render/shaderparam.h"
#include "scene3d/render/shadowsettings.h"
#include "scene3d/render/sphere.h"

namespace sealengine {

namespace {

// Fit mode 0 stores depth in 0 .. 10 / 11 of the light box.
constexpr float kCasterDepthScale = 0.9090909f;
// The least light-box half-size and depth range, so that a single point
// caster (or a minimum radius of 0) still gives a finite matrix.
constexpr float kShadowLeastExtent = 1e-4f;

math3d::S3D NormalizedShadowVector(const math3d::S3D& v) {
  math3d::S3D out;
  math3d::Normalize(v, out);
  return out;
}

bool IsZeroShadowVector(const math3d::S3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Any infinite or NaN element fails the check; both fits use it to refuse a matrix before it
// reaches SetResults.
bool IsFiniteShadowMatrix(const math3d::SMatrix& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v))
        return false;
  return true;
}

math3d::SMatrix ShadowMatrixProduct(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  math3d::MultiplyMatrix(out, a, b);
  return out;
}

// The light's up vector: perpendicular to the light within the plane of
// the light and the camera's forward vector.  A camera looking along the
// light gives no such plane; then any axis across the light serves.
math3d::S3D ShadowUpVector(const math3d::S3D& forward, const math3d::S3D& light, bool normalizeSide) {
  // With normalizeSide the side vector is unit length before the second cross product; without it
  // only the length of up changes, and the normalisation on the next line removes that unless up
  // is zero.
  math3d::S3D side = math3d::Cross(forward, light);
  if (normalizeSide)
    side = NormalizedShadowVector(side);
  math3d::S3D up = NormalizedShadowVector(math3d::Cross(light, side));
  if (!IsZeroShadowVector(up))
    return up;
  // When |light.x| is at least 0.9 the x axis lies close to a unit light direction, so the z axis
  // is taken instead; for a unit light either choice gives a non-zero Cross(axis, light).
  const math3d::S3D axis = std::fabs(light.x) < 0.9f ? math3d::S3D{1.0f, 0.0f, 0.0f} : math3d::S3D{0.0f, 0.0f, 1.0f};
  return NormalizedShadowVector(math3d::Cross(light, NormalizedShadowVector(math3d::Cross(axis, light))));
}

}  // namespace

// Identity view and projection mean an unfilled frame transforms points unchanged.
SShadowFrame::SShadowFrame() {
  math3d::SetIdentity(view);
  math3d::SetIdentity(projection);
}

// ---------------------------------------------------------------------------
// CShadowMap

CShadowMap::CShadowMap(IGraphEngine* engine) : m_engine(engine) {
  // All four matrices start as identity, so GetShadowMatrix returns identity before the first fit
  // or SetLightMatrices.
  math3d::SetIdentity(m_textureBias);
  math3d::SetIdentity(m_lightView);
  math3d::SetIdentity(m_lightProjection);
  math3d::SetIdentity(m_shadowMatrix);
}

CShadowMap::~CShadowMap() { Release(); }

bool CShadowMap::Create(int sizeLevel) {
  // Create may run again on a made map; Release first drops the old target, blur, viewport and
  // sprite.
  Release();
  m_sizeLevel = sizeLevel;
  // The level picks a power-of-two side: level 2 gives 4096 >> 2 = 1024. The unsigned modulo keeps
  // the shift below 32 even for negative levels (-1 becomes shift 31). Any level from 13 up shifts
  // to 0, which the max raises to 1.
  const int side = kLargestSize >> (static_cast<unsigned>(sizeLevel) % 32u);
  m_width = m_height = std::max(side, 1);
  // A buffer failure releases the map so no half-made buffers remain, and Create returns whatever
  // ReportError gives for the fixed message.
  if (!CreateBuffers()) {
    Release();
    return ReportError(SJIS("シャドウマップ用バッファの作成に失敗しました"));
  }
  const float w = static_cast<float>(m_width);
  const float h = static_cast<float>(m_height);
  // The bias maps light clip space to texture space: x and y in -1..1 become 0..1 with y flipped,
  // and depth passes through. Row 3 adds half a texel, e.g. 0.5 / 1024 ≈ 0.00049 for a 1024 side.
  m_textureBias = math3d::SMatrix{};
  m_textureBias.m[0][0] = 0.5f;
  m_textureBias.m[1][1] = -0.5f;
  m_textureBias.m[2][2] = 1.0f;
  m_textureBias.m[3][0] = 0.5f + 0.5f / w;
  m_textureBias.m[3][1] = 0.5f + 0.5f / h;
  m_textureBias.m[3][3] = 1.0f;
  // A missing engine gives a null viewport, which fails Create exactly like a failed viewport
  // creation but without an error report.
  m_viewport = common::CInterfacePtr<IViewport>(m_engine.IsNull() ? nullptr : m_engine->CreateViewport(),
                                                common::AdoptRef);
  if (m_viewport.IsNull()) {
    Release();
    return false;
  }
  const float debugSide = static_cast<float>(kDebugSpriteSize);
  // m_made is set only after the target, blur, viewport and debug quad all exist; BeginCasterPass
  // refuses to start before that.
  if (!m_debugQuad.Create(0.0f, 0.0f, m_engine.Get(), debugSide, debugSide)) {
    Release();
    return ReportError(SJIS("シャドウマップデバッグ用スプライト等の作成に失敗しました"));
  }
  m_made = 1;
  return true;
}

bool CShadowMap::CreateBuffers() {
  // Both old buffers are dropped first, so a failure here leaves neither the old blur nor the old
  // target behind.
  m_blur.Release();
  m_texture.Release();
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr)
    return false;
  m_texture = common::CInterfacePtr<IRenderTexture>(engine->CreateRenderTexture(), common::AdoptRef);
  if (m_texture.IsNull() || !m_texture->Create(m_width, m_height, 1, kTargetFormatShadow, 0, true))
    return false;
  // The blur buffer shares the target's format and size, so EndCasterPass can blur the whole
  // target into it.
  return m_blur.Create(kTargetFormatShadow, m_width, m_height, kBlurKernel, engine, true, false);
}

void CShadowMap::Release() {
  // An open caster pass is ended before its target is released.
  if (m_passBegun != 0)
    EndTarget();
  m_blur.Release();
  m_texture.Release();
  m_viewport.Release();
  m_debugQuad.Release();
  m_sizeLevel = 0;
  m_made = 0;
}

bool CShadowMap::BeginCasterPass() {
  IRenderTexture* texture = m_texture.Get();
  IGraphEngine* engine = m_engine.Get();
  if (texture == nullptr || m_made == 0 || m_passBegun != 0 || engine == nullptr)
    return false;
  if (!texture->Begin())
    return false;
  // The flag is set as soon as the target has begun, before the clear. If the clear or the depth
  // state then fails, EndTarget (as Build calls it) and Release can still end the target.
  m_passBegun = 1;
  if (!engine->ClearWithDepth(kClearColor, 1.0f))
    return false;
  return engine->SetZTest(true) && engine->SetZWrite(true);
}

bool CShadowMap::EndTarget() {
  IRenderTexture* texture = m_texture.Get();
  // Without a begun pass this returns false and changes nothing, so calling it after a failed
  // BeginCasterPass does no work.
  if (m_passBegun == 0 || texture == nullptr || !texture->End())
    return false;
  m_passBegun = 0;
  return true;
}

bool CShadowMap::EndCasterPass() {
  // The target is ended before it is blurred; if ending fails, no blur runs and the pass flag
  // stays set.
  return EndTarget() && m_blur.Apply(m_engine.Get(), m_texture.Get(), m_width, m_height);
}

bool CShadowMap::BindCasterShader(const math3d::SMatrix& world, uint8_t vertexOperation, bool instanced,
                                  IMatrixList* bones, IMatrixIndexList* palette, CDrawParam& draw) {
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr)
    return false;
  CRenderParam light;
  light.viewMatrix = m_lightView;
  light.projectionMatrix = m_lightProjection;
  draw.vertexOperation = vertexOperation;
  // Instanced draws keep whatever world data the draw parameter already carries.
  if (!instanced)
    draw.worldMatrix = world;
  draw.matrixList = bones;
  draw.matrixIndexList = palette;
  CShaderParam switches;
  switches.SetupCaster(vertexOperation, instanced);
  ITexture* base = draw.GetTexture();
  // With no base texture the alpha test goes off. A base texture without alpha is neither bound
  // here nor changes the alpha test.
  if (base == nullptr) {
    engine->SetAlphaTest(false, 0);
  } else if (base->HasAlpha()) {
    // Cut-out casters keep their holes in the shadow.
    engine->SetAlphaTest(true, kCasterAlphaReference);
    // The base texture goes to stage 0 with point filtering; the last argument says whether the
    // draw names a sampler.
    if (!base->Bind(0, kTargetFilterPoint, 0, draw.GetTextureSampler() != 0))
      return false;
  }
  return engine->SetupDraw(&light, &draw, &switches);
}

bool CShadowMap::EndCasterDraw() {
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr || !engine->EndShaderUse())
    return false;
  // The alpha test is switched off only when the shader use ended; on failure it stays as
  // BindCasterShader left it.
  engine->SetAlphaTest(false, 0);
  return true;
}

bool CShadowMap::DrawDebugSprite() {
  IGraphEngine* engine = m_engine.Get();
  IRenderTexture* texture = m_texture.Get();
  if (engine == nullptr || texture == nullptr)
    return false;
  // Opaque white: the moments as they stand.
  return BeginFullScreenSprite(engine, texture, SFullScreenSprite{}) && m_debugQuad.Draw() && texture->Unbind(0);
}

// The blur's quad is restored only when the debug quad's restore succeeded.
bool CShadowMap::RestoreQuads() { return m_debugQuad.Restore() && m_blur.RestoreQuad(); }

void CShadowMap::SetFrame(const SShadowFrame& frame) {
  m_frame = frame;
  // Only the direction is normalised; the margin and camera state are copied as given.
  m_frame.lightDirection = NormalizedShadowVector(frame.lightDirection);
}

void CShadowMap::SetLightMatrices(const math3d::SMatrix& view, const math3d::SMatrix& projection) {
  SetResults(view, projection);
}

void CShadowMap::SetResults(const math3d::SMatrix& view, const math3d::SMatrix& projection) {
  m_lightView = view;
  m_lightProjection = projection;
  // The shadow matrix chains view, projection and texture bias, so one multiply takes a world
  // point to shadow-map texture coordinates and depth.
  m_shadowMatrix = ShadowMatrixProduct(ShadowMatrixProduct(view, projection), m_textureBias);
}

bool CShadowMap::FitToCasters(float minimumRadius, const std::vector<CSphereVolume>& casters) {
  const math3d::S3D forward = NormalizedShadowVector(m_frame.cameraForward);
  const math3d::S3D light = m_frame.lightDirection;
  const math3d::S3D up = ShadowUpVector(forward, light, true);

  const CSphereVolume bounds = MakeBoundingSphere(casters);
  const math3d::S3D centre{bounds.x, bounds.y, bounds.z};
  // The bounding sphere is widened by 3 %, with floors of minimumRadius and 1e-4. For example,
  // radius 10 with minimumRadius 0.1 gives an extent of 10.3, and the eye sits 10.3 units from the
  // centre, against the light direction.
  const float extent = std::max({bounds.radius * 1.03f, minimumRadius, kShadowLeastExtent});
  const math3d::S3D eye = math3d::Sub(centre, math3d::Scale(light, extent));
  const math3d::SMatrix lookAt = MakeLookAtMatrix(eye, centre, up);

  // Without casters the depth range is the light box itself.
  float nearest = 0.0f;
  float farthest = 0.0f;
  if (casters.empty()) {
    math3d::S3D c;
    math3d::TransformCoord(centre, lookAt, c);
    nearest = c.z - extent;
    farthest = c.z + extent;
  } else {
    // Starting from ±FLT_MAX, each caster widens the depth range by its radius around its
    // light-space z.
    nearest = 3.4028235e38f;
    farthest = -3.4028235e38f;
    for (const CSphereVolume& s : casters) {
      math3d::S3D c;
      math3d::TransformCoord(math3d::S3D{s.x, s.y, s.z}, lookAt, c);
      nearest = std::min(nearest, c.z - s.radius);
      farthest = std::max(farthest, c.z + s.radius);
    }
  }
  // The floor keeps the depth scale finite when all casters sit on one depth plane with no radius.
  const float range = std::max(farthest - nearest, kShadowLeastExtent);

  math3d::SMatrix shift, scale;
  // Depth is shifted so the nearest caster lands at 0 and scaled so the farthest lands at 10/11; x
  // and y are divided by the extent. Example: nearest 2 and farthest 12 give range 10, and z = 12
  // becomes (12 - 2) × 0.0909 ≈ 0.909.
  math3d::SetTranslationByValue(shift, 0.0f, 0.0f, -nearest);
  math3d::SetScalingByValue(scale, 1.0f / extent, 1.0f / extent, kCasterDepthScale / range);
  const math3d::SMatrix view = ShadowMatrixProduct(ShadowMatrixProduct(lookAt, shift), scale);
  math3d::SMatrix projection;
  // The projection stays identity because the whole orthographic fit lives in the view matrix.
  math3d::SetIdentity(projection);
  // Only the view is checked; returning false here leaves the previous matrices in place.
  if (!IsFiniteShadowMatrix(view))
    return false;
  SetResults(view, projection);
  return true;
}

bool CShadowMap::FitToFrustumSlice(float nearFraction, float farFraction) {
  const math3d::S3D light = m_frame.lightDirection;
  const math3d::S3D forward = NormalizedShadowVector(m_frame.cameraForward);
  const math3d::S3D up = ShadowUpVector(forward, light, false);
  const math3d::S3D& position = m_frame.cameraPosition;
  const math3d::SMatrix lightAtCamera = MakeLookAtMatrix(position, math3d::Add(position, light), up);

  // The slice's corners from the camera's clip space into world space.
  math3d::SMatrix toWorld;
  // The slice's corners go from the camera's clip space back to world space through the inverse
  // projection, then the inverse view. nearFraction and farFraction serve as the clip-space depths
  // of the slice's near and far faces.
  math3d::SMatrix inverseProjection = m_frame.projection;
  math3d::InverseMatrix(inverseProjection);
  math3d::SMatrix inverseView = m_frame.view;
  math3d::InverseMatrix(inverseView);
  math3d::MultiplyMatrix(toWorld, inverseProjection, inverseView);
  const float corners[8][3] = {{-1, 1, nearFraction}, {1, 1, nearFraction}, {1, -1, nearFraction},
                               {-1, -1, nearFraction}, {-1, 1, farFraction}, {1, 1, farFraction},
                               {1, -1, farFraction},  {-1, -1, farFraction}};
  math3d::S3D world[8];
  math3d::S3D low{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  math3d::S3D high{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  for (int i = 0; i < 8; ++i) {
    math3d::TransformCoord(math3d::S3D{corners[i][0], corners[i][1], corners[i][2]}, toWorld, world[i]);
    math3d::S3D p;
    // low and high gather the box of the eight corners in the frame that looks along the light
    // from the camera position.
    math3d::TransformCoord(world[i], lightAtCamera, p);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const float margin = m_frame.margin;
  // far is the box's extent along the up axis plus the margin: the perspective's far distance from
  // an eye placed margin units below the box.
  const float far = high.y - low.y + margin;
  math3d::SMatrix fromLight = lightAtCamera;
  math3d::InverseMatrix(fromLight);
  math3d::S3D eye;
  // The eye is the box centre in x and z, moved margin units below its low y and taken back to
  // world space. From there it looks along the light with the same up vector.
  math3d::TransformCoord(math3d::S3D{(low.x + high.x) * 0.5f, low.y - margin, (low.z + high.z) * 0.5f}, fromLight,
                         eye);
  const math3d::SMatrix view = MakeLookAtMatrix(eye, math3d::Add(eye, light), up);

  float widest = 0.0f;
  float deepest = 0.0f;
  for (const math3d::S3D& corner : world) {
    math3d::S3D p;
    math3d::TransformCoord(corner, view, p);
    // In the new view the y axis is the perspective's depth. widest and deepest are the corners'
    // largest slopes of x and z against y, and dividing by them scales x and z into -1..1 at every
    // depth.
    widest = std::max(widest, std::fabs(p.x / p.y));
    deepest = std::max(deepest, std::fabs(p.z / p.y));
  }
  // A corner at the eye's depth, a flat slice or a slice as deep as the
  // margin has no perspective to fit: the build fails rather than hand the
  // shaders a broken matrix.
  const float span = far - margin;
  if (!(widest > 0.0f) || !(deepest > 0.0f) || !(span != 0.0f) || !std::isfinite(widest) ||
      !std::isfinite(deepest))
    return false;
  math3d::SMatrix perspective;
  perspective.m[0][0] = 1.0f / widest;
  // The 1 in m13 makes w equal y, and y / w maps margin..far onto 0..1. With margin 1 and far 11
  // (span 10), m11 = 1.1 and m31 = -1.1, so y = 1 gives 0 and y = 11 gives (12.1 - 1.1) / 11 = 1.
  perspective.m[1][1] = far / span;
  perspective.m[1][3] = 1.0f;
  perspective.m[2][2] = 1.0f / deepest;
  perspective.m[3][1] = -far * margin / span;
  math3d::SMatrix remap;
  // remap turns that y range into -1..1 (2y - w) and z / w from -1..1 into 0..1 (0.5z + 0.5w); x
  // passes unchanged.
  remap.m[0][0] = 1.0f;
  remap.m[1][1] = 2.0f;
  remap.m[2][2] = 0.5f;
  remap.m[3][1] = -1.0f;
  remap.m[3][2] = 0.5f;
  remap.m[3][3] = 1.0f;
  const math3d::SMatrix projection = ShadowMatrixProduct(perspective, remap);
  // Both matrices are checked; on failure the previous results stay.
  if (!IsFiniteShadowMatrix(view) || !IsFiniteShadowMatrix(projection))
    return false;
  SetResults(view, projection);
  return true;
}

// ---------------------------------------------------------------------------
// CShadowMapList

CShadowMapList::CShadowMapList() = default;

CShadowMapList::~CShadowMapList() { Clear(); }

bool CShadowMapList::Create(int sizeLevel, IGraphEngine* engine) {
  // Clear runs first, so a failed Create leaves the list empty with its previous size level.
  Clear();
  auto map = std::make_unique<CShadowMap>(engine);
  if (!map->Create(sizeLevel))
    return false;
  m_maps.push_back(std::move(map));
  m_sizeLevel = sizeLevel;
  return true;
}

bool CShadowMapList::RestoreAll() {
  for (const auto& map : m_maps)
    if (!map->RestoreQuads())
      return false;
  return true;
}

void CShadowMapList::Clear() {
  for (const auto& map : m_maps)
    map->Release();
  m_maps.clear();
}

void CShadowMapList::SetFrame(const math3d::S3D& cameraPosition, const math3d::S3D& cameraForward,
                              const math3d::SMatrix& view, const math3d::SMatrix& projection,
                              const math3d::S3D& lightDirection) {
  m_frame.cameraPosition = cameraPosition;
  m_frame.cameraForward = cameraForward;
  m_frame.view = view;
  m_frame.projection = projection;
  m_frame.lightDirection = lightDirection;
}

bool CShadowMapList::Fit(const CShadowSettings& settings) {
  for (size_t i = 0; i < m_maps.size(); ++i) {
    CShadowMap& map = *m_maps[i];
    // Each map gets the list's frame copied in, including the margin left by the previous
    // iteration or the previous Fit call.
    map.SetFrame(m_frame);
    bool fitted = false;
    if (settings.fitMode == kShadowFitCasters)
      fitted = map.FitToCasters(settings.minimumRadius, casters);
    else if (settings.fitMode == kShadowFitFrustumSlice)
      fitted = map.FitToFrustumSlice(settings.SplitNearOf(i), settings.SplitFarOf(i));
    // A fit mode other than the two known ones leaves fitted false and fails here, as does a fit
    // refused for non-finite matrices. Maps after the failing one are not fitted.
    if (!fitted)
      return false;
    // The margin for map i is stored after map i is fitted, so it reaches the next map in this
    // loop or, with a single map, the next Fit.
    m_frame.margin = settings.MarginOf(i);
  }
  return true;
}

bool CShadowMapList::Build(const CShadowSettings& settings, const CDrawList& drawList) {
  if (!Fit(settings))
    return false;
  for (const auto& map : m_maps) {
    IGraphEngine* engine = map->GetEngine();
    // Any failure between beginning the pass and drawing the casters ends the target and stops the
    // build; EndTarget does nothing if the pass never began.
    if (!map->BeginCasterPass() || engine == nullptr || !engine->SetZTest(true) || !engine->SetZWrite(true) ||
        !engine->SetBlendMode(0) || !drawList.DrawShadowCasters(map.get(), engine)) {
      map->EndTarget();
      return false;
    }
    // Maps already built keep their results when a later map fails.
    if (!map->EndCasterPass())
      return false;
  }
  return true;
}

math3d::SMatrix CShadowMapList::GetShadowMatrix() const {
  // Without maps the result is identity.
  if (m_maps.empty()) {
    math3d::SMatrix identity;
    math3d::SetIdentity(identity);
    return identity;
  }
  return m_maps.front()->GetShadowMatrix();
}

}  // namespace sealengine
