// Sprite pixel program (keys 0-511).  One program per key; the key's bits
// arrive as these switches (each 0 or 1 unless said otherwise):
//   SPRITE_DRAW_MODE       bits 0-1: 0 normal, 1 additive, 2 multiply, 3 screen
//   SPRITE_MULTIPLY_ALPHA  bit 2: the multiply colour's alpha is below 255
//   SPRITE_SOURCE_ALPHA    bit 3: the picture has an alpha channel
//   SPRITE_ADD             bit 4: an add (or subtract) colour is set
//   SPRITE_MULTIPLY_COLOR  bit 5: the multiply colour's R, G, B are not all 255
//   SPRITE_CLIPPER         bit 6: an alpha clipper is bound at stage 1
//   SPRITE_MOVIE           bit 7: the picture is a movie frame
//   SPRITE_RECT            bit 8: drawing is clipped to the active rectangle
//
// Order of work: picture colour, times the multiply colour, plus (or minus)
// the add colour, clamped to 0..1; alpha from the picture, times the multiply
// alpha, times the clipper's alpha; pixels outside the active rectangle are
// dropped.  Then the draw mode shapes the output for its blend mode:
//   - normal (blend: opaque, or source alpha / one minus source alpha) and
//     additive (blend: one / one, or source alpha / one): the colour and
//     alpha as they are; the blend applies the alpha, so nothing is
//     premultiplied here.
//   - multiply (blend: zero / source colour, which ignores alpha): the colour
//     fades toward white as alpha falls, mix(1, colour, alpha), so a
//     transparent pixel leaves the target unchanged.
//   - screen (blend: one minus destination colour / one, which ignores
//     alpha): the colour is premultiplied by alpha, so a transparent pixel
//     adds nothing.
// Without SPRITE_SOURCE_ALPHA the picture's alpha bytes are not picture data
// (a surface without an alpha channel): the picture counts as opaque.  A
// movie frame counts as opaque in the same way, whatever the flag says: its
// alpha bytes are the decoder's, not the movie's.
//
// A movie frame is packed, not coloured: every pixel's first byte is its
// luma, and the frame's top-left quarter holds the chroma at half resolution
// in the second (Cb) and third (Cr) bytes, its last column and row repeated
// twice so filtering does not reach past them.  The pixel's chroma is read at
// half its texture position, and luma and chroma become colour by BT.601 in
// studio range (luma 16..235, chroma 16..240 around 128).
//
// Positions are target pixels from the top left (gl_FragCoord: y counts down
// from row 0 because the device draws every target top row first).  A pixel
// is inside the active rectangle when its centre lies in
// [left, right) x [top, bottom).  The clipper is sampled at
// (pixel - clipper left top) / clipper texture size.

layout(std140) uniform PSConstants0 {
  vec4 multiplyColor;   // R, G, B, A in 0..1
  vec4 addColor;        // R, G, B in 0..1; w: 1 add, -1 subtract
  vec4 activeRect;      // left, top, right, bottom
  vec4 clipperMapping;  // 1 / width, 1 / height, left, top
};

uniform sampler2D Texture0;
#if SPRITE_CLIPPER
uniform sampler2D Texture1;
#endif

in vec2 vTexcoord;
layout(location = 0) out vec4 result;

void main() {
  vec2 pixel = gl_FragCoord.xy;
#if SPRITE_RECT
  if (pixel.x < activeRect.x || pixel.y < activeRect.y || pixel.x >= activeRect.z || pixel.y >= activeRect.w)
    discard;
#endif
  vec4 picture = texture(Texture0, vTexcoord);
#if SPRITE_MOVIE
  vec2 chroma = texture(Texture0, vTexcoord * 0.5).gb * 255.0 - 128.0;
  float luma = (picture.r * 255.0 - 16.0) * 1.164383;
  vec3 color = clamp(vec3(luma + 1.596027 * chroma.y, luma - 0.391762 * chroma.x - 0.812968 * chroma.y,
                          luma + 2.017232 * chroma.x) / 255.0,
                     0.0, 1.0);
#else
  vec3 color = picture.rgb;
#endif
#if SPRITE_SOURCE_ALPHA && !SPRITE_MOVIE
  float alpha = picture.a;
#else
  float alpha = 1.0;
#endif
#if SPRITE_MULTIPLY_COLOR
  color *= multiplyColor.rgb;
#endif
#if SPRITE_ADD
  color = clamp(color + addColor.rgb * addColor.w, 0.0, 1.0);
#endif
#if SPRITE_MULTIPLY_ALPHA
  alpha *= multiplyColor.a;
#endif
#if SPRITE_CLIPPER
  alpha *= texture(Texture1, (pixel - clipperMapping.zw) * clipperMapping.xy).a;
#endif
#if SPRITE_DRAW_MODE == 2
  color = mix(vec3(1.0), color, alpha);
#elif SPRITE_DRAW_MODE == 3
  color *= alpha;
#endif
  result = vec4(color, alpha);
}
