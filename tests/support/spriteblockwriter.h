// Writes the save blocks of the sprite kinds and of the alpha-clipper
// registry for tests and fuzz seeds, field by field (independent of the
// kinds' own Save), at any parts data version: the version gate is the
// reader's own constant.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spriteblockwriter {

using Bytes = std::vector<uint8_t>;

// The CG sprite: name, transform (an int32 below the byte-fields version,
// else one byte), area x, y, width, height.
Bytes WriteCGSpriteBlock(const std::string& name, int32_t transform, const int32_t area[4], int32_t version);

// The rectangle detection sprite: the mode byte as given (1 is rectangle
// mode), the corners (upper-left, upper-right, lower-left, lower-right; x, y
// each), the area.
Bytes WriteRectangleDetectionBlock(uint8_t mode, const float corners[8], const int32_t area[4]);

// A text decoration: font type, size, colour (written blue, green, red),
// weight, edge width, edge colour (blue first), character and line spacing.
struct STextDecorationFields {
  int32_t type = 0;
  int32_t size = 16;
  int32_t rgb[3] = {255, 255, 255};
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeRgb[3] = {0, 0, 0};
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
};
Bytes WriteTextDecoration(const STextDecorationFields& decoration);

// The text sprite's block.  The highlight count written is the elements'
// number unless claimedHighlights is set.
struct STextSpriteFields {
  STextDecorationFields textDecoration;
  STextDecorationFields rubyDecoration{0, 10};
  uint8_t showNewline = 0;
  int32_t elapsed = 0;
  int32_t charTime = 0;
  int32_t textPosition = 7;  // an int32 below the byte-fields version, else one byte
  int32_t area[4] = {0, 0, 0, 0};
  // start, count, red, green, blue
  std::vector<std::array<int32_t, 5>> highlights;
  int32_t claimedHighlights = -1;
  std::string text;
  uint8_t tagProcessing = 0;
  uint8_t dashJoin = 1;
};
Bytes WriteTextSpriteBlock(const STextSpriteFields& fields, int32_t version);

// A gauge's block: name, numerator and denominator (float bits), reverse
// byte, area.
Bytes WriteGaugeBlock(const std::string& name, float numerator, float denominator, uint8_t reverse,
                      const int32_t area[4]);
// A loop CG sprite's block: name, start, count, milliseconds, area.
Bytes WriteLoopCGBlock(const std::string& name, int32_t start, int32_t count, int32_t milliseconds,
                       const int32_t area[4]);
// A CG detection sprite's block: name, area.
Bytes WriteCGDetectionBlock(const std::string& name, const int32_t area[4]);
// A 3D layer sprite's block: the has-plug-in byte, then the plug-in state
// as it stands.
Bytes Write3DLayerBlock(uint8_t hasPlugin, const Bytes& pluginState);
// A movie sprite's block: created byte, file name, sound id, sound group,
// red, green, blue, play time.
Bytes WriteMovieBlock(uint8_t created, const std::string& fileName, int32_t soundId, int32_t soundGroup,
                      const int32_t colour[3], int32_t playTime);

// The registry: the entry count (the pairs' number unless claimedCount is
// given), then the (number, count) pairs.
Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries);
Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t claimedCount);

}  // namespace spriteblockwriter
