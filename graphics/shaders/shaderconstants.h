// The constant tables of the shader system's programs: what the 3D draw
// set-up and the four full-screen filters write into their buffers, float
// by float.  The programs (glsl/renderer_*, shadowmap_*, filter_*) read the
// buffers in exactly these layouts.
//
// R<n> below is the n-th operation of IRenderParam, D<n> of IDrawParam, and
// L<i> the light parameter value i (R27 with index i; 0 without a light
// record).  Matrices are row-vector matrices (a point times the matrix);
// each is written transposed, so a program reads it as a plain mat4 and
// multiplies `v * M`.  W is the world, V the view, P the projection matrix.
#pragma once

#include <cstddef>

#include "base/math3d.h"

class IDrawParam;
class IRenderParam;

namespace graphengined3d11 {

inline constexpr int kModelViewFloats = 28;      // model 0, vertex slot 0
inline constexpr int kModelDrawFloats = 96;      // model 1, vertex slot 1
inline constexpr int kModelInstanceFloats = 80;  // one record of model 3
inline constexpr int kModelPixelFloats = 52;     // model pixel, pixel slot 0
inline constexpr int kBoneRecordFloats = 12;     // three rows of a transposed bone matrix
inline constexpr int kMaxBones = 256;
inline constexpr int kMaxInstances = 64;
inline constexpr int kFilterPixelFloats = 128;
inline constexpr int kMaxShadeOffTaps = 32;
inline constexpr int kSsaoSamples = 24;

// out = transpose(a x b x ...).
void TransposedProduct(float out[16], const math3d::SMatrix& a, const math3d::SMatrix* b = nullptr,
                       const math3d::SMatrix* c = nullptr, const math3d::SMatrix* d = nullptr);

// Model 0, per view: camera; the scattering fog's colours, coefficients,
// sun direction and phase terms (L20-L32).
void ModelViewConstants(const IRenderParam& render, float out[kModelViewFloats]);

// Model 1, per draw, with `world` as the world matrix: W, W x V, W x V x P,
// W x S (S the shadow matrix of R9 when shadowMode is on, else the
// identity), W x V x P x T (T maps clip space to the Z map's texels), then
// the colour (the edge colour of R22-R24 when edge is on), the colour
// factor, the add colour, D38-D39, R20, R6, R21.  False when shadowMode is
// on and the view has no shadow parameters.
bool ModelDrawConstants(const IRenderParam& render, const IDrawParam& draw, const math3d::SMatrix& world,
                        bool shadowMode, bool edge, float out[kModelDrawFloats]);

// What the five transforms of model 1 take from the view, read once for
// many worlds.  False when shadowMode is on and the view has no shadow
// parameters.
struct SModelTransformFrame {
  math3d::SMatrix view;
  math3d::SMatrix projection;
  math3d::SMatrix toTexture;
  math3d::SMatrix shadow;
  bool shadowMode = false;
};
bool ModelTransformFrame(const IRenderParam& render, bool shadowMode, SModelTransformFrame& out);
// The first kModelInstanceFloats floats of model 1 for `world`, computed
// exactly as ModelDrawConstants computes them: one record of model 3.
void ModelTransforms(const SModelTransformFrame& frame, const math3d::SMatrix& world,
                     float out[kModelInstanceFloats]);

// The model pixel constants: the light (direction toward the light, its
// colour, ambient and third colours), the tone curve, camera, material
// values, the alpha reference, shadow density, specular colour and
// exponent (D48 / exponentFactor), the soft fog edge range and the option.
void ModelPixelConstants(const IRenderParam& render, const IDrawParam& draw, float alphaReference,
                         float exponentFactor, float out[kModelPixelFloats]);

// The bone palette: record i (12 floats) holds the first three rows of the
// transposed matrix of bone D3[i] of D2.  Writes `count` records; false
// when a list is missing, the palette holds more than kMaxBones entries or
// names a bone outside the skeleton.
bool BonePaletteConstants(const IDrawParam& draw, float* out, int& count);

// The filters' pixel buffers (512 bytes).  Each answers false for a target
// size of 0 or below, so nothing is divided by it.
//   shade-off: up to 32 taps {x offset, y offset, weight, 0} in texels over
//     the size of the pass's direction; false for taps outside 1..32.
bool ShadeOffConstants(bool wVariant, int taps, bool horizontal, int width, int height,
                       float out[kFilterPixelFloats]);
//   depth of field: {p1, p2, p4 x p4 / (p2 x p3) x width x 27.777777}.
bool DepthOfFieldConstants(float p1, float p2, float p3, float p4, float width, float height,
                           float out[kFilterPixelFloats]);
//   SSAO: {p6, 1 / (far - near), far, 0}, {p4, p5, 0, 0},
//     {t, b x t / a, 1 / t, a / (b x t)} with t = tan(fov / 2), then 24
//     samples {sin(angle) x r, cos(angle) x r, 0, 0}; a zero divisor gives 0.
bool SsaoConstants(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                   float maxRadius, float nearPlane, float farPlane, int width, int height,
                   float out[kFilterPixelFloats]);
//   bicubic: {source width, source height}, a zero entry, then the 16 taps
//     {x, y} row by row for y = -1..2 and x = -1..2 texels of the source.
bool BicubicConstants(int sourceWidth, int sourceHeight, float out[kFilterPixelFloats]);

// The filter vertex constants: {2 / width, -2 / height, -1, 1}.
bool FilterVertexConstants(float width, float height, float out[4]);

}  // namespace graphengined3d11
