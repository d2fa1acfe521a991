// The outputs of the filter vertex program: the inputs of every filter
// pixel program.
#ifdef TAZRE_VERTEX_SHADER
#define FILTER_VARYING out
#else
#define FILTER_VARYING in
#endif

FILTER_VARYING vec4 vColor;
FILTER_VARYING vec2 vTexcoord;
