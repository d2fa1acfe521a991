// Text markup over glyph boxes: cutting tokens, reading each tag, and the
// segments a marked-up text becomes (anchors, decorations, times, ruby
// groups, inserted line breaks and dropped groups).
#include "parts/sprites/textmarkup.h"

#include <gtest/gtest.h>

#include "base/debugoutput.h"
#include "base/path.h"
#include "parts/sprites/textsprite.h"
#include "tests/parts/sprites/texttestsupport.h"

namespace texttest {
namespace {

using partsengine::CTextSprite;

struct CTextSpriteDeleter {
  void operator()(CTextSprite* sprite) const { sprite->Release(); }
};
using TextSpritePtr = std::unique_ptr<CTextSprite, CTextSpriteDeleter>;

TextSpritePtr TaggedSprite(bool tags = true) {
  TextSpritePtr sprite(new CTextSprite());
  sprite->SetTagProcessing(tags);
  return sprite;
}

// Each segment as "text" (line breaks as "/"), then "@anchor", " s<size>"
// when the size is not 16, " t<start>-<end>" when it takes time and "^ruby"
// when it has one.
std::string DescribeMarkupSegments(const CTextSprite& sprite) {
  std::string out;
  for (const auto& segment : sprite.GetSegments()) {
    if (!out.empty())
      out += " | ";
    if (segment->IsLineBreak()) {
      out += "/";
      continue;
    }
    out += "\"" + segment->GetText() + "\"@" + std::to_string(segment->GetAnchor());
    if (segment->GetDecoration().property.fontSize != 16)
      out += " s" + std::to_string(segment->GetDecoration().property.fontSize);
    if (segment->GetEndTime() != segment->GetStartTime())
      out += " t" + std::to_string(segment->GetStartTime()) + "-" + std::to_string(segment->GetEndTime());
    if (!segment->GetRuby().empty())
      out += " ^" + segment->GetRuby();
  }
  return out;
}

class TextMarkup : public TextTest {};

TEST_F(TextMarkup, TokensAreLineFeedsTagsAndRunsOfText) {
  const std::string ma = "\x83\x7D";  // マ: its trail byte is a closing brace
  struct SCase {
    const char* what;
    std::string text;
    bool tags, showNewline;
    std::vector<std::string> tokens;
  };
  const SCase cases[] = {
      {"tags off", "${font size=30}A", false, false, {"${font size=30}A"}},
      {"tags on", "${font size=30}A", true, false, {"${font size=30}", "A"}},
      {"line feeds", "a\n\nb\r\nc", true, false, {"a", "\n", "\n", "b\r", "\n", "c"}},
      {"show newline", "a\nb", true, true, {"a", " ", "\n", "b"}},
      {"a brace inside quotes", "${ruby text=\"}\"}x", true, false, {"${ruby text=\"}\"}", "x"}},
      {"a trail byte 0x7D in a tag", "${ruby text=" + ma + "}x", true, false, {"${ruby text=" + ma + "}", "x"}},
      {"a trail byte 0x7D before a tag", ma + "${b}", true, false, {ma, "${b}"}},
      {"a tag over a line feed", "${font\nsize=2}x", true, false, {"${font\nsize=2}", "x"}},
      {"a lone dollar", "a$b{c}", true, false, {"a$b{c}"}},
      {"a lead byte at the end", "a\x83", true, false, {"a\x83"}},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(partsengine::TokenizeText(c.text, c.tags, c.showNewline), c.tokens) << c.what;

  // An unclosed tag is text, with one message.
  CDebugOutputCapture capture;
  EXPECT_EQ(partsengine::TokenizeText("ab${font", true, false), (std::vector<std::string>{"ab", "${font"}));
  EXPECT_EQ(capture.Texts(), std::vector<std::string>{ToSJIS("${ に対応する } がありません\n")});
  // A closing brace that only a Japanese character's trail byte gives does
  // not close the tag either.
  capture.Clear();
  EXPECT_EQ(partsengine::TokenizeText("${ruby text=" + ma, true, false),
            std::vector<std::string>{"${ruby text=" + ma});
  EXPECT_EQ(capture.Texts().size(), 1u);

  // Exactly the Shift-JIS lead bytes take the next byte with them, in text
  // and in a tag's brace search alike.
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const bool lead = common::IsSJISLeadByte(static_cast<uint8_t>(b));
    EXPECT_EQ(partsengine::TokenizeText(byte + "\nx", true, false).size(), lead ? 1u : 3u) << b;
    if (b != '"')
      EXPECT_EQ(partsengine::TokenizeText("${" + byte + "}}", true, false).size(), lead ? 1u : 2u) << b;
  }
}

TEST(TextTags, EachTagReadsItsWords) {
  EXPECT_EQ(partsengine::GetTagName("${font size=2}"), "font");
  EXPECT_EQ(partsengine::GetTagName("${/ruby}"), "/ruby");
  EXPECT_EQ(partsengine::GetTagName("${}"), "");
  EXPECT_EQ(partsengine::GetTagName("font}"), "");

  const char* const names[] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(partsengine::ParsePosTag(ToSJIS(std::string("${pos ") + names[i] + "}")), i + 1) << names[i];
  for (const char* odd : {"${pos 5}", "${pos}", "${pos 中上 左上}", "${pos 上}"})
    EXPECT_EQ(partsengine::ParsePosTag(ToSJIS(odd)), 7) << odd;

  struct STime {
    const char* token;
    int32_t value;
  };
  const STime times[] = {{"${time 30}", 30}, {"${time@25}", 25}, {"${time -4}", -4},  {"${time}", 0},
                         {"${time x}", 0},   {"${time 1 2}", 0}, {"${time 99999999999}", 2147483647}};
  for (const STime& t : times)
    EXPECT_EQ(partsengine::ParseTimeTag(t.token), t.value) << t.token;

  partsengine::CTextDecoration decoration = Decoration(16);
  partsengine::ParseFontTag(
      "${font type=1 size=24 r=300 g=-5 b=7 bold=1.5 edge=2 er=1 eg=2 eb=3 leading=4 tracking=-2 x=9}", decoration);
  EXPECT_EQ(decoration.property.fontType, 1);
  EXPECT_EQ(decoration.property.fontSize, 24);
  EXPECT_EQ(decoration.property.color, (common::SColor{255, 0, 7, 255}));
  EXPECT_EQ(decoration.property.weight, 1.5f);
  EXPECT_EQ(decoration.property.edgeWidth, 2.0f);
  EXPECT_EQ(decoration.property.edgeColor, (common::SColor{1, 2, 3, 255}));
  EXPECT_EQ(decoration.lineSpacing, 4);
  EXPECT_EQ(decoration.charSpacing, -2);
  // Unreadable values are skipped; the last of a repeated key wins.
  partsengine::ParseFontTag("${font size=x bold=y size=20 size=22 r=1=2}", decoration);
  EXPECT_EQ(decoration.property.fontSize, 22);
  EXPECT_EQ(decoration.property.weight, 1.5f);
  EXPECT_EQ(decoration.property.color.r, 255);

  std::string ruby = "old";
  partsengine::CTextDecoration rubyDecoration = Decoration(10);
  partsengine::ParseRubyTag(ToSJIS("${ruby text=\"か な\" size=12}"), ruby, rubyDecoration);
  EXPECT_EQ(ruby, ToSJIS("か な")) << "the quotes go, the space stays";
  EXPECT_EQ(rubyDecoration.property.fontSize, 12);
  partsengine::ParseRubyTag("${ruby}", ruby, rubyDecoration);
  EXPECT_EQ(ruby, ToSJIS("か な")) << "without text= the ruby keeps its value";
}

// Tag words and key=value pairs are cut byte by byte: a quoted run never
// splits, a trail byte equal to a separator does, and a pair needs exactly
// two non-empty parts.
TEST(TextTags, WordsAndKeysOnTrickyInputs) {
  const std::string ma = "\x83\x7D";  // マ: its trail byte is a closing brace
  const std::string xa = "\x83\x40";  // ァ: its trail byte is "@"
  struct SSplit {
    std::string text, separators;
    std::vector<std::string> words;
  };
  const SSplit splits[] = {
      {"", " ", {}},
      {"   ", " ", {}},
      {" a  b ", " ", {"a", "b"}},
      {"a=\"b c\" d", " ", {"a=\"b c\"", "d"}},
      {"a\"b c", " ", {"a\"b c"}},
      {"\"\" x", " ", {"\"\"", "x"}},
      {"k=\"x=y\"", "=", {"k", "\"x=y\""}},
      {"==a==b=", "=", {"a", "b"}},
      {"a b@c", " @", {"a", "b", "c"}},
      {"t" + xa + "5", " @", {"t\x83", "5"}},
      {"t" + ma + "}", " ", {"t" + ma + "}"}},
  };
  for (const SSplit& c : splits)
    EXPECT_EQ(partsengine::SplitTagText(c.text, c.separators), c.words) << c.text << " / " << c.separators;

  struct SKeys {
    std::string token;
    std::string ruby;  // after the ruby tag, starting from "old"
    int32_t size;      // the ruby decoration's font size, starting from 10
    int32_t red;       // its colour's red, starting from 255
  };
  const SKeys keys[] = {
      {"${ruby text=a}", "a", 10, 255},
      {"${ruby text=\"a=b\"}", "a=b", 10, 255},
      {"${ruby text=\"a b\" size=12}", "a b", 12, 255},
      {"${ruby text=}", "old", 10, 255},
      {"${ruby =a size= r=}", "old", 10, 255},
      {"${ruby text==x}", "x", 10, 255},
      {"${ruby text=x=y size=1=2}", "old", 10, 255},
      {"${ruby text=a text=b}", "b", 10, 255},
      {"${ruby text=\"a}", "a", 10, 255},
      {"${ruby text=" + ma + " r=4}", ma, 10, 4},
      {"${ruby text=" + xa + " size=" + xa + "}", xa, 10, 255},
      {"${ruby rr=1 e=2 er=3 text=q}", "q", 10, 255},
      {"${ruby size=+7 r=-1}", "old", 7, 0},
      {"${ruby size= 7}", "old", 10, 255},
  };
  for (const SKeys& c : keys) {
    std::string ruby = "old";
    partsengine::CTextDecoration decoration = Decoration(10);
    partsengine::ParseRubyTag(c.token, ruby, decoration);
    EXPECT_EQ(ruby, c.ruby) << c.token;
    EXPECT_EQ(decoration.property.fontSize, c.size) << c.token;
    EXPECT_EQ(decoration.property.color.r, c.red) << c.token;
  }
  // Edge colour keys, and a key that only starts like one.
  partsengine::CTextDecoration decoration = Decoration(16);
  partsengine::ParseFontTag("${font er=1 eg=2 eb=3 ebb=9 e=9 b=7 bb=9 edge=0.5 edged=9}", decoration);
  EXPECT_EQ(decoration.property.edgeColor, (common::SColor{1, 2, 3, 255}));
  EXPECT_EQ(decoration.property.color.b, 7);
  EXPECT_EQ(decoration.property.edgeWidth, 0.5f);
}

TEST_F(TextMarkup, TagsShapeTheSegments) {
  struct SCase {
    const char* what;
    std::string text;
    std::string segments;
  };
  const SCase cases[] = {
      {"a centred pos mid-line breaks it", "ab${pos 中上}cd${/pos}ef", R"("ab"@7 t0-200 | / | "cd"@2 t200-400 | / | "ef"@7 t400-600)"},
      {"the same column does not", "ab${pos 左中}cd", R"("ab"@7 t0-200 | "cd"@4 t200-400)"},
      {"nor at a line start", "ab\n${pos 右下}cd", R"("ab"@7 t0-200 | / | "cd"@9 t200-400)"},
      {"pos by number is 7", "${pos 5}x", R"("x"@7 t0-100)"},
      {"time tags stack", "${time 30}abc${/time}def", R"("abc"@7 t0-90 | "def"@7 t90-390)"},
      {"time 0 shows at once", "${time}ab${time 0}cd", R"("ab"@7 | "cd"@7)"},
      {"font tags stack", "${font size=20}${font size=24}x${/font}y${/font}z",
       R"("x"@7 s24 t0-100 | "y"@7 s20 t100-200 | "z"@7 t200-300)"},
      {"closings without openings", "${/font}${/pos}${/time}a", R"("a"@7 t0-100)"},
      {"an unknown tag is shown", "${foo}x", R"("${foo}"@7 t0-600 | "x"@7 t600-700)"},
      {"a ruby group", "a${ruby text=r}bc${/ruby}d", R"("a"@7 t0-100 | "bc"@7 t100-300 ^r | "d"@7 t300-400)"},
      {"a line feed inside ruby", "${ruby text=r}a\nb${/ruby}", R"("a
b"@7 t0-200 ^r)"},
      {"a closing outside a group", "${/ruby}", R"(""@7)"},
      {"a second ruby drops the first base", "${ruby text=x}ab${ruby text=y}cd${/ruby}", R"("cd"@7 t0-200 ^y)"},
      {"tags inside ruby act at once", "${ruby text=r}a${font size=20}b${/ruby}", R"("ab"@7 s20 t0-200 ^r)"},
      {"an unclosed group is dropped", "a${ruby text=r}bc", R"("a"@7 t0-100)"},
  };
  for (const SCase& c : cases) {
    TextSpritePtr sprite = TaggedSprite();
    sprite->SetCharTime(100);
    sprite->SetText(ToSJIS(c.text));
    EXPECT_EQ(DescribeMarkupSegments(*sprite), ToSJIS(c.segments)) << c.what;
  }
  // The line feed inside a ruby group is no character.
  TextSpritePtr ruby = TaggedSprite();
  ruby->SetText("${ruby text=r}a\nb${/ruby}");
  EXPECT_EQ(ruby->GetSegments()[0]->GetGlyphs().size(), 2u);
}

TEST_F(TextMarkup, FontColoursAndRubyLooksFollowTheTags) {
  TextSpritePtr sprite = TaggedSprite();
  sprite->SetTextColor(0, 0, 0);
  sprite->SetText("${font size=20}${font r=255}x${/font}y${/font}z");
  const auto& segments = sprite->GetSegments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0]->GetDecoration().property.color.r, 255);
  EXPECT_EQ(segments[0]->GetDecoration().property.fontSize, 20);
  EXPECT_EQ(segments[1]->GetDecoration().property.color.r, 0);
  EXPECT_EQ(segments[1]->GetDecoration().property.fontSize, 20);
  EXPECT_EQ(segments[2]->GetDecoration(), sprite->GetTextDecoration());

  // A ruby tag's font keys hold for the rest of the text.
  sprite->SetText("${ruby text=r size=12}a${/ruby}${ruby text=s}b${/ruby}");
  ASSERT_EQ(sprite->GetSegments().size(), 2u);
  EXPECT_EQ(sprite->GetSegments()[1]->GetRubyDecoration().property.fontSize, 12);
  EXPECT_EQ(sprite->GetSegments()[1]->GetRubyGlyphs()[0]->GetWidth(), 6);
  EXPECT_EQ(sprite->GetRubyDecoration().property.fontSize, 10) << "the sprite's own stays";

  // Show-newline puts a one-space segment before each line feed.
  TextSpritePtr shown = TaggedSprite(false);
  shown->SetShowNewline(true);
  shown->SetText("a\nb");
  EXPECT_EQ(DescribeMarkupSegments(*shown), R"("a"@7 | " "@7 | / | "b"@7)");
}

}  // namespace
}  // namespace texttest
