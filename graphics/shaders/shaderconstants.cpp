// The constant tables of the 3D draw set-up and the filters.
#include "graphics/shaders/shaderconstants.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "interfaces/idrawparam.h"
#include "interfaces/imatrixlist.h"
#include "interfaces/irenderparam.h"

namespace graphengined3d11 {

namespace {

// Used wherever a value is divided into 1, so a zero divisor yields 0 instead of infinity:
// Reciprocal(4) is 0.25 and Reciprocal(0) is 0.
float Reciprocal(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

// The vector normalised; as it is when its length is 0.
void Normalized(float x, float y, float z, float* out) {
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero length keeps the scale at 1, so (0, 0, 0) comes back unchanged rather than as NaN; (3,
  // 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  const float scale = length == 0.0f ? 1.0f : 1.0f / length;
  out[0] = x * scale;
  out[1] = y * scale;
  out[2] = z * scale;
}

math3d::SMatrix Identity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// A null matrix from the render parameters stands for the identity; the static is built on the
// first call, and callers copy from the returned reference.
const math3d::SMatrix& OrIdentity(const math3d::SMatrix* m) {
  static const math3d::SMatrix identity = Identity();
  return m != nullptr ? *m : identity;
}

}  // namespace

void TransposedProduct(float out[16], const math3d::SMatrix& a, const math3d::SMatrix* b, const math3d::SMatrix* c,
                       const math3d::SMatrix* d) {
  // b, c and d are applied in that order and each null one is skipped, so (W, nullptr, &V) gives
  // transpose(W x V).
  math3d::SMatrix product = a;
  for (const math3d::SMatrix* next : {b, c, d})
    if (next != nullptr)
      math3d::MultiplyMatrix(product, product, *next);
  math3d::TransposeMatrix(product);
  std::memcpy(out, product.m, sizeof(product.m));
}

void ModelViewConstants(const IRenderParam& r, float out[kModelViewFloats]) {
  auto L = [&r](int i) { return r.GetLightParam(i); };
  // Zeroing first leaves the unwritten slots 3, 7, 11, 19, 26 and 27 at 0.
  std::memset(out, 0, sizeof(float) * kModelViewFloats);
  out[0] = r.GetCameraPositionX();
  out[1] = r.GetCameraPositionY();
  out[2] = r.GetCameraPositionZ();
  out[4] = L(27), out[5] = L(28), out[6] = L(29);
  out[8] = L(30), out[9] = L(31), out[10] = L(32);
  out[12] = L(20), out[13] = L(21), out[14] = L(22);
  // The reciprocal of L23, or 0 when L23 is 0.
  out[15] = Reciprocal(L(23));
  // Fills out[16..18]; a zero vector stays zero.
  Normalized(L(24), L(25), L(26), out + 16);
  const float g = L(22);
  out[20] = L(20) * 0.5890486f;  // 3 pi / 16
  // With g = 0.5 the next two slots hold -1 and 1.25.
  out[21] = -2.0f * g;
  out[22] = 1.0f + g * g;
  out[23] = (1.0f - g) * (1.0f - g) * L(21) * 0.7853982f;  // pi / 4
  // The reciprocal and the negation of the same sum: L20 = 1 and L21 = 3 give 0.25 and -4.
  out[24] = Reciprocal(L(20) + L(21));
  out[25] = -(L(20) + L(21));
}

bool ModelTransformFrame(const IRenderParam& r, bool shadowMode, SModelTransformFrame& out) {
  out.view = OrIdentity(r.GetViewMatrix());
  out.projection = OrIdentity(r.GetProjectionMatrix());
  out.shadowMode = shadowMode;
  if (shadowMode) {
    const IRenderShadowParam* shadow = r.GetShadowParam();
    // On this failure, out already holds the view and projection but not shadow or toTexture.
    if (shadow == nullptr)
      return false;
    out.shadow = OrIdentity(shadow->GetShadowMatrix());
  } else {
    // Outside shadow mode, ModelTransforms copies this identity into the fourth slot as it is.
    out.shadow = Identity();
  }
  // Clip space to the Z map's texels (top row first).
  out.toTexture = Identity();
  out.toTexture.m[0][0] = 0.5f;
  out.toTexture.m[1][1] = -0.5f;
  // Row 3 is the translation of a row-vector matrix and adds half a texel: a width of 1024 gives
  // 0.5 + 0.5 / 1024 ≈ 0.50049. A zero size drops the half-texel term instead of dividing by zero.
  out.toTexture.m[3][0] = r.GetZMapWidth() == 0 ? 0.5f : 0.5f + 0.5f / static_cast<float>(r.GetZMapWidth());
  out.toTexture.m[3][1] = r.GetZMapHeight() == 0 ? 0.5f : 0.5f + 0.5f / static_cast<float>(r.GetZMapHeight());
  return true;
}

namespace {

#if defined(__SSE2__)

// out = a x b (as math3d::MultiplyMatrix: each element summed left to right
// over k, a product then a sum, the same operations lane by lane), a row of
// four columns in one register; also written transposed to `to`.
inline void ModelProductInto(math3d::SMatrix& out, const math3d::SMatrix& a, const math3d::SMatrix& b, float* to) {
  const __m128 b0 = _mm_loadu_ps(b.m[0]), b1 = _mm_loadu_ps(b.m[1]), b2 = _mm_loadu_ps(b.m[2]),
               b3 = _mm_loadu_ps(b.m[3]);
  __m128 rows[4];
  for (int i = 0; i < 4; ++i) {
    // a[i][0] is broadcast to four lanes and times row 0 of b, which gives the first term of
    // columns 0-3 of output row i.
    __m128 row = _mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0);
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
    rows[i] = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][3]), b3));
  }
  // All four rows are finished before any store, so out may be the same object as a or b;
  // ModelTransforms passes chain as both.
  for (int i = 0; i < 4; ++i)
    _mm_storeu_ps(out.m[i], rows[i]);
  // Transposing the rows in registers gives `to` the layout a program reads as a plain mat4.
  _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
  for (int i = 0; i < 4; ++i)
    _mm_storeu_ps(to + i * 4, rows[i]);
}

void ModelTransposedInto(const math3d::SMatrix& m, float* to) {
  __m128 rows[4] = {_mm_loadu_ps(m.m[0]), _mm_loadu_ps(m.m[1]), _mm_loadu_ps(m.m[2]), _mm_loadu_ps(m.m[3])};
  _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
  for (int i = 0; i < 4; ++i)
    _mm_storeu_ps(to + i * 4, rows[i]);
}

#else

// out = a x b (as math3d::MultiplyMatrix: each element summed left to right
// over k), row by row so that the compiler keeps four columns in one
// register; also written transposed to `to`.
inline void ModelProductInto(math3d::SMatrix& out, const math3d::SMatrix& a, const math3d::SMatrix& b, float* to) {
  // A separate result, copied to out only at the end, keeps the product right when out aliases a
  // or b.
  math3d::SMatrix result;
  for (int i = 0; i < 4; ++i) {
    float row[4];
    for (int j = 0; j < 4; ++j)
      row[j] = a.m[i][0] * b.m[0][j];
    for (int j = 0; j < 4; ++j)
      row[j] += a.m[i][1] * b.m[1][j];
    for (int j = 0; j < 4; ++j)
      row[j] += a.m[i][2] * b.m[2][j];
    for (int j = 0; j < 4; ++j)
      row[j] += a.m[i][3] * b.m[3][j];
    for (int j = 0; j < 4; ++j) {
      result.m[i][j] = row[j];
      // Element (i, j) goes to index j * 4 + i, the transposed position.
      to[j * 4 + i] = row[j];
    }
  }
  out = result;
}

void ModelTransposedInto(const math3d::SMatrix& m, float* to) {
  // Row r of `to` is column r of m.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      to[r * 4 + c] = m.m[c][r];
}

#endif

}  // namespace

void ModelTransforms(const SModelTransformFrame& frame, const math3d::SMatrix& world,
                     float out[kModelInstanceFloats]) {
  // world, world x view, world x view x projection, world x shadow (the
  // identity without shadows, written as it is), then the third x toTexture:
  // one product each, multiplied left to right.
  math3d::SMatrix chain;
  // out holds five 16-float blocks: 0 W, 16 W x V, 32 W x V x P, 48 W x S or S, 64 W x V x P x T.
  ModelTransposedInto(world, out);
  ModelProductInto(chain, world, frame.view, out + 16);
  // chain is both input and output here, which ModelProductInto allows.
  ModelProductInto(chain, chain, frame.projection, out + 32);
  if (frame.shadowMode) {
    math3d::SMatrix shadowed;
    // shadowed only receives the product; the transposed copy at out + 48 is what is kept, and
    // chain stays W x V x P for the last step.
    ModelProductInto(shadowed, world, frame.shadow, out + 48);
  } else {
    ModelTransposedInto(frame.shadow, out + 48);
  }
  ModelProductInto(chain, chain, frame.toTexture, out + 64);
}

bool ModelDrawConstants(const IRenderParam& r, const IDrawParam& d, const math3d::SMatrix& world, bool shadowMode,
                        bool edge, float out[kModelDrawFloats]) {
  std::memset(out, 0, sizeof(float) * kModelDrawFloats);
  SModelTransformFrame frame;
  // On failure the whole buffer stays zero from the memset.
  if (!ModelTransformFrame(r, shadowMode, frame))
    return false;
  ModelTransforms(frame, world, out);
  // Only the RGB source changes with edge; slot 83 holds the draw's colour factor either way, and
  // slots 90, 91 and 95 stay zero.
  if (edge) {
    out[80] = r.GetEdgeColorR(), out[81] = r.GetEdgeColorG(), out[82] = r.GetEdgeColorB();
  } else {
    out[80] = d.GetColorR(), out[81] = d.GetColorG(), out[82] = d.GetColorB();
  }
  out[83] = d.GetColorFactor();
  out[84] = d.GetAddColorR(), out[85] = d.GetAddColorG(), out[86] = d.GetAddColorB(), out[87] = d.GetAddColorA();
  out[88] = d.GetObjectParam0(), out[89] = d.GetObjectParam1();
  out[92] = r.GetSceneValue0();
  out[93] = r.GetViewParam1();
  out[94] = r.GetSceneValue1();
  return true;
}

void ModelPixelConstants(const IRenderParam& r, const IDrawParam& d, float alphaReference, float exponentFactor,
                         float out[kModelPixelFloats]) {
  auto L = [&r](int i) { return r.GetLightParam(i); };
  // Zeroing leaves slots 3, 7, 11, 15, 37-39, 46-47 and 49-51 at 0.
  std::memset(out, 0, sizeof(float) * kModelPixelFloats);
  // The negated L8-L10, normalised; a zero vector stays zero.
  Normalized(-L(8), -L(9), -L(10), out);
  out[4] = L(11), out[5] = L(12), out[6] = L(13);
  out[8] = L(14), out[9] = L(15), out[10] = L(16);
  out[12] = L(17), out[13] = L(18), out[14] = L(19);
  out[16] = L(0), out[17] = L(1), out[18] = L(2), out[19] = L(3);
  out[20] = L(4) * L(3);
  out[21] = L(6) * L(5);
  out[22] = L(7) * L(5);
  // L5 = 3, L6 = 2 and L7 = 4 give out[21] = 6, out[22] = 12 and out[23] = 0.5; a zero L7 gives 0.
  out[23] = L(7) == 0.0f ? 0.0f : L(6) / L(7);
  out[24] = r.GetCameraPositionX(), out[25] = r.GetCameraPositionY(), out[26] = r.GetCameraPositionZ();
  out[27] = r.GetViewParam1();
  out[28] = d.GetTextureParam0(), out[29] = d.GetTextureParam1();
  out[30] = d.GetTextureParam2(), out[31] = d.GetTextureParam3();
  out[32] = d.GetParallaxScale(), out[33] = d.GetReliefScale(), out[34] = d.GetGrayscale();
  out[35] = alphaReference;
  out[36] = r.GetShadowDensity() * d.GetShadowFactor();
  out[40] = d.GetSpecularColorR(), out[41] = d.GetSpecularColorG(), out[42] = d.GetSpecularColorB();
  // A power of 40 with exponentFactor 4 gives 10; a zero factor gives 0 instead of dividing.
  out[43] = exponentFactor == 0.0f ? 0.0f : d.GetSpecularPower() / exponentFactor;
  out[44] = r.GetSoftFogEdgeRange();
  // Reciprocal turns a zero range into 0.
  out[45] = Reciprocal(r.GetSoftFogEdgeRange());
  out[48] = d.IsOption() ? 1.0f : 0.0f;
}

bool BonePaletteConstants(const IDrawParam& d, float* out, int& count) {
  // count is reset before any check, so every failure reports zero records. Records written before
  // a failing entry stay in out, which must hold entries x 12 floats (up to 3072).
  count = 0;
  const IMatrixList* bones = d.GetMatrixList();
  const IMatrixIndexList* palette = d.GetMatrixIndexList();
  if (bones == nullptr || palette == nullptr)
    return false;
  const int32_t entries = palette->Count();
  // Negative counts and more than kMaxBones entries are rejected before anything is written.
  if (entries < 0 || entries > kMaxBones)
    return false;
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t bone = palette->Get(i);
    // An index outside the skeleton, or a null matrix, aborts the whole palette.
    const math3d::SMatrix* matrix = bone >= 0 && bone < bones->Count() ? bones->Get(bone) : nullptr;
    if (matrix == nullptr)
      return false;
    // Row r of the transposed matrix is column r of the matrix.
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column)
        out[i * kBoneRecordFloats + row * 4 + column] = matrix->m[column][row];
  }
  // count is set only once every entry is written.
  count = entries;
  return true;
}

bool ShadeOffConstants(bool wVariant, int taps, bool horizontal, int width, int height,
                       float out[kFilterPixelFloats]) {
  std::memset(out, 0, sizeof(float) * kFilterPixelFloats);
  // The checks run after the memset, so a rejected call still leaves the buffer zeroed.
  if (width <= 0 || height <= 0 || taps < 1 || taps > kMaxShadeOffTaps)
    return false;
  const float size = static_cast<float>(horizontal ? width : height);
  // For 5 taps n = 2, so the plain variant writes offsets -2 to 2 with weights left at 0; at width
  // 640 horizontally, -2 becomes -2 / 640.
  const int n = taps / 2;
  auto put = [&](int tap, float offset, float weight) {
    // The offset goes to the x slot for a horizontal pass and to the y slot otherwise; the other
    // slot stays 0.
    out[tap * 4 + (horizontal ? 0 : 1)] = offset / size;
    out[tap * 4 + 2] = weight;
  };
  if (!wVariant) {
    for (int i = 0; i < taps; ++i)
      put(i, static_cast<float>(i - n), 0.0f);
    return true;
  }
  // Pairs of texels read through one linear sample each, weight 2, around
  // the centre texel of weight 1.
  float offset = 0.5f - static_cast<float>((2 * taps - 1) / 2);
  for (int i = 0; i < n; ++i, offset += 2.0f)
    put(i, offset, 2.0f);
  put(n, 0.0f, 1.0f);
  offset += 1.0f;
  for (int i = n + 1; i < taps; ++i, offset += 2.0f)
    put(i, offset, 2.0f);
  return true;
}

bool DepthOfFieldConstants(float p1, float p2, float p3, float p4, float width, float height,
                           float out[kFilterPixelFloats]) {
  std::memset(out, 0, sizeof(float) * kFilterPixelFloats);
  // Written as !(x > 0) so that a NaN size is rejected too.
  if (!(width > 0.0f) || !(height > 0.0f))
    return false;
  out[0] = p1;
  out[1] = p2;
  // A zero p2 x p3 gives 0 instead of dividing.
  out[2] = p2 * p3 == 0.0f ? 0.0f : p4 * p4 / (p2 * p3) * (width * 27.777777f);
  return true;
}

bool SsaoConstants(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                   float maxRadius, float nearPlane, float farPlane, int width, int height,
                   float out[kFilterPixelFloats]) {
  std::memset(out, 0, sizeof(float) * kFilterPixelFloats);
  if (width <= 0 || height <= 0)
    return false;
  // t is the tangent of half the field of view, as the header gives it.
  const float t = std::tan(fieldOfView * 0.5f * 0.017453292f);
  const float bt = static_cast<float>(b) * t;
  const float fa = static_cast<float>(a);
  out[0] = p6;
  out[1] = Reciprocal(farPlane - nearPlane);
  out[2] = farPlane;
  out[4] = p4;
  out[5] = p5;
  out[8] = t;
  // a = 16, b = 9 and t = 1 give out[9] = 0.5625, out[10] = 1 and out[11] ≈ 1.778; each zero
  // divisor gives 0.
  out[9] = fa == 0.0f ? 0.0f : bt / fa;
  out[10] = Reciprocal(t);
  out[11] = bt == 0.0f ? 0.0f : fa / bt;
  // Radius and angle both grow linearly with i, so sample 0 is (0, minRadius). Sample 23, the
  // last, lands at out[104..105], inside the 128 floats.
  for (int i = 0; i < kSsaoSamples; ++i) {
    const float step = static_cast<float>(i) * 0.041666668f;
    const float r = minRadius + (maxRadius - minRadius) * step;
    const float angle = 6.2831855f * turns * step;
    out[12 + i * 4] = std::sin(angle) * r;
    out[13 + i * 4] = std::cos(angle) * r;
  }
  return true;
}

bool BicubicConstants(int sourceWidth, int sourceHeight, float out[kFilterPixelFloats]) {
  std::memset(out, 0, sizeof(float) * kFilterPixelFloats);
  if (sourceWidth <= 0 || sourceHeight <= 0)
    return false;
  const float w = static_cast<float>(sourceWidth);
  const float h = static_cast<float>(sourceHeight);
  out[0] = w;
  out[1] = h;
  for (int y = -1; y <= 2; ++y)
    for (int x = -1; x <= 2; ++x) {
      // Taps 2-17 are used: (x, y) = (-1, -1) lands at out[8..9] and (2, 2) at out[68..69], so
      // out[4..7] stays zero.
      const int tap = 2 + (y + 1) * 4 + (x + 1);
      out[tap * 4] = static_cast<float>(x) / w;
      out[tap * 4 + 1] = static_cast<float>(y) / h;
    }
  return true;
}

bool FilterVertexConstants(float width, float height, float out[4]) {
  // Unlike the filter functions, there is no memset here, so out is left untouched on failure.
  if (!(width > 0.0f) || !(height > 0.0f))
    return false;
  out[0] = 2.0f / width;
  out[1] = -2.0f / height;
  out[2] = -1.0f;
  out[3] = 1.0f;
  return true;
}

}  // namespace graphengined3d11
