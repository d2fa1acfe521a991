#include "parts/sprites/textmarkup.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/debugoutput.h"
#include "base/path.h"
#include "base/sjis.h"
#include "parts/sprites/textline.h"

namespace partsengine {

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The inside of a tag: without "${" and the closing brace.
std::string TagInside(const std::string& token) {
  if (token.size() < 3)
    return std::string();
  return token.substr(2, token.size() - 3);
}

// The words of the tag's inside split at spaces, each split at "=": the
// (key, value) pairs of the words that give exactly two parts.
std::vector<std::pair<std::string, std::string>> TagKeys(const std::string& token) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& word : SplitTagText(TagInside(token), " ")) {
    std::vector<std::string> parts = SplitTagText(word, "=");
    if (parts.size() == 2)
      keys.emplace_back(std::move(parts[0]), std::move(parts[1]));
  }
  return keys;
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
    if (common::IsSJISLeadByte(c)) {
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

std::string CTextTokenizer::NextToken() {
  const size_t start = m_position;
  const size_t size = m_text.size();
  size_t p = start;
  while (p < size) {
    const char c = m_text[p];
    if (common::IsSJISLeadByte(c)) {
      if (p + 2 > size)
        break;
      p += 2;
      continue;
    }
    if (c == '\n') {
      if (p == start) {
        m_position = p + 1;
        return "\n";
      }
      m_position = p;
      return m_text.substr(start, p - start);
    }
    if (c == '$' && m_tagProcessing && p + 1 < size && m_text[p + 1] == '{') {
      if (p != start) {
        m_position = p;
        return m_text.substr(start, p - start);
      }
      const size_t close = FindClosingBrace(p + 2);
      if (close != std::string::npos) {
        // An even number of quotes lies inside the tag: the parity stays.
        m_position = close + 1;
        return m_text.substr(start, close + 1 - start);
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
  return m_text.substr(start);
}

std::vector<std::string> TokenizeText(const std::string& text, bool tagProcessing, bool showNewline) {
  std::vector<std::string> tokens;
  CTextTokenizer tokenizer(text, tagProcessing);
  while (!tokenizer.AtEnd()) {
    std::string token = tokenizer.NextToken();
    if (showNewline && token == "\n")
      tokens.emplace_back(" ");
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// ===========================================================================
// Tags
// ===========================================================================

std::string GetTagName(const std::string& token) {
  if (token.size() < 3 || token[0] != '$' || token[1] != '{' || token.back() != '}')
    return std::string();
  size_t p = 2;
  while (p < token.size() && token[p] != ' ' && token[p] != '}')
    p += common::IsSJISLeadByte(token[p]) ? 2 : 1;
  return token.substr(2, std::min(p, token.size()) - 2);
}

std::vector<std::string> SplitTagText(const std::string& text, const std::string& separators) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      const size_t close = text.find('"', i + 1);
      const size_t end = close == std::string::npos ? text.size() : close + 1;
      word.append(text, i, end - i);
      i = end;
    } else if (separators.find(c) != std::string::npos) {
      if (!word.empty())
        words.push_back(std::move(word));
      word.clear();
      ++i;
    } else {
      word.push_back(c);
      ++i;
    }
  }
  if (!word.empty())
    words.push_back(std::move(word));
  return words;
}

int32_t ParsePosTag(const std::string& token) {
  static const char* const kNames[9] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (const char* name : kNames)
      made.push_back(common::SJISFromUTF8Literal(name));
    return made;
  }();
  const std::vector<std::string> words = SplitTagText(TagInside(token), " ");
  if (words.size() != 2)
    return 7;
  for (size_t i = 0; i < names.size(); ++i)
    if (words[1] == names[i])
      return static_cast<int32_t>(i) + 1;
  return 7;
}

int32_t ParseTimeTag(const std::string& token) {
  const std::vector<std::string> words = SplitTagText(token, " @");
  int32_t value = 0;
  if (words.size() != 2 || !ScanInt(words[1], value))
    return 0;
  return value;
}

void ParseFontTag(const std::string& token, CTextDecoration& decoration) {
  textsurface::CTextSurfaceProperty& property = decoration.property;
  for (const auto& [key, value] : TagKeys(token)) {
    int32_t i = 0;
    float f = 0.0f;
    const bool isInt = ScanInt(value, i);
    const bool isFloat = ScanFloat(value, f);
    if (key == "type") {
      if (isInt)
        property.fontType = i;
    } else if (key == "size") {
      if (isInt)
        property.fontSize = i;
    } else if (key == "r" || key == "g" || key == "b") {
      if (isInt)
        SetChannel(property.color, key == "r" ? 0 : (key == "g" ? 1 : 2), i);
    } else if (key == "bold") {
      if (isFloat)
        property.weight = f;
    } else if (key == "edge") {
      if (isFloat)
        property.edgeWidth = f;
    } else if (key == "er" || key == "eg" || key == "eb") {
      if (isInt)
        SetChannel(property.edgeColor, key == "er" ? 0 : (key == "eg" ? 1 : 2), i);
    } else if (key == "leading") {
      if (isInt)
        decoration.lineSpacing = i;
    } else if (key == "tracking") {
      if (isInt)
        decoration.charSpacing = i;
    }
  }
}

void ParseRubyTag(const std::string& token, std::string& rubyText, CTextDecoration& rubyDecoration) {
  for (const auto& [key, value] : TagKeys(token))
    if (key == "text")
      rubyText = value;
  if (!rubyText.empty() && rubyText.front() == '"')
    rubyText.erase(0, 1);
  if (!rubyText.empty() && rubyText.back() == '"')
    rubyText.pop_back();
  ParseFontTag(token, rubyDecoration);
}

bool ScanInt(const std::string& text, int32_t& value) {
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

bool ScanFloat(const std::string& text, float& value) {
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
  if (retired == nullptr || context == nullptr || text.empty() || (text.size() == 1 && text[0] == '\n'))
    return nullptr;
  const CTextDecoration plainRuby;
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

void CTextSegmentBuilder::Add(const std::string& token) {
  const std::string name = m_settings.tagProcessing ? GetTagName(token) : std::string();
  if (name == "pos") {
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
    if (m_alignChanged) {
      if (!m_atLineStart && (token.empty() || token[0] != '\n')) {
        MakeSegment("\n", std::string(), false);
        m_atLineStart = true;
      }
      m_alignChanged = false;
    }
    if (!m_inRuby || name == "/ruby") {
      if (name == "/ruby") {
        if (!m_rubyBase.empty())
          m_atLineStart = m_rubyBase.back() == '\n';
        MakeSegment(m_rubyBase, m_rubyText, true);
        m_rubyBase.clear();
        m_rubyText.clear();
        m_inRuby = false;
      } else {
        if (!token.empty())
          m_atLineStart = token.back() == '\n';
        MakeSegment(token, std::string(), false);
      }
    } else {
      m_rubyBase += token;
    }
  }
}

}  // namespace partsengine
