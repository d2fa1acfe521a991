// The markup of text sprites: how a text is cut into tokens and how the
// tokens become segments (textline.h).
//
// With tag processing on, ${...} is a tag:
//   ${pos W}   ... ${/pos}    W one of 左上 中上 右上 左中 中中 右中 左下 中下 右下
//                             (anchors 1-9); anything else is 7
//   ${font k=v ...} ${/font}  type size r g b bold edge er eg eb leading tracking
//   ${time N}  ... ${/time}   N ms per character (0 when unreadable)
//   ${ruby text=R} B ${/ruby} B becomes one segment with the ruby R above it
// Nothing inside a tag is evaluated; a tag of any other name, an empty
// ${}, and an unclosed ${ (which writes a debug line) are shown as text.
//
// Tokens: a line feed alone; a tag, from ${ to the first closing brace
// outside double quotes; a run of other text.  Every walk over the text
// steps over two-byte Shift-JIS characters whole, so a trail byte 0x7D
// never closes a tag.  Cutting is linear in the text's length: the brace
// search remembers its last answer for each quote parity.
//
// Limits (the markup comes from scripts and game data): each of the three
// stacks holds at most kMaxTagNesting saved values (a deeper opening tag is
// ignored, and so is its closing tag); one layout makes at most
// kMaxSegments segments and writes the unclosed-tag message at most
// kMaxMarkupMessages times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parts/sprites/textdecoration.h"

namespace partsengine {

class CTextBuildContext;
class CTextLineSprite;

inline constexpr size_t kMaxTagNesting = 256;
inline constexpr size_t kMaxSegments = 65536;
inline constexpr int32_t kMaxMarkupMessages = 16;

// Cuts tokens off the front of a text, one after another.
class CTextTokenizer {
public:
  // The text is borrowed for the tokenizer's life.
  CTextTokenizer(const std::string& text, bool tagProcessing);

  bool AtEnd() const { return m_position >= m_text.size(); }
  // The next token; empty at the end.
  std::string NextToken() { return std::string(NextTokenView()); }
  // The same as a view into the text.
  std::string_view NextTokenView();

private:
  // The first closing brace at or after `from` outside double quotes, or
  // npos.
  size_t FindClosingBrace(size_t from);

  struct SSearch {
    bool made = false;
    size_t from = 0;
    size_t found = 0;
  };

  const std::string& m_text;
  bool m_tagProcessing;
  size_t m_position = 0;
  int m_quoteParity = 0;  // of the double quotes before m_position
  SSearch m_searches[2];  // the last search made from each parity
  int32_t m_messages = 0;
};

// The whole text's tokens; with showNewline a " " token goes before every
// "\n".
std::vector<std::string> TokenizeText(const std::string& text, bool tagProcessing, bool showNewline);

// The tag's name (bytes 2 up to the first space or closing brace) when the
// token is ${...} of 3 bytes or more; empty otherwise.
std::string GetTagName(const std::string& token);
// Words of a text split at any of the separator bytes; a double-quoted run
// (quotes kept) never splits; empty words dropped.
std::vector<std::string> SplitTagText(const std::string& text, const std::string& separators);
// The anchor of a pos tag: 1-9 by name, 7 for anything else.
int32_t ParsePosTag(std::string_view token);
// The time tag's number (whole token split at spaces and '@', exactly two
// words, the second read as %d reads it); 0 when that fails.
int32_t ParseTimeTag(std::string_view token);
// Applies each readable key=value of a font tag, left to right.
void ParseFontTag(std::string_view token, CTextDecoration& decoration);
// The ruby text of text=..., one pair of double quotes removed, and the
// tag's font keys applied to the ruby decoration.
void ParseRubyTag(std::string_view token, std::string& rubyText, CTextDecoration& rubyDecoration);

// Decimal readings as "%d" and "%f" read: leading white space skipped, then
// as much as forms a number; false when nothing does.  Integers saturate at
// the 32-bit range.
bool ScanInt(std::string_view text, int32_t& value);
bool ScanFloat(std::string_view text, float& value);

// What the segments of one text are made with.
using TextSegmentList = std::vector<std::unique_ptr<CTextLineSprite>>;

struct STextMarkupSettings {
  CTextDecoration decoration;
  CTextDecoration rubyDecoration;
  int32_t anchor = 7;
  int32_t charTime = 0;
  bool tagProcessing = false;
  bool dashJoin = true;
  bool noTexture = false;
  CTextBuildContext* context = nullptr;
  // Segments of an earlier layout of the same sprite: one that would be
  // built exactly alike (same text, ruby, looks, timing, start and texture
  // mode, built whole, and the budget still covering what it took) is taken
  // from here instead of being built again.  Null: every segment is built.
  TextSegmentList* retired = nullptr;
};

// Turns tokens into segments, appended to the list, token by token in
// order; text gathered in a ruby group that is never closed makes nothing.
// Tokens after the segment limit make nothing; Full tells the feeder it may
// stop.
class CTextSegmentBuilder {
public:
  CTextSegmentBuilder(const STextMarkupSettings& settings, TextSegmentList& segments);
  ~CTextSegmentBuilder();

  // The token is read during the call only.
  void Add(std::string_view token);
  bool Full() const { return m_segments.size() >= kMaxSegments; }

private:
  // A token that is no tag the builder acts on (or the closing of a ruby
  // group): text for a segment or for the ruby group gathering.
  void AddText(std::string_view token, bool closesRuby);
  void MakeSegment(const std::string& text, const std::string& ruby, bool withRuby);
  // A retired segment built exactly as MakeSegment would build this one,
  // taken out of the retired list with its budget taken; null when none.
  std::unique_ptr<CTextLineSprite> TakeRetired(const std::string& text, const std::string& ruby, bool withRuby);
  static int32_t Column(int32_t anchor) { return anchor % 3; }

  const STextMarkupSettings& m_settings;
  TextSegmentList& m_segments;
  CTextDecoration m_decoration;
  CTextDecoration m_rubyDecoration;
  std::vector<CTextDecoration> m_decorationStack;
  size_t m_decorationOverflow = 0;
  int32_t m_anchor;
  std::vector<int32_t> m_anchorStack;
  size_t m_anchorOverflow = 0;
  int32_t m_charTime;
  std::vector<int32_t> m_charTimeStack;
  size_t m_charTimeOverflow = 0;
  bool m_alignChanged = false;
  bool m_atLineStart = true;
  bool m_inRuby = false;
  std::string m_rubyBase;
  std::string m_rubyText;
  std::string m_tokenText;  // the text of the token being made a segment
  int32_t m_cursor = 0;
  // How far past the last retired segment taken TakeRetired looks.
  static constexpr size_t kRetiredLookAhead = 16;
  size_t m_retiredNext = 0;  // the retired list's first place still searched
};

}  // namespace partsengine
