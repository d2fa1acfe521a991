// The outputs of the 3D model vertex programs: the inputs of the model pixel
// programs.  The set is the same for every switch, so that any vertex
// program links with any pixel program of the family; what the vertex-only
// switches change (fog, environment mapping, edges) arrives in these values.
#ifdef TAZRE_VERTEX_SHADER
#define MODEL_VARYING out
#else
#define MODEL_VARYING in
#endif

MODEL_VARYING vec4 vColor;          // the vertex colour
MODEL_VARYING vec4 vMaterialColor;  // the draw's colour, alpha the colour factor (the edge colour in the edge pass)
MODEL_VARYING vec4 vAddColor;
MODEL_VARYING vec4 vTexcoord;       // xy the first set (or the environment coordinates), zw the second
MODEL_VARYING vec2 vTexcoord2;      // the third set
MODEL_VARYING float vLayer;         // the second colour's alpha: the weight of the second layer
MODEL_VARYING vec3 vWorldPosition;
MODEL_VARYING vec3 vWorldNormal;
MODEL_VARYING vec3 vWorldTangent;
MODEL_VARYING vec4 vShadowPosition;  // shadow-map texture space (divide by w)
MODEL_VARYING vec4 vZMapPosition;    // Z-map texture space (divide by w)
MODEL_VARYING float vViewDepth;      // linear depth in view space
MODEL_VARYING vec4 vFog;             // rgb the light scattered in, a the light let through
