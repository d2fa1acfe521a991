// 3D model vertex programs (keys 3 plus the vertex switches).  Vertices are
// the 88-byte model vertices (element codes 1-10).
//   VSConstants0  per view: camera, the scattering fog's values
//   VSConstants1  per draw: the five transforms, colours, values
//   VSConstants2  the bone palette, three rows per bone (nVertexOperation)
//   VSConstants3  the per-draw transforms of each instance (DRAWINSTANCING)
// Switches: nVertexOperation blends the position, normal and tangent over
// up to four bones; DRAWINSTANCING takes the transforms of instance
// gl_InstanceID; Edge pushes the vertex out along its normal by the scene's
// first value (the outline pass); nEnvMapping replaces the first texture
// coordinates by the view-space normal (a sphere map); nFog computes the
// scattering fog; SkyDome puts the vertex on the far plane; ZOffset pulls it
// slightly toward the camera.

layout(std140) uniform VSConstants0 {
  vec4 cameraPosition;
  vec4 sunColor;
  vec4 secondColor;
  vec4 scattering;    // Rayleigh, Mie, Mie asymmetry g, 1 / distance scale
  vec4 sunDirection;  // the direction the sunlight travels
  vec4 phase;         // Rayleigh x 3 pi / 16, -2 g, 1 + g^2, (1 - g)^2 x Mie x pi / 4
  vec4 extinction;    // 1 / (Rayleigh + Mie), -(Rayleigh + Mie)
};

struct SDrawTransforms {
  mat4 world;
  mat4 worldView;
  mat4 worldViewProjection;
  mat4 worldShadow;
  mat4 worldZMap;
};

layout(std140) uniform VSConstants1 {
  SDrawTransforms draw;
  vec4 materialColor;  // rgb, a the colour factor
  vec4 addColor;
  vec4 objectParams;
  vec4 sceneParams;  // scene value 0, view value 1, scene value 1
};
#if nVertexOperation
layout(std140) uniform VSConstants2 { vec4 bones[768]; };
#endif
#ifdef DRAWINSTANCING
layout(std140) uniform VSConstants3 { SDrawTransforms instances[64]; };
// Set by the device while one instance covers several copies of the mesh
// laid one after another: the first record, the records an instance covers
// and the vertices of one copy; 0 vertices: one record an instance.
uniform ivec3 InstanceCopies;
#endif

layout(location = 1) in vec3 position;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec3 tangent;
layout(location = 4) in vec4 color0;
layout(location = 5) in vec4 color1;
layout(location = 6) in vec2 texcoord0;
layout(location = 7) in vec2 texcoord1;
layout(location = 8) in vec2 texcoord2;
layout(location = 9) in uvec4 blendIndices;
layout(location = 10) in vec4 blendWeights;

#if nVertexOperation
vec3 ByBone(vec4 v, int row) { return vec3(dot(v, bones[row]), dot(v, bones[row + 1]), dot(v, bones[row + 2])); }
#endif

void main() {
  vec4 p = vec4(position, 1.0);
  vec3 n = normal;
  vec3 t = tangent;
#if nVertexOperation
  vec3 movedP = vec3(0.0), movedN = vec3(0.0), movedT = vec3(0.0);
  float total = 0.0;
  for (int i = 0; i < 4; ++i) {
    float weight = blendWeights[i];
    if (weight <= 0.0)
      continue;
    int row = int(blendIndices[i]) * 3;
    movedP += weight * ByBone(p, row);
    movedN += weight * ByBone(vec4(n, 0.0), row);
    movedT += weight * ByBone(vec4(t, 0.0), row);
    total += weight;
  }
  if (total > 0.0) {
    p = vec4(movedP / total, 1.0);
    n = movedN;
    t = movedT;
  }
#endif
#ifdef DRAWINSTANCING
  int record = gl_InstanceID;
  if (InstanceCopies.z > 0)
    // The copy by a float quotient: exact for these small whole numbers,
    // and cheaper than an integer division lane by lane.
    record = InstanceCopies.x + gl_InstanceID * InstanceCopies.y +
             int((float(gl_VertexID) + 0.5) / float(InstanceCopies.z));
  SDrawTransforms m = instances[record];
#else
  SDrawTransforms m = draw;
#endif
#if Edge
  if (dot(n, n) > 0.0)
    p.xyz += normalize(n) * sceneParams.x;
#endif
  vec4 world = p * m.world;
  vWorldPosition = world.xyz;
  vWorldNormal = (vec4(n, 0.0) * m.world).xyz;
  vWorldTangent = (vec4(t, 0.0) * m.world).xyz;
  vViewDepth = (p * m.worldView).z;
  vShadowPosition = p * m.worldShadow;
  vZMapPosition = p * m.worldZMap;
  vColor = color0.bgra;  // an ARGB word arrives as the bytes B, G, R, A
  vLayer = color1.a;
  vMaterialColor = materialColor;
  vAddColor = addColor;
  vTexcoord = vec4(texcoord0, texcoord1);
  vTexcoord2 = texcoord2;
#if nEnvMapping
  vec3 viewNormal = (vec4(n, 0.0) * m.worldView).xyz;
  if (dot(viewNormal, viewNormal) > 0.0)
    vTexcoord.xy = normalize(viewNormal).xy * vec2(0.5, -0.5) + 0.5;
#endif
#if nFog
  // Light scattered toward the eye along the ray, and what the air lets
  // through of the surface behind it.
  vec3 ray = world.xyz - cameraPosition.xyz;
  float distance = length(ray);
  float through = exp(extinction.y * distance * scattering.w);
  float cosine = distance > 0.0 ? dot(ray / distance, -sunDirection.xyz) : 1.0;
  float rayleigh = phase.x * (1.0 + cosine * cosine);
  float mie = phase.w / pow(max(phase.z + phase.y * cosine, 1e-4), 1.5);
  vFog = vec4(((rayleigh + mie) * extinction.x * sunColor.rgb + secondColor.rgb) * (1.0 - through), through);
#else
  vFog = vec4(0.0, 0.0, 0.0, 1.0);
#endif
  vec4 clip = p * m.worldViewProjection;
#if SkyDome
  clip.z = clip.w * 0.999999;
#endif
#if ZOffset
  clip.z -= 0.0005 * clip.w;
#endif
  gl_Position = TazreClip(clip);
}
