#include "parts/sprites/textmarkup.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "parts/sprites/textline.h"

namespace partsengine {

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The lead bytes of two-byte Shift-JIS characters, as common::IsSJISLeadByte
// has them; here inline, since the token and tag walks ask it of every byte.
bool IsLeadByte(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

// The inside of a tag: without "${" and the closing brace.
std::string_view TagInside(std::string_view token) {
  if (token.size() < 3)
    return std::string_view();
  return token.substr(2, token.size() - 3);
}

// The tag's name as a view into the token; empty when it is no tag.
std::string_view TagName(std::string_view token) {
  if (token.size() < 3 || token[0] != '$' || token[1] != '{' || token.back() != '}')
    return std::string_view();
  size_t p = 2;
  while (p < token.size() && token[p] != ' ' && token[p] != '}')
    p += IsLeadByte(token[p]) ? 2 : 1;
  return token.substr(2, std::min(p, token.size()) - 2);
}

// The words of a text split at any of the separator bytes, one after
// another, as views into the text.  A word runs from a byte that is no
// separator to the next separator outside double quotes; a double quote
// opens a run that ends after the next one (or at the text's end).  Bytes
// are taken one by one: a trail byte that equals a separator splits.
class CTagWords {
public:
  CTagWords(std::string_view text, std::string_view separators) : m_text(text), m_separators(separators) {}

  bool Next(std::string_view& word) {
    const size_t size = m_text.size();
    while (m_position < size && m_text[m_position] != '"' && IsSeparator(m_text[m_position]))
      ++m_position;
    if (m_position >= size)
      return false;
    const size_t start = m_position;
    while (m_position < size) {
      const char c = m_text[m_position];
      if (c == '"') {
        const size_t close = m_text.find('"', m_position + 1);
        m_position = close == std::string_view::npos ? size : close + 1;
      } else if (IsSeparator(c)) {
        break;
      } else {
        ++m_position;
      }
    }
    word = m_text.substr(start, m_position - start);
    return true;
  }

private:
  // Separator sets are a byte or two: a plain loop beats a memchr call.
  bool IsSeparator(char c) const {
    for (const char separator : m_separators)
      if (c == separator)
        return true;
    return false;
  }

  std::string_view m_text;
  std::string_view m_separators;
  size_t m_position = 0;
};

// Calls use(key, value) for each word of the tag's inside (split at
// spaces) that splits at "=" into exactly two parts, left to right.
template <typename Use>
void ForEachTagKey(std::string_view token, Use use) {
  CTagWords words(TagInside(token), " ");
  std::string_view word;
  while (words.Next(word)) {
    CTagWords parts(word, "=");
    std::string_view key;
    std::string_view value;
    std::string_view extra;
    if (parts.Next(key) && parts.Next(value) && !parts.Next(extra))
      use(key, value);
  }
}

void SetChannel(common::SColor& color, int index, int32_t value) {
  const int32_t clamped = std::clamp(value, 0, 255);
  if (index == 0)
    color.r = clamped;
  else if (index == 1)
    color.g = clamped;
  else
    color.b = clamped;
}

// The colour channel (0 red, 1 green, 2 blue) a one-letter key names, with
// the given prefix before it ("" or "e"); -1 for any other key.
int ChannelKey(std::string_view key, std::string_view prefix) {
  if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix)
    return -1;
  switch (key.back()) {
    case 'r':
      return 0;
    case 'g':
      return 1;
    case 'b':
      return 2;
    default:
      return -1;
  }
}

// Applies one key=value of a font tag when the value reads as the key's
// kind of number; other keys change nothing.
void ApplyFontKey(std::string_view key, std::string_view value, CTextDecoration& decoration) {
  textsurface::CTextSurfaceProperty& property = decoration.property;
  int32_t i = 0;
  float f = 0.0f;
  if (const int channel = ChannelKey(key, ""); channel >= 0) {
    if (ScanInt(value, i))
      SetChannel(property.color, channel, i);
  } else if (const int edgeChannel = ChannelKey(key, "e"); edgeChannel >= 0) {
    if (ScanInt(value, i))
      SetChannel(property.edgeColor, edgeChannel, i);
  } else if (key == "type") {
    if (ScanInt(value, i))
      property.fontType = i;
  } else if (key == "size") {
    if (ScanInt(value, i))
      property.fontSize = i;
  } else if (key == "bold") {
    if (ScanFloat(value, f))
      property.weight = f;
  } else if (key == "edge") {
    if (ScanFloat(value, f))
      property.edgeWidth = f;
  } else if (key == "leading") {
    if (ScanInt(value, i))
      decoration.lineSpacing = i;
  } else if (key == "tracking") {
    if (ScanInt(value, i))
      decoration.charSpacing = i;
  }
}

}  // namespace

// ===========================================================================
// Tokens
// ===========================================================================

CTextTokenizer::CTextTokenizer(const std::string& text, bool tagProcessing)
    : m_text(text), m_tagProcessing(tagProcessing) {}

size_t CTextTokenizer::FindClosingBrace(size_t from) {
  // A brace outside quotes from `from` is one whose quote parity (counted
  // from the text's start) equals the parity at `from`.  Searches come in
  // rising order, so the last answer for a parity holds until passed.
  SSearch& last = m_searches[m_quoteParity];
  if (last.made && last.from <= from && (last.found == std::string::npos || last.found >= from))
    return last.found;
  bool inside = false;
  size_t found = std::string::npos;
  for (size_t p = from; p < m_text.size();) {
    const char c = m_text[p];
    if (IsLeadByte(c)) {
      p += 2;
      continue;
    }
    if (c == '"') {
      inside = !inside;
    } else if (c == '}' && !inside) {
      found = p;
      break;
    }
    ++p;
  }
  last.made = true;
  last.from = from;
  last.found = found;
  return found;
}

std::string_view CTextTokenizer::NextTokenView() {
  const std::string_view text = m_text;
  const size_t start = m_position;
  const size_t size = text.size();
  size_t p = start;
  while (p < size) {
    const char c = text[p];
    if (IsLeadByte(c)) {
      if (p + 2 > size)
        break;
      p += 2;
      continue;
    }
    if (c == '\n') {
      if (p == start) {
        m_position = p + 1;
        return text.substr(p, 1);
      }
      m_position = p;
      return text.substr(start, p - start);
    }
    if (c == '$' && m_tagProcessing && p + 1 < size && text[p + 1] == '{') {
      if (p != start) {
        m_position = p;
        return text.substr(start, p - start);
      }
      const size_t close = FindClosingBrace(p + 2);
      if (close != std::string::npos) {
        // An even number of quotes lies inside the tag: the parity stays.
        m_position = close + 1;
        return text.substr(start, close + 1 - start);
      }
      if (m_messages < kMaxMarkupMessages) {
        ++m_messages;
        DebugPrint(SJIS("${ に対応する } がありません\n"));
      }
      ++p;
      continue;
    }
    if (c == '"')
      m_quoteParity ^= 1;
    ++p;
  }
  m_position = size;
  return text.substr(start);
}

std::vector<std::string> TokenizeText(const std::string& text, bool tagProcessing, bool showNewline) {
  std::vector<std::string> tokens;
  CTextTokenizer tokenizer(text, tagProcessing);
  while (!tokenizer.AtEnd()) {
    const std::string_view token = tokenizer.NextTokenView();
    if (showNewline && token == "\n")
      tokens.emplace_back(" ");
    tokens.emplace_back(token);
  }
  return tokens;
}

// ===========================================================================
// Tags
// ===========================================================================

std::string GetTagName(const std::string& token) { return std::string(TagName(token)); }

std::vector<std::string> SplitTagText(const std::string& text, const std::string& separators) {
  std::vector<std::string> words;
  CTagWords split(text, separators);
  std::string_view word;
  while (split.Next(word))
    words.emplace_back(word);
  return words;
}

int32_t ParsePosTag(std::string_view token) {
  static const char* const kNames[9] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (const char* name : kNames)
      made.push_back(common::SJISFromUTF8Literal(name));
    return made;
  }();
  // Exactly two words: the name and the place.
  CTagWords words(TagInside(token), " ");
  std::string_view word;
  std::string_view place;
  if (!words.Next(word) || !words.Next(place) || words.Next(word))
    return 7;
  for (size_t i = 0; i < names.size(); ++i)
    if (place == names[i])
      return static_cast<int32_t>(i) + 1;
  return 7;
}

int32_t ParseTimeTag(std::string_view token) {
  CTagWords words(token, " @");
  std::string_view word;
  std::string_view number;
  int32_t value = 0;
  if (!words.Next(word) || !words.Next(number) || words.Next(word) || !ScanInt(number, value))
    return 0;
  return value;
}

void ParseFontTag(std::string_view token, CTextDecoration& decoration) {
  ForEachTagKey(token, [&](std::string_view key, std::string_view value) { ApplyFontKey(key, value, decoration); });
}

void ParseRubyTag(std::string_view token, std::string& rubyText, CTextDecoration& rubyDecoration) {
  // "text" is no font key: one walk over the keys serves both.
  ForEachTagKey(token, [&](std::string_view key, std::string_view value) {
    if (key == "text")
      rubyText.assign(value);
    else
      ApplyFontKey(key, value, rubyDecoration);
  });
  if (!rubyText.empty() && rubyText.front() == '"')
    rubyText.erase(0, 1);
  if (!rubyText.empty() && rubyText.back() == '"')
    rubyText.pop_back();
}

bool ScanInt(std::string_view text, int32_t& value) {
  size_t p = 0;
  while (p < text.size() && IsScanSpace(text[p]))
    ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-'))
    negative = text[p++] == '-';
  const size_t digits = p;
  int64_t magnitude = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    magnitude = std::min<int64_t>(magnitude * 10 + (text[p] - '0'), int64_t{1} << 32);
  if (p == digits)
    return false;
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  return true;
}

bool ScanFloat(std::string_view text, float& value) {
  size_t p = 0;
  while (p < text.size() && IsScanSpace(text[p]))
    ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-'))
    negative = text[p++] == '-';
  const char* begin = text.data() + p;
  const char* end = text.data() + text.size();
  if (begin == end || *begin == '+' || *begin == '-')
    return false;
  double parsed = 0.0;
  const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond even a double: a negative exponent is 0, any other infinite.
    const char* exponent = std::find_if(begin, result.ptr, [](char c) { return c == 'e' || c == 'E'; });
    const bool tiny = exponent + 1 < result.ptr && exponent[1] == '-';
    parsed = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return false;
  }
  if (parsed > std::numeric_limits<float>::max())
    parsed = std::numeric_limits<double>::infinity();
  value = static_cast<float>(negative ? -parsed : parsed);
  return true;
}

// ===========================================================================
// Segments
// ===========================================================================

CTextSegmentBuilder::CTextSegmentBuilder(const STextMarkupSettings& settings, TextSegmentList& segments)
    : m_settings(settings),
      m_segments(segments),
      m_decoration(settings.decoration),
      m_rubyDecoration(settings.rubyDecoration),
      m_anchor(settings.anchor),
      m_charTime(settings.charTime) {}

CTextSegmentBuilder::~CTextSegmentBuilder() = default;

std::unique_ptr<CTextLineSprite> CTextSegmentBuilder::TakeRetired(const std::string& text, const std::string& ruby,
                                                                   bool withRuby) {
  TextSegmentList* retired = m_settings.retired;
  CTextBuildContext* context = m_settings.context;
  // Line breaks and empty texts build nothing: nothing to save there.
  if (retired == nullptr || context == nullptr || m_retiredNext >= retired->size() || text.empty() ||
      (text.size() == 1 && text[0] == '\n'))
    return nullptr;
  static const CTextDecoration plainRuby;
  const CTextDecoration& rubyDecoration = withRuby ? m_rubyDecoration : plainRuby;
  // Segments come in text order: the search looks a few places past the
  // last one taken, so a text changed early on costs no quadratic search.
  const size_t end = std::min(retired->size(), m_retiredNext + kRetiredLookAhead);
  for (size_t i = m_retiredNext; i < end; ++i) {
    CTextLineSprite* r = (*retired)[i].get();
    if (r == nullptr || !r->IsBuildComplete() || r->GetBuildContext() != context || r->GetText() != text ||
        r->GetRuby() != ruby || r->GetStartTime() != m_cursor || r->GetCharTime() != m_charTime ||
        r->GetDashJoin() != m_settings.dashJoin || r->IsTextureSuspended() != m_settings.noTexture ||
        !(r->GetDecoration() == m_decoration) || !(r->GetRubyDecoration() == rubyDecoration))
      continue;
    if (!context->CanTake(r->GetBuiltCharacters(), r->GetBuiltPixels()))
      return nullptr;
    context->TakeCharacters(r->GetBuiltCharacters());
    context->TakePixels(r->GetBuiltPixels());
    std::unique_ptr<CTextLineSprite> segment = std::move((*retired)[i]);
    m_retiredNext = i + 1;
    segment->ResetForReuse();
    return segment;
  }
  return nullptr;
}

void CTextSegmentBuilder::MakeSegment(const std::string& text, const std::string& ruby, bool withRuby) {
  if (Full())
    return;
  if (std::unique_ptr<CTextLineSprite> kept = TakeRetired(text, ruby, withRuby)) {
    // Built alike: the cursor moves past it as a new build would move it.
    m_cursor = kept->GetEndTime();
    kept->SetAnchor(m_anchor);
    m_segments.push_back(std::move(kept));
    return;
  }
  auto segment = std::make_unique<CTextLineSprite>();
  segment->SetBuildContext(m_settings.context);
  if (m_settings.noTexture)
    segment->SuspendTextures();
  segment->SetDecoration(m_decoration);
  if (withRuby)
    segment->SetRubyDecoration(m_rubyDecoration);
  segment->SetText(text, ruby, m_settings.dashJoin, m_charTime, m_cursor);
  segment->SetAnchor(m_anchor);
  m_segments.push_back(std::move(segment));
}

void CTextSegmentBuilder::Add(std::string_view token) {
  // Names are looked up only where a token can be a tag: "${" ... "}".
  const std::string_view name = m_settings.tagProcessing ? TagName(token) : std::string_view();
  if (name.empty()) {
    AddText(token, false);
  } else if (name == "pos") {
    if (m_anchorStack.size() >= kMaxTagNesting) {
      ++m_anchorOverflow;
      return;
    }
    const int32_t anchor = ParsePosTag(token);
    m_anchorStack.push_back(m_anchor);
    m_alignChanged = Column(m_anchor) != Column(anchor);
    m_anchor = anchor;
  } else if (name == "/pos") {
    if (m_anchorOverflow > 0) {
      --m_anchorOverflow;
    } else if (!m_anchorStack.empty()) {
      const int32_t anchor = m_anchorStack.back();
      m_anchorStack.pop_back();
      m_alignChanged = Column(m_anchor) != Column(anchor);
      m_anchor = anchor;
    }
  } else if (name == "font") {
    if (m_decorationStack.size() >= kMaxTagNesting) {
      ++m_decorationOverflow;
      return;
    }
    m_decorationStack.push_back(m_decoration);
    ParseFontTag(token, m_decoration);
  } else if (name == "/font") {
    if (m_decorationOverflow > 0) {
      --m_decorationOverflow;
    } else if (!m_decorationStack.empty()) {
      m_decoration = m_decorationStack.back();
      m_decorationStack.pop_back();
    }
  } else if (name == "time") {
    if (m_charTimeStack.size() >= kMaxTagNesting) {
      ++m_charTimeOverflow;
      return;
    }
    m_charTimeStack.push_back(m_charTime);
    m_charTime = ParseTimeTag(token);
  } else if (name == "/time") {
    if (m_charTimeOverflow > 0) {
      --m_charTimeOverflow;
    } else if (!m_charTimeStack.empty()) {
      m_charTime = m_charTimeStack.back();
      m_charTimeStack.pop_back();
    }
  } else if (name == "ruby") {
    m_rubyBase.clear();
    m_inRuby = true;
    ParseRubyTag(token, m_rubyText, m_rubyDecoration);
  } else {
    AddText(token, name == "/ruby");
  }
}

void CTextSegmentBuilder::AddText(std::string_view token, bool closesRuby) {
  if (m_alignChanged) {
    if (!m_atLineStart && (token.empty() || token[0] != '\n')) {
      MakeSegment("\n", std::string(), false);
      m_atLineStart = true;
    }
    m_alignChanged = false;
  }
  if (closesRuby) {
    if (!m_rubyBase.empty())
      m_atLineStart = m_rubyBase.back() == '\n';
    MakeSegment(m_rubyBase, m_rubyText, true);
    m_rubyBase.clear();
    m_rubyText.clear();
    m_inRuby = false;
  } else if (m_inRuby) {
    m_rubyBase += token;
  } else {
    if (!token.empty())
      m_atLineStart = token.back() == '\n';
    // The segment copies its text: one buffer serves every token.
    m_tokenText.assign(token);
    MakeSegment(m_tokenText, std::string(), false);
  }
}

}  // namespace partsengine
