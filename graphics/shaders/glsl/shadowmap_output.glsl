// The outputs of the shadow-map caster vertex programs: the inputs of the
// caster pixel programs.
#ifdef TAZRE_VERTEX_SHADER
#define CASTER_VARYING out
#else
#define CASTER_VARYING in
#endif

CASTER_VARYING vec2 vDepth;  // clip z and w
CASTER_VARYING vec2 vTexcoord;
