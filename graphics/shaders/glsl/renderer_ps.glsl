// 3D model pixel programs (keys 7 plus the pixel switches).
//   PSConstants0  the light, tone curve, camera and material values
//   stages: 0 base texture, 1 light map, 2 normal map (alpha the height),
//   3 second colour layer, 4 third colour layer, 5 shadow map (depth,
//   depth^2), 6 Z map (linear view depth), 7 power ramp
//
// The surface is the vertex colour times the base texture (with its layers
// and light map) times the draw's colour and colour factor.  With nLighting
// and a light (a direction of non-zero length: without a light record every
// light value is 0 and the draw stays unlit) it is lit by the ambient
// colour, the light by the normal's angle (darkened by the shadow map with
// nShadowMode) and the third colour from behind, gets the specular
// highlight with nSpecularMode, and is tone mapped.  Then the add colour is
// added, the fog applied, grey scale and the soft fog edge's fade applied.
// ALPHATEST drops pixels whose alpha is below the reference; nZ writes the
// linear view depth instead of a colour.

layout(std140) uniform PSConstants0 {
  vec4 lightDirection;  // toward the light
  vec4 lightColor;
  vec4 ambientColor;
  vec4 thirdColor;
  vec4 toneValues;  // exposure, white point, curve A, curve B
  vec4 toneTerms;   // C x B, E x D, F x D, E / F
  vec4 eyePosition;  // the camera, w view value 1
  vec4 textureParams;
  vec4 materialParams;  // parallax scale, relief scale, grey-scale amount, alpha reference
  vec4 shadowParams;    // shadow density x the draw's shadow factor
  vec4 specularColor;   // rgb, a the exponent / 32
  vec4 softFogEdge;     // range, 1 / range
  vec4 option;
};

uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D Texture4;
uniform sampler2D Texture5;
uniform sampler2D Texture6;
uniform sampler2D Texture7;

layout(location = 0) out vec4 result;

// The filmic curve (x (A x + C B) + D E) / (x (A x + B) + D F) - E / F.
float Curve(float x) {
  float below = x * (toneValues.z * x + toneValues.w) + toneTerms.z;
  return below != 0.0 ? (x * (toneValues.z * x + toneTerms.x) + toneTerms.y) / below - toneTerms.w : x;
}

vec3 ToneMapped(vec3 c) {
  float white = Curve(toneValues.y);
  if (white <= 0.0)
    return c;
  vec3 exposed = c * toneValues.x;
  return vec3(Curve(exposed.r), Curve(exposed.g), Curve(exposed.b)) / white;
}

#if nShadowMode
// The lit fraction by Chebyshev's bound over the shadow map's two moments.
float Visibility() {
  vec3 p = vShadowPosition.w != 0.0 ? vShadowPosition.xyz / vShadowPosition.w : vShadowPosition.xyz;
  vec2 moments = texture(Texture5, p.xy).rg;
  if (p.z <= moments.x)
    return 1.0;
  float variance = max(moments.y - moments.x * moments.x, 0.00002);
  float d = p.z - moments.x;
  return mix(1.0, variance / (variance + d * d), clamp(shadowParams.x, 0.0, 1.0));
}
#endif

void main() {
  vec2 uv = vTexcoord.xy;
  vec3 normal = dot(vWorldNormal, vWorldNormal) > 0.0 ? normalize(vWorldNormal) : vec3(0.0, 0.0, 1.0);
  vec3 toEye = eyePosition.xyz - vWorldPosition;
  toEye = dot(toEye, toEye) > 0.0 ? normalize(toEye) : normal;
#if nBumpMode >= 1
  vec3 tangent = vWorldTangent - normal * dot(normal, vWorldTangent);
  tangent = dot(tangent, tangent) > 0.0 ? normalize(tangent) : vec3(1.0, 0.0, 0.0);
  vec3 bitangent = cross(normal, tangent);
#if nBumpMode >= 2
  vec3 eye = vec3(dot(toEye, tangent), dot(toEye, bitangent), dot(toEye, normal));
#if nBumpMode == 2
  float height = texture(Texture2, uv).a;
  uv += eye.xy * (height - 0.5) * materialParams.x;
#else
  // Relief: step along the eye ray until it passes under the height field.
  vec2 march = -eye.xy / max(eye.z, 0.1) * materialParams.y / 8.0;
  float level = 1.0;
  for (int i = 0; i < 8 && texture(Texture2, uv).a < level; ++i) {
    uv += march;
    level -= 1.0 / 8.0;
  }
#endif
#endif
  vec3 bump = texture(Texture2, uv).xyz * 2.0 - 1.0;
  vec3 bumped = tangent * bump.x + bitangent * bump.y + normal * bump.z;
  if (dot(bumped, bumped) > 0.0)
    normal = normalize(bumped);
#endif

  vec4 color = vColor;
#if nTexture
  vec4 base = texture(Texture0, uv);
#if TextureLapping == 1
  vec4 layer = texture(Texture3, uv);
  base.rgb = mix(base.rgb, layer.rgb, layer.a * textureParams.y);
#elif TextureLapping == 2
  vec4 layer = texture(Texture3, uv);
  vec4 layer2 = texture(Texture4, vTexcoord2);
  base.rgb = mix(base.rgb, layer.rgb, vLayer * textureParams.y);
  base.rgb = mix(base.rgb, layer2.rgb, layer2.a * textureParams.z);
#elif TextureLapping == 3
  vec4 layer2 = texture(Texture4, vTexcoord2);
  base.rgb = mix(base.rgb, layer2.rgb, layer2.a * textureParams.z);
#endif
  color *= base;
#endif
#if nLightMap
  color.rgb *= texture(Texture1, vTexcoord.zw).rgb;
#endif
  color *= vMaterialColor;

#if nLighting
  if (dot(lightDirection.xyz, lightDirection.xyz) > 0.0) {
    float facing = dot(normal, lightDirection.xyz);
    float diffuse = max(facing, 0.0);
#if nShadowMode
    diffuse *= Visibility();
#endif
    color.rgb *= ambientColor.rgb + lightColor.rgb * diffuse + thirdColor.rgb * max(-facing, 0.0);
#if nSpecularMode
    vec3 halfway = normalize(toEye + lightDirection.xyz);
    float highlight = texture(Texture7, vec2(max(dot(normal, halfway), 0.0), specularColor.a)).r;
    color.rgb += specularColor.rgb * lightColor.rgb * highlight * step(0.0, facing);
#endif
    color.rgb = ToneMapped(color.rgb);
  }
#endif
  color += vAddColor;
  color.rgb = color.rgb * vFog.a + vFog.rgb;
#if Grayscale
  float grey = dot(color.rgb, vec3(0.299, 0.587, 0.114));
  color.rgb = mix(color.rgb, vec3(grey), clamp(materialParams.z, 0.0, 1.0));
#endif
#if nSoftFogEdge
  vec2 behind = vZMapPosition.w != 0.0 ? vZMapPosition.xy / vZMapPosition.w : vZMapPosition.xy;
  color.a *= clamp((texture(Texture6, behind).r - vViewDepth) * softFogEdge.y, 0.0, 1.0);
#endif
#if nDebug == 1
  color = vec4(normal * 0.5 + 0.5, 1.0);
#elif nDebug == 3
  color = vec4(fract(uv), 0.0, 1.0);
#elif nDebug == 4
  color = vec4(vec3(fract(vViewDepth)), 1.0);
#endif
#ifdef ALPHATEST
  if (color.a < materialParams.w)
    discard;
#endif
#if nZ
  result = vec4(vViewDepth, vViewDepth, vViewDepth, 1.0);
#else
  result = color;
#endif
}
