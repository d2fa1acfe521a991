// Shadow-map caster vertex programs (keys 2, plus bit 14 with nVertexOperation
// and bit 25 with DRAWINSTANCING).  Vertices are the 3D model vertices
// (element codes 1-10); only the position, the first texture coordinate and
// the bone influences are read.
//   VSConstants0  world x view x projection of the light
//   VSConstants1  the bone palette: three rows per bone (nVertexOperation)
//   VSConstants3  one world x view x projection per instance (DRAWINSTANCING)

layout(std140) uniform VSConstants0 { mat4 worldViewProjection; };
#if nVertexOperation
layout(std140) uniform VSConstants1 { vec4 bones[768]; };
#endif
#ifdef DRAWINSTANCING
layout(std140) uniform VSConstants3 { mat4 instances[64]; };
#endif

layout(location = 1) in vec3 position;
layout(location = 6) in vec2 texcoord;
layout(location = 9) in uvec4 blendIndices;
layout(location = 10) in vec4 blendWeights;

void main() {
  vec4 p = vec4(position, 1.0);
#if nVertexOperation
  // Each influence moves the point by its bone; the weights are normalised
  // and a vertex without weights stays where it is.
  vec3 moved = vec3(0.0);
  float total = 0.0;
  for (int i = 0; i < 4; ++i) {
    float weight = blendWeights[i];
    if (weight <= 0.0)
      continue;
    int row = int(blendIndices[i]) * 3;
    moved += weight * vec3(dot(p, bones[row]), dot(p, bones[row + 1]), dot(p, bones[row + 2]));
    total += weight;
  }
  if (total > 0.0)
    p = vec4(moved / total, 1.0);
#endif
#ifdef DRAWINSTANCING
  vec4 clip = p * instances[gl_InstanceID];
#else
  vec4 clip = p * worldViewProjection;
#endif
  vDepth = clip.zw;
  vTexcoord = texcoord;
  gl_Position = TazreClip(clip);
}
