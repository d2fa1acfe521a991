// Shadow-map caster pixel programs (key 6, plus bit 24 with ALPHATEST).  A
// caster writes its depth (0 near to 1 far) and the depth squared into an
// R16G16 float target; the receiving model reads both moments and bounds
// the lit fraction with Chebyshev's inequality.  With ALPHATEST the
// stage-0 texture's alpha below the reference (PSConstants0.x) casts no
// shadow.

#ifdef ALPHATEST
layout(std140) uniform PSConstants0 { vec4 alphaReference; };
uniform sampler2D Texture0;
#endif

layout(location = 0) out vec4 result;

void main() {
#ifdef ALPHATEST
  if (texture(Texture0, vTexcoord).a < alphaReference.x)
    discard;
#endif
  float depth = vDepth.y != 0.0 ? vDepth.x / vDepth.y : 0.0;
  result = vec4(depth, depth * depth, 0.0, 1.0);
}
