// Transformed-sprite pixel program (keys 0-31).  The key's bits arrive as:
//   TRANSFORMED_TEXTURE  bit 4 (flag A): the stage-0 texture is sampled;
//                        without it the pixel is the colour alone (fills,
//                        fades)
//   TRANSFORMED_FLAG_B   bit 3 (flag B): the texture is a picture without
//                        transparency (a screen drawn into a render
//                        target): its alpha is taken as 1, so a blended
//                        draw lays its colours by the vertex colour's
//                        alpha alone
//   TRANSFORMED_BLEND    bit 2: the draw is alpha blended; without it the
//                        copy is opaque and writes alpha 1, whatever alpha
//                        the source holds
//   TRANSFORMED_FLAG_D   bit 1: carried in the key, selects nothing
//   TRANSFORMED_COLOR    bit 0: the colour is not opaque white, so the
//                        result is multiplied by it
// The vertex colour always multiplies the result.

layout(std140) uniform PSConstants0 { vec4 tint; };  // R, G, B, A in 0..1

#if TRANSFORMED_TEXTURE
uniform sampler2D Texture0;
#endif

in vec4 vColor;
in vec2 vTexcoord;
layout(location = 0) out vec4 result;

void main() {
#if TRANSFORMED_TEXTURE && TRANSFORMED_FLAG_B
  vec4 pixel = vec4(texture(Texture0, vTexcoord).rgb, 1.0) * vColor;
#elif TRANSFORMED_TEXTURE
  vec4 pixel = texture(Texture0, vTexcoord) * vColor;
#else
  vec4 pixel = vColor;
#endif
#if TRANSFORMED_COLOR
  pixel *= tint;
#endif
#if !TRANSFORMED_BLEND
  pixel.a = 1.0;
#endif
  result = pixel;
}
