// Sprite vertex program (keys 512 and 513).
//
// A sprite vertex is 7 floats: position (element code 1) holds clip-space x
// and y already multiplied by w, and the clip-space z; the first texture
// coordinate (code 6) is the picture's u, v; the second (code 7) holds w and
// then 0.
//
// SPRITE_PERSPECTIVE (key 513, what the sprite engine always asks for) draws
// with the vertex's w, so pictures turned about X or Y keep their
// perspective and their texture is interpolated perspective-correctly.
// Without it (key 512) w is taken as 1: the position is used as it stands.

layout(location = 1) in vec3 position;
layout(location = 6) in vec2 texcoord;
layout(location = 7) in vec2 perspective;

out vec2 vTexcoord;

void main() {
#if SPRITE_PERSPECTIVE
  float w = perspective.x;
#else
  float w = 1.0;
#endif
  vTexcoord = texcoord;
  gl_Position = TazreClip(vec4(position, w));
}
