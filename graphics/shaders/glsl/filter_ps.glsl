// Filter pixel programs.  FILTER_PROGRAM (the key's bits 4-7) selects one:
//   1 bicubic          Catmull-Rom over 4 x 4 texel centres of stage 0
//                      (the caller binds a point sampler; the taps of a
//                      row share their y, those of a column their x);
//                      constants: entry 0 the source size in texels,
//                      entries 2-17 the 16 tap offsets row by row
//   2 SSAO             white with the occlusion (0 none, 1 full) in alpha;
//                      stage 0 holds linear view depth; entry 0.x the
//                      strength, entry 1 the depth difference from which a
//                      sample occludes (x) and beyond which it no longer
//                      does (y), entry 2.zw the factors from view units to
//                      texture units per unit of depth (1 / t, a / (b t)),
//                      entries 3-26 the 24 sample offsets in view units
//   3 depth of field   stage 0 the sharp picture, stage 1 the blurred one,
//                      stage 2 linear view depth; entry 0 = (circle of
//                      confusion still seen as sharp, in pixels; focus
//                      distance; pixels of confusion per unit of relative
//                      distance from the focus)
//   4-13 shade-off     one pass of a blur along x or y: tap i reads stage 0
//                      at the offset of entry i.  The plain programs average
//                      their taps, the "g" program weighs 1-4-6-4-1, the
//                      "w" programs take the weights of the entries (their
//                      off-centre taps fall between two texels, which the
//                      caller's linear sampler averages).
// Every result is clamped to 0..1.

layout(std140) uniform PSConstants0 { vec4 entries[32]; };

uniform sampler2D Texture0;
#if FILTER_PROGRAM == 3
uniform sampler2D Texture1;
uniform sampler2D Texture2;
#endif

layout(location = 0) out vec4 result;

#if FILTER_PROGRAM == 1

vec4 CatmullRom(float f) {
  return vec4(f * (-0.5 + f * (1.0 - 0.5 * f)), 1.0 + f * f * (-2.5 + 1.5 * f), f * (0.5 + f * (2.0 - 1.5 * f)),
              f * f * (-0.5 + 0.5 * f));
}

void main() {
  // The taps read texel centres of level 0 (the sampler clamps at the
  // edges): the cell's centre plus the tap offsets of the constants.
  vec2 size = entries[0].xy;
  vec2 position = vTexcoord * size - 0.5;
  vec2 cell = floor(position);
  vec2 f = position - cell;
  vec2 centre = (cell + 0.5) / size;
  vec4 wx = CatmullRom(f.x);
  vec4 wy = CatmullRom(f.y);
  vec4 xs = centre.x + vec4(entries[2].x, entries[3].x, entries[4].x, entries[5].x);
  vec4 ys = centre.y + vec4(entries[2].y, entries[6].y, entries[10].y, entries[14].y);
  vec4 sum = vec4(0.0);
  for (int y = 0; y < 4; ++y) {
    vec4 row = textureLod(Texture0, vec2(xs.x, ys[y]), 0.0) * wx.x + textureLod(Texture0, vec2(xs.y, ys[y]), 0.0) * wx.y +
               textureLod(Texture0, vec2(xs.z, ys[y]), 0.0) * wx.z + textureLod(Texture0, vec2(xs.w, ys[y]), 0.0) * wx.w;
    sum += row * wy[y];
  }
  result = clamp(sum, 0.0, 1.0);
}

#elif FILTER_PROGRAM == 2

void main() {
  float depth = texture(Texture0, vTexcoord).r;
  if (depth <= 0.0) {
    result = vec4(1.0, 1.0, 1.0, 0.0);
    return;
  }
  vec2 toTexture = 0.5 * entries[2].zw / depth;
  float occluded = 0.0;
  for (int i = 0; i < 24; ++i) {
    float nearer = depth - texture(Texture0, vTexcoord + entries[3 + i].xy * toTexture).r;
    if (nearer > entries[1].x && nearer < entries[1].y)
      occluded += 1.0;
  }
  // White, with the occlusion in alpha: blended over the picture it moves
  // each pixel toward the occlusion colour by how occluded it is, and a
  // view of it alone shows the visibility (one minus alpha) in white.
  result = vec4(1.0, 1.0, 1.0, clamp(entries[0].x * occluded / 24.0, 0.0, 1.0));
}

#elif FILTER_PROGRAM == 3

void main() {
  float depth = texture(Texture2, vTexcoord).r;
  float confusion = entries[0].z * abs(depth - entries[0].y) / max(depth, 1e-5);
  float blur = clamp(confusion - entries[0].x, 0.0, 1.0);
  result = clamp(mix(texture(Texture0, vTexcoord), texture(Texture1, vTexcoord), blur), 0.0, 1.0);
}

#else

#if FILTER_PROGRAM == 4
#define SHADE_TAPS 3
#elif FILTER_PROGRAM == 5
#define SHADE_TAPS 3
#define SHADE_WEIGHTED 1
#elif FILTER_PROGRAM == 6
#define SHADE_TAPS 5
#elif FILTER_PROGRAM == 7
#define SHADE_TAPS 5
#define SHADE_BINOMIAL 1
#elif FILTER_PROGRAM == 8
#define SHADE_TAPS 5
#define SHADE_WEIGHTED 1
#elif FILTER_PROGRAM == 9
#define SHADE_TAPS 7
#elif FILTER_PROGRAM == 10
#define SHADE_TAPS 9
#elif FILTER_PROGRAM == 11
#define SHADE_TAPS 11
#elif FILTER_PROGRAM == 12
#define SHADE_TAPS 11
#define SHADE_WEIGHTED 1
#else
#define SHADE_TAPS 15
#define SHADE_WEIGHTED 1
#endif

void main() {
#ifdef SHADE_BINOMIAL
  const float weights[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
#endif
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int i = 0; i < SHADE_TAPS; ++i) {
#if defined(SHADE_WEIGHTED)
    float weight = entries[i].z;
#elif defined(SHADE_BINOMIAL)
    float weight = weights[i];
#else
    float weight = 1.0;
#endif
    sum += texture(Texture0, vTexcoord + entries[i].xy) * weight;
    total += weight;
  }
  result = clamp(total > 0.0 ? sum / total : sum, 0.0, 1.0);
}

#endif
