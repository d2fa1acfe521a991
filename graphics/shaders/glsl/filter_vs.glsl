// Filter vertex program (key 1): full-screen quads whose vertices are
// already placed in target pixels, as the transformed sprites are: position
// (element code 0), an ARGB colour (code 4) and a texture coordinate
// (code 6).  The constants map pixels to clip space: clip x = x * c.x + c.z,
// clip y = y * c.y + c.w, with c = (2 / width, -2 / height, -1, 1).

layout(std140) uniform VSConstants0 { vec4 pixelToClip; };

layout(location = 0) in vec4 position;
layout(location = 4) in vec4 color;
layout(location = 6) in vec2 texcoord;

void main() {
  vColor = color.bgra;  // an ARGB word arrives as the bytes B, G, R, A
  vTexcoord = texcoord;
  gl_Position = TazreClip(vec4(position.xy * pixelToClip.xy + pixelToClip.zw, position.z, 1.0));
}
