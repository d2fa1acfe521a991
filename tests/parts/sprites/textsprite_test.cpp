// The text sprite over glyph boxes: when it lays its text out again, its
// size and surface area, the block layout (line heights, anchors,
// alignment, highlights, the clip window), the reveal of appended text, the
// save block of both versions, the dump and the EX form.
#include "parts/sprites/textsprite.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <set>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/sprites/spritekinds.h"
#include "tests/parts/sprites/texttestsupport.h"
#include "tests/support/spriteblockwriter.h"

namespace texttest {
namespace {

using partsengine::CTextSprite;

// Lets a std::unique_ptr end a sprite's life through Release, so every sprite a test makes is
// given back when its pointer leaves scope or is reset, including when an ASSERT returns early.
struct CTextSpriteTestDeleter {
  void operator()(CTextSprite* sprite) const { sprite->Release(); }
};
using TextSpriteTestPtr = std::unique_ptr<CTextSprite, CTextSpriteTestDeleter>;

// Tag processing is off on a new sprite, so a "${...}" given here is laid out as plain characters;
// tests that need tags make the sprite empty, turn tags on and only then set the text.
TextSpriteTestPtr NewText(const std::string& text = "") {
  TextSpriteTestPtr sprite(new CTextSprite());
  sprite->SetText(text);
  return sprite;
}

// The tests read the fixture's boxes: widths and heights set per character, textCalls as the count
// of glyph fetches and dashCalls as the count of dash bars drawn. With nothing set, the numbers
// below show a 16-high text's characters as 8 by 16 boxes.
class TextSprite : public TextTest {
protected:
  // Runs the layout pass at (x, y) with an origin mode.
  static void Place(CTextSprite& sprite, float x = 0, float y = 0, int32_t originMode = 1) {
    // ApplyDrawState takes the state by non-const reference, so a local copy is passed. Origin
    // mode 1 places the block's top left corner at (x, y).
    partsengine::SPartsDrawState state = StateAt(x, y, originMode);
    sprite.ApplyDrawState(state);
  }
  // at() throws on a segment or glyph index past the end, so a layout with fewer segments than a
  // test expects fails as an error instead of reading stray memory.
  static const partsengine::CSpriteSurface& Glyph(const CTextSprite& sprite, size_t segment, size_t glyph) {
    return *sprite.GetSegments().at(segment)->GetGlyphs().at(glyph);
  }
};

// Checks a new sprite's defaults, then which setters lay the text out again and which only mark
// the sprite dirty.
TEST_F(TextSprite, DefaultsAndWhatLaysTheTextOutAgain) {
  TextSpriteTestPtr sprite = NewText();
  EXPECT_EQ(sprite->GetType(), 19);
  EXPECT_EQ(sprite->GetRubyDecoration().property.fontSize, 10);
  EXPECT_EQ(sprite->GetTextDecoration().property.fontSize, 16);
  EXPECT_EQ(sprite->GetTextPosition(), 7);
  EXPECT_TRUE(sprite->GetDashJoin());
  EXPECT_FALSE(sprite->GetTagProcessing());
  EXPECT_FALSE(sprite->HasSprite());
  // The factory's way in.
  partsengine::CSprite* made = partsengine::NewSpriteKind(19);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), 19);
  made->Release();
  EXPECT_EQ(partsengine::NewSpriteKind(17), nullptr);

  // The table needs a laid-out sprite to compare against, so "ab" is set first.
  sprite->SetText("ab");
  ASSERT_TRUE(sprite->HasSprite());
  struct SCase {
    const char* what;
    std::function<void(CTextSprite&)> change;
    bool laidOut;
    bool dirty;
  };
  // The cases run in order on one sprite, each on what the cases before it left. "the same colour"
  // passes 300 for green and still counts as no change, so an over-range channel is taken as 255,
  // the value already set. "a colour" and "the text position" leave state that the checks after
  // the loop read back.
  const SCase cases[] = {
      {"the same text", [](CTextSprite& s) { s.SetText("ab"); }, false, false},
      {"the same property", [](CTextSprite& s) { s.SetTextProperty(s.GetTextDecoration().property); }, false, false},
      {"the same colour", [](CTextSprite& s) { s.SetTextColor(255, 300, 255); }, false, false},
      {"the same flags", [](CTextSprite& s) { s.SetShowNewline(false), s.SetTextPosition(7), s.SetDashJoin(true); },
       false, false},
      {"the same rectangle", [](CTextSprite& s) { EXPECT_TRUE(s.SetTextRect(0, 0, 0, 0)); }, false, false},
      {"a negative rectangle", [](CTextSprite& s) { EXPECT_FALSE(s.SetTextRect(0, 0, -1, 10)); }, false, false},
      {"a new rectangle", [](CTextSprite& s) { EXPECT_TRUE(s.SetTextRect(0, 0, 4, 10)); }, false, true},
      {"the character time", [](CTextSprite& s) { s.SetCharTime(40); }, false, true},
      {"a highlight", [](CTextSprite& s) { s.AddHighlight(0, 1, 1, 2, 3); }, false, true},
      {"a colour", [](CTextSprite& s) { s.SetTextColor(1, 2, 3); }, true, true},
      {"an edge colour", [](CTextSprite& s) { s.SetTextEdgeColor(1, 2, 3); }, true, true},
      // Laid out again, but every segment comes out as before: the old ones
      // are taken over and nothing is fetched.
      {"the ruby look (no ruby here)", [](CTextSprite& s) { s.SetRubyProperty(Look(12)); }, false, true},
      {"the text position", [](CTextSprite& s) { s.SetTextPosition(1); }, false, true},
      {"tags", [](CTextSprite& s) { s.SetTagProcessing(true); }, false, true},
      {"spacing", [](CTextSprite& s) { s.SetCharSpacing(2); }, true, true},
      {"another text", [](CTextSprite& s) { s.SetText("abc"); }, true, true},
  };
  // ClearDirty and the fetch count are taken before each change, so IsDirty and laidOut reflect
  // that change alone. laidOut means glyphs were fetched again; a case can be dirty without it,
  // where the new layout took over every old segment.
  for (const SCase& c : cases) {
    sprite->ClearDirty();
    const int64_t fetched = boxes.textCalls;
    c.change(*sprite);
    EXPECT_EQ(boxes.textCalls != fetched, c.laidOut) << c.what;
    EXPECT_EQ(sprite->IsDirty(), c.dirty) << c.what;
  }
  EXPECT_EQ(sprite->GetTextDecoration().property.color, (common::SColor{1, 2, 3, 255}));
  EXPECT_EQ(sprite->GetSegments()[0]->GetAnchor(), 1) << "the layout keeps the new text position";

  // A character time acts from the next layout on.
  sprite->SetCharTime(25);
  // Segment 0 still carries 40, the time set by "the character time" case, because SetCharTime
  // alone lays nothing out.
  EXPECT_EQ(sprite->GetSegments()[0]->GetCharTime(), 40);
  sprite->SetText("xy");
  EXPECT_EQ(sprite->GetSegments()[0]->GetCharTime(), 25);
  // Nothing has advanced the clock yet, so the new text is still revealing; EndReveal marks the
  // reveal finished at once.
  EXPECT_FALSE(sprite->IsRevealFinished());
  sprite->EndReveal();
  EXPECT_TRUE(sprite->IsRevealFinished());
}

// RemoveFirstLine on a text with no line feed leaves the text and the dirty flag alone. On
// "a\nb\nc" it keeps "b\nc", which lays out as "b", a line break segment and "c".
TEST_F(TextSprite, RemoveFirstLineKeepsWhatFollowsTheFirstLineFeed) {
  TextSpriteTestPtr sprite = NewText("ab");
  sprite->ClearDirty();
  sprite->RemoveFirstLine();
  EXPECT_EQ(sprite->GetText(), "ab");
  EXPECT_FALSE(sprite->IsDirty());
  sprite->SetText("a\nb\nc");
  sprite->RemoveFirstLine();
  EXPECT_EQ(sprite->GetText(), "b\nc");
  ASSERT_EQ(sprite->GetSegments().size(), 3u);
  EXPECT_EQ(sprite->GetSegments()[0]->GetText(), "b");
}

// Worked sizes with 8 by 16 characters: "abc\nd" is as wide as its widest line, 3 x 8 = 24, and
// two lines, 32, high. A trailing line feed adds a line, so "ab\n" is 32 high, a lone "\n" is 0
// wide and 32 high, and the empty text is 0 by 0.
TEST_F(TextSprite, TextSizeCountsLinesAndTheirBreaks) {
  struct SCase {
    std::string text;
    int32_t width, height;
  };
  const SCase cases[] = {
      {"ab\n\nab", 16, 48}, {"ab\n", 16, 32}, {"", 0, 0}, {"\n", 0, 32}, {"abc\nd", 24, 32},
  };
  for (const SCase& c : cases) {
    TextSpriteTestPtr sprite = NewText(c.text);
    int32_t w = -1, h = -1;
    sprite->GetTextSize(w, h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
  // The line break's own spacing goes below its line.
  TextSpriteTestPtr spaced = NewText("a\nb");
  // With line spacing 5, "b" in segment 2 starts at 16 + 5 = 21, and the whole text is 16 + 5 + 16
  // = 37 high.
  spaced->SetLineSpacing(5);
  Place(*spaced);
  EXPECT_EQ(ScreenBox(Glyph(*spaced, 2, 0)).top, 21);
  EXPECT_EQ(spaced->GetHeight(), 37);
}

// The surface area acts only when both its width and height are non-zero: a zero in either leaves
// the whole 300 by 200 text. An area 500 wide still shows only the 300 the text has.
TEST_F(TextSprite, TheSurfaceAreaIsAWindowIntoTheText) {
  // A text 300 wide and 200 high: two lines of one 300 x 100 glyph.
  boxes.widths["W"] = 300;
  boxes.heights["W"] = 100;
  TextSpriteTestPtr sprite = NewText("W\nW");
  struct SCase {
    common::CRect area;
    int32_t width, height;
  };
  const SCase cases[] = {
      {{0, 100, 500, 100}, 300, 100}, {{0, 0, 0, 50}, 300, 200}, {{0, 0, 100, 0}, 300, 200},
      {{0, 0, 0, 0}, 300, 200},       {{20, 30, 50, 60}, 50, 60},
  };
  for (const SCase& c : cases) {
    ASSERT_TRUE(sprite->SetTextRect(c.area.position.x, c.area.position.y, c.area.size.width, c.area.size.height));
    EXPECT_EQ(sprite->GetWidth(), c.width) << c.area.position.y << " " << c.area.size.width;
    EXPECT_EQ(sprite->GetHeight(), c.height) << c.area.position.y << " " << c.area.size.width;
  }

  // Area (0, 100, 500, 100), anchored at the top left: the block is 300 by
  // 100 and shows text rows 100 to 199 at block rows 0 to 99.
  sprite->SetTextRect(0, 100, 500, 100);
  // The first W lies on text rows 0 to 99, above the window, so its record is not visible. The
  // second W, at text row 100, lands at block row 0, on the placed point.
  Place(*sprite, 50, 60);
  EXPECT_EQ(sprite->GetDrawnWidth(), 300);
  EXPECT_EQ(sprite->GetDrawnHeight(), 100);
  EXPECT_FALSE(Glyph(*sprite, 0, 0).GetSprite()->visible);
  EXPECT_EQ(BoxText(ScreenBox(Glyph(*sprite, 2, 0))), "(50, 60)-(350, 160)");
  // The block covers screen rows 60 to 159, so (60, 70) hits and (60, 170) misses with the last
  // argument false; with it true, (60, 70) hits and (60, 50), above the block, misses.
  EXPECT_TRUE(sprite->HitTest(60, 70, StateAt(50, 60), false));
  EXPECT_FALSE(sprite->HitTest(60, 170, StateAt(50, 60), false));
  EXPECT_TRUE(sprite->HitTest(60, 70, StateAt(50, 60), true));
  EXPECT_FALSE(sprite->HitTest(60, 50, StateAt(50, 60), true));

  // Centred on the origin, the window's block moves by half of it.
  Place(*sprite, 200, 200, 5);
  // Worked: mode 5 at (200, 200) moves the 300 by 100 block back by 150 and 50, to (50, 150).
  EXPECT_EQ(BoxText(ScreenBox(Glyph(*sprite, 2, 0))), "(50, 150)-(350, 250)");

  // No area: glyphs keep their text positions.
  sprite->SetTextRect(0, 0, 0, 0);
  // A zero area turns the window off, so both lines show and the drawn height is the text's full
  // 200.
  Place(*sprite, 50, 60);
  EXPECT_EQ(BoxText(ScreenBox(Glyph(*sprite, 0, 0))), "(50, 60)-(350, 160)");
  EXPECT_EQ(BoxText(ScreenBox(Glyph(*sprite, 2, 0))), "(50, 160)-(350, 260)");
  EXPECT_EQ(sprite->GetDrawnHeight(), 200);
}

// Origin modes count like a keypad from the top left, 1 to 9, on the 5 by 16 shown size. Mode 9
// moves the block back by the whole 5 and 16 (95, 84), mode 8 by half the width and the whole
// height, and mode 5 by half of each (92 from 100 - 8). Half of 5 comes out as 2 pixels, giving
// 98. Modes 0 and 10 place it as mode 1 does.
TEST_F(TextSprite, BlockOffsetsComeFromTheOriginModeOnTheShownSize) {
  boxes.widths["x"] = 5;
  TextSpriteTestPtr sprite = NewText("x");
  struct SCase {
    int32_t originMode;
    float left, top;
  };
  // Rw = 5, Rh = 16.
  const SCase cases[] = {{8, 98, 84}, {9, 95, 84}, {0, 100, 100}, {5, 98, 92}, {1, 100, 100}, {10, 100, 100}};
  for (const SCase& c : cases) {
    Place(*sprite, 100, 100, c.originMode);
    const SBox box = ScreenBox(Glyph(*sprite, 0, 0));
    EXPECT_EQ(box.left, c.left) << c.originMode;
    EXPECT_EQ(box.top, c.top) << c.originMode;
  }
}

// Text positions 1, 4 and 7 (and 9) align a short segment to the top, middle or bottom of its
// line. "a" is 16 high beside a 24-high "b", so it sits at 0, 4 or 8, while the tallest segment
// always sits at 0.
TEST_F(TextSprite, SegmentsAlignWithinTheirLineAndTheText) {
  // A 16-high segment and a 24-high one on one line.
  struct SRow {
    int32_t position;
    float firstTop, secondTop;
  };
  const SRow rows[] = {{7, 8, 0}, {1, 0, 0}, {4, 4, 0}, {9, 8, 0}};
  for (const SRow& r : rows) {
    TextSpriteTestPtr sprite = NewText();
    sprite->SetTagProcessing(true);
    sprite->SetTextPosition(static_cast<uint8_t>(r.position));
    sprite->SetText("a${font size=24}b");
    Place(*sprite);
    EXPECT_EQ(ScreenBox(Glyph(*sprite, 0, 0)).top, r.firstTop) << r.position;
    EXPECT_EQ(ScreenBox(Glyph(*sprite, 1, 0)).top, r.secondTop) << r.position;
  }

  // Lines 100 and 60 wide, all centred: the second starts 20 further right;
  // right-aligned, 40.
  boxes.widths["L"] = 100;
  // Worked shifts: the lines differ by 100 - 60 = 40, so centred (8) moves the second line by 20,
  // right-aligned (3) by 40, and left-aligned (7) not at all. The wider first line always starts
  // at the placed x of 10.
  boxes.widths["S"] = 60;
  for (const auto& [position, shift] : {std::pair{8, 20.0f}, std::pair{3, 40.0f}, std::pair{7, 0.0f}}) {
    TextSpriteTestPtr sprite = NewText();
    sprite->SetTextPosition(static_cast<uint8_t>(position));
    sprite->SetText("L\nS");
    Place(*sprite, 10, 10);
    EXPECT_EQ(ScreenBox(Glyph(*sprite, 0, 0)).left, 10) << position;
    EXPECT_EQ(ScreenBox(Glyph(*sprite, 2, 0)).left, 10 + shift) << position;
  }
}

TEST_F(TextSprite, HighlightsAreCutIntoTheSegmentsCharacters) {
  // Start 3, count 4 over abc / defgh: the first segment gets an element of
  // count 0, the third one d to g.
  TextSpriteTestPtr sprite = NewText("abc\ndefgh");
  // Highlight indices count characters only, not the line feed: a, b and c are 0 to 2 and d is 3.
  // Segment 0 therefore gets an element at 3 with count 0, and segment 2 gets d to g as start 0,
  // count 4, end 0 + 4 - 1 = 3. A highlight starting at 100, past the text, adds no element to
  // either segment.
  sprite->AddHighlight(3, 4, 10, 20, 30);
  sprite->AddHighlight(100, 2, 1, 1, 1);
  Place(*sprite);
  const auto& segments = sprite->GetSegments();
  ASSERT_EQ(segments.size(), 3u);
  ASSERT_EQ(segments[0]->GetHighlights().size(), 1u);
  EXPECT_EQ(segments[0]->GetHighlights()[0].start, 3);
  EXPECT_EQ(segments[0]->GetHighlights()[0].count, 0);
  EXPECT_TRUE(segments[0]->GetHighlightRects().empty()) << "nothing drawn";
  ASSERT_EQ(segments[2]->GetHighlights().size(), 1u);
  const partsengine::CTextHighlightModel& h = segments[2]->GetHighlights()[0];
  EXPECT_EQ((std::vector<int32_t>{h.start, h.count, h.end, h.red, h.green, h.blue}),
            (std::vector<int32_t>{0, 4, 3, 10, 20, 30}));
  EXPECT_EQ(segments[2]->GetHighlightRects().size(), 4u);
  // The fourth rectangle covers g, the fourth 8-wide character of the second line: x 3 x 8 = 24,
  // top 16.
  EXPECT_EQ(BoxText(ScreenBox(*segments[2]->GetHighlightRects()[3])), "(24, 16)-(32, 32)");

  // Highlights change at the next pass.
  sprite->ClearHighlights();
  // ClearHighlights alone leaves the drawn rectangles; they go at the next pass. segments stays
  // valid because a placing pass makes no new layout.
  Place(*sprite);
  EXPECT_TRUE(segments[2]->GetHighlightRects().empty());
}

TEST_F(TextSprite, AppendedCharactersContinueTheReveal) {
  // 30 characters at 50 ms, fully shown; 10 more appended at 2000 ms
  // reveal at 1500 to 1950.
  TextSpriteTestPtr sprite = NewText();
  // Worked reveal: 30 characters at 50 ms start by 1450. The 10 appended ones start at 1500, 1550
  // and so on to 1950. Each alpha is 255 times its time since start over 200 ms, capped at 255 and
  // rounded down: the eighth starts at 1850, and 150 / 200 gives 191. The ninth and tenth give 127
  // and 63.
  sprite->SetCharTime(50);
  sprite->SetText(std::string(30, 'a'));
  sprite->AdvanceTime(2000);
  Place(*sprite);
  sprite->AppendText(std::string(10, 'b'));
  ASSERT_EQ(sprite->GetSegments().size(), 1u);
  Place(*sprite);
  const auto& glyphs = sprite->GetSegments()[0]->GetGlyphs();
  ASSERT_EQ(glyphs.size(), 40u);
  std::vector<int32_t> alphas;
  for (size_t i = 30; i < 40; ++i)
    alphas.push_back(AlphaOf(*glyphs[i]));
  EXPECT_EQ(alphas, (std::vector<int32_t>{255, 255, 255, 255, 255, 255, 255, 191, 127, 63}));
  EXPECT_FALSE(sprite->IsRevealFinished());
  // At 2200 the last character, started at 1950, has had its 200 ms.
  sprite->AdvanceTime(200);
  Place(*sprite);
  EXPECT_TRUE(sprite->IsRevealFinished());

  // RestartTime reveals from the first character again at the next layout.
  sprite->RestartTime();
  // RestartTime sets the clock back to 0, and RefreshText makes the layout that puts it into the
  // glyphs, so the first glyph's alpha is 0.
  sprite->RefreshText();
  Place(*sprite);
  EXPECT_EQ(AlphaOf(*sprite->GetSegments()[0]->GetGlyphs()[0]), 0);
}

// What a laid-out and placed sprite shows: per segment its text, timing,
// anchor and size, then every glyph, ruby glyph and highlight rectangle with
// its screen box, alpha, visibility and a sum over the pixels it shows.
std::vector<std::string> Shows(const CTextSprite& sprite) {
  // The px value folds every RGBA byte of the shown area into a uint64, wrapping by unsigned
  // arithmetic, so two holders match only if they show the same pixels. Without an area the whole
  // holder is read.
  auto holderText = [](const partsengine::CSpriteSurface& h) {
    std::string text = BoxText(ScreenBox(h)) + " a" + std::to_string(AlphaOf(h)) + (h.IsVisible() ? "" : " hidden");
    common::CInterfacePtr<ISurface> surface = h.GetTexture();
    if (surface.IsNotNull()) {
      const common::CRect area = h.HasArea() ? h.GetArea() : common::CRect(0, 0, h.GetWidth(), h.GetHeight());
      uint64_t sum = 0;
      for (int32_t y = 0; y < area.size.height; ++y)
        for (int32_t x = 0; x < area.size.width; ++x)
          for (int k = 0; k < 4; ++k)
            sum = sum * 31 + surface->GetPixelAddress(area.position.x + x, area.position.y + y)[k];
      text += " px" + std::to_string(sum);
    }
    return text;
  };
  std::vector<std::string> lines;
  for (const auto& segment : sprite.GetSegments()) {
    lines.push_back(segment->GetText() + "|" + segment->GetRuby() + "|" + std::to_string(segment->GetStartTime()) +
                    "-" + std::to_string(segment->GetEndTime()) + " t" + std::to_string(segment->GetCharTime()) +
                    " @" + std::to_string(segment->GetAnchor()) + " " + std::to_string(segment->GetWidth()) + "x" +
                    std::to_string(segment->GetHeight()));
    // Glyphs, ruby glyphs and highlight rectangles are listed in that order, so a holder moved
    // between lists changes the result.
    for (const auto* list : {&segment->GetGlyphs(), &segment->GetRubyGlyphs(), &segment->GetHighlightRects()})
      for (const auto& holder : *list)
        lines.push_back("  " + holderText(*holder));
  }
  return lines;
}

// A new layout takes over the old segments that come out alike; whatever
// went before, the sprite must show what a new sprite given the same
// settings shows.
TEST_F(TextSprite, ALayoutAgainShowsWhatANewSpriteShows) {
  // A ruby group, a line feed, a run of three dash characters and a second line feed: one page
  // covers ruby, dash joining and several lines.
  const std::string page = "${ruby text=xy}ab${/ruby}c\n" + std::string("\x81\x5C\x81\x5C\x81\x5C") + "de\nfgh";
  auto tagged = [&](CTextSprite& s) {
    s.SetTagProcessing(true);
    s.SetCharTime(30);
  };
  // before runs only on the sprite laid out again. last runs on both sprites, so its layout is the
  // one compared.
  struct SCase {
    const char* what;
    std::function<void(CTextSprite&)> before;  // on the sprite laid out again only
    std::function<void(CTextSprite&)> last;    // on both
    bool fetchesNothing;  // the last layout takes every segment over
  };
  // fetchesNothing is set only where the last layout comes out exactly as an earlier one did, so
  // every old segment is taken over and no glyph is fetched.
  const SCase cases[] = {
      {"cleared, then the same page",
       [&](CTextSprite& s) { tagged(s), s.SetText(page), s.AdvanceTime(100), Place(s), s.SetText(""); },
       [&](CTextSprite& s) { tagged(s), s.SetText(page); }, true},
      {"a longer first line moves every start",
       [&](CTextSprite& s) { tagged(s), s.SetText("z" + page); },
       [&](CTextSprite& s) { tagged(s), s.SetText(page); }, false},
      {"a new character time",
       [&](CTextSprite& s) { tagged(s), s.SetText(page), s.SetCharTime(10), s.RefreshText(); },
       [&](CTextSprite& s) { s.SetTagProcessing(true), s.SetCharTime(10), s.SetText(page); }, false},
      {"a finished reveal, then laid out again",
       [&](CTextSprite& s) { tagged(s), s.SetText(page), s.AdvanceTime(5000), Place(s), s.RestartTime(), s.RefreshText(); },
       [&](CTextSprite& s) { tagged(s), s.SetText(page); }, false},
      {"appended text",
       [&](CTextSprite& s) { tagged(s), s.SetText(page), s.AppendText("ij\nk"); },
       [&](CTextSprite& s) { tagged(s), s.SetText(page + "ij\nk"); }, false},
      {"highlighted and clipped, cleared, the same page",
       [&](CTextSprite& s) {
         tagged(s), s.SetText(page), s.AddHighlight(1, 4, 9, 8, 7), s.SetTextRect(2, 0, 30, 40);
         s.AdvanceTime(90), Place(s), s.SetText("");
       },
       [&](CTextSprite& s) {
         // On the reused sprite the highlight from before is still there; clearing first keeps it
         // from being added twice, while on a new sprite the clear does nothing.
         tagged(s), s.SetText(page), s.ClearHighlights(), s.AddHighlight(1, 4, 9, 8, 7), s.SetTextRect(2, 0, 30, 40);
       },
       true},
  };
  for (const SCase& c : cases) {
    TextSpriteTestPtr again = NewText();
    c.before(*again);
    // The count is read after before, so only the last layout's fetches are checked.
    const int64_t fetched = boxes.textCalls;
    c.last(*again);
    if (c.fetchesNothing)
      EXPECT_EQ(boxes.textCalls, fetched) << c.what;
    TextSpriteTestPtr fresh = NewText();
    c.last(*fresh);
    for (CTextSprite* s : {again.get(), fresh.get()}) {
      // Both sprites restart and advance to 75 ms and are placed at (10, 20), so any clock left
      // over from before cannot differ between them.
      s->RestartTime();
      s->AdvanceTime(75);
      Place(*s, 10, 20);
    }
    EXPECT_EQ(Shows(*again), Shows(*fresh)) << c.what;
  }
}

// A layout packs the distinct glyphs of all its segments once, onto pages
// they share.  A glyph no page can take costs only its own list its
// holders: the layout's other glyphs go onto pages of their own segment.
TEST_F(TextSprite, ALayoutSharesItsPagesAndAGlyphNoPageTakesCostsOnlyItsList) {
  // pages and places are sets, so holders sharing a page or a spot in it count once, while holders
  // counts every one.
  struct SShown {
    std::set<ISurface*> pages;
    std::set<std::pair<int32_t, int32_t>> places;
    size_t holders = 0;
  };
  // Every holder shows its own character's box; what pages and places the
  // segments' holders use.
  auto look = [](const CTextSprite& sprite, size_t first, size_t last) {
    // Each holder's texel at (3, 2) of its area must read the last byte of its own character, then
    // 3, 2 and 255, so a holder pointing at the wrong glyph or the wrong spot fails.
    SShown shown;
    for (size_t i = first; i <= last; ++i) {
      const auto& segment = *sprite.GetSegments().at(i);
      for (const bool ruby : {false, true}) {
        const auto& holders = ruby ? segment.GetRubyGlyphs() : segment.GetGlyphs();
        const auto characters = partsengine::SplitTextCharacters(ruby ? segment.GetRuby() : segment.GetText());
        for (size_t k = 0; k < holders.size(); ++k) {
          ISurface* page = holders[k]->GetTexture().Get();
          // Holders without a texture or an area show no copied glyph and are left out of the
          // counts.
          if (page == nullptr || !holders[k]->HasArea())
            continue;
          const common::CRect& area = holders[k]->GetArea();
          const uint8_t* texel = page->GetPixelAddress(area.position.x + 3, area.position.y + 2);
          EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}),
                    (std::vector<int>{characters.at(k).back(), 3, 2, 255}))
              << segment.GetText() << " " << k;
          shown.pages.insert(page);
          shown.places.insert({area.position.x, area.position.y});
          ++shown.holders;
        }
      }
    }
    return shown;
  };

  TextSpriteTestPtr sprite(new CTextSprite());
  sprite->SetTagProcessing(true);
  // Five segments: "ab", "ba" with ruby "ba", "ab", the line break and "bab". They hold 2 + 2 + 2
  // ruby + 2 + 3 = 11 glyph holders.
  sprite->SetText("ab${ruby text=ba}ba${/ruby}ab\nbab");
  ASSERT_EQ(sprite->GetSegments().size(), 5u) << "with the line break";
  const SShown shared = look(*sprite, 0, 4);
  EXPECT_EQ(shared.holders, 11u);
  EXPECT_EQ(shared.pages.size(), 1u) << "one page for the whole layout";
  EXPECT_EQ(shared.places.size(), 4u) << "a and b, in the text's look and in the ruby's, each copied once";

  // A ruby glyph 3000 wide fits no page, so only the ruby list of its segment is left empty.
  boxes.widths["W"] = 3000;
  TextSpriteTestPtr wide(new CTextSprite());
  wide->SetTagProcessing(true);
  wide->SetText("ab${ruby text=W}ba${/ruby}ab");
  const auto& segments = wide->GetSegments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1]->GetRuby(), "W");
  EXPECT_TRUE(segments[1]->GetRubyGlyphs().empty()) << "no page takes the ruby's glyph";
  EXPECT_FALSE(segments[1]->IsBuildComplete());
  EXPECT_TRUE(segments[0]->IsBuildComplete());
  EXPECT_TRUE(segments[2]->IsBuildComplete());
  const SShown first = look(*wide, 0, 0);
  const SShown middle = look(*wide, 1, 1);
  const SShown last = look(*wide, 2, 2);
  EXPECT_EQ(first.holders + middle.holders + last.holders, 6u) << "every text glyph shown";
  EXPECT_EQ(first.pages.size() + middle.pages.size() + last.pages.size(), 3u) << "a page of each segment's own";
  // The ruby segment's width is its two 8-wide text glyphs; the W that was never placed adds
  // nothing.
  EXPECT_EQ(segments[1]->GetWidth(), 2 * 8) << "measured on the glyphs placed";
}

// The pages of a layout stay for the next few layouts of any text sprite:
// a text whose glyphs all lie on one of them shows that page instead of
// copying them again; any other makes its own.  Pages of a glyph source no
// longer in use are never shown again.
TEST_F(TextSprite, LayoutsShowTheKeptPagesThatHoldAllTheirGlyphs) {
  // Pages kept by earlier tests are let go first, so the counts start from nothing.
  partsengine::ReleaseKeptGlyphPages();
  // The texel's first byte at (1, 2) is the character the glyph box was drawn for.
  auto texel = [](const partsengine::CSpriteSurface& holder) {
    const common::CRect& area = holder.GetArea();
    return int{holder.GetTexture()->GetPixelAddress(area.position.x + 1, area.position.y + 2)[0]};
  };
  TextSpriteTestPtr first = NewText("abcab");
  ISurface* page = Glyph(*first, 0, 0).GetTexture().Get();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), 1u);
  // Glyph 1 of "abcab" is b; "cab" finds b at the same spot of the same page.
  const common::CRect bArea = Glyph(*first, 0, 1).GetArea();
  // The sprite is released here, yet its page stays kept for later layouts.
  first.reset();

  TextSpriteTestPtr subset = NewText("cab");
  EXPECT_EQ(Glyph(*subset, 0, 0).GetTexture().Get(), page) << "every glyph lies on the kept page";
  EXPECT_EQ(Glyph(*subset, 0, 2).GetArea(), bArea);
  EXPECT_EQ(texel(Glyph(*subset, 0, 0)), 'c');
  EXPECT_EQ(texel(Glyph(*subset, 0, 2)), 'b');
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), 1u) << "found, not kept twice";

  // d is on no kept page, so "abd" makes a second page.
  TextSpriteTestPtr other = NewText("abd");
  EXPECT_NE(Glyph(*other, 0, 0).GetTexture().Get(), page) << "d is not on it";
  EXPECT_EQ(texel(Glyph(*other, 0, 2)), 'd');
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), 2u);

  // The last few layouts only.
  std::vector<TextSpriteTestPtr> later;
  // Each of these one-letter layouts keeps its own page, and the count stays at kKeptGlyphLayouts,
  // so the oldest pages, those of "abcab" and "abd", are dropped.
  for (size_t i = 0; i < partsengine::kKeptGlyphLayouts; ++i)
    later.push_back(NewText(std::string(1, char('e' + i))));
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), partsengine::kKeptGlyphLayouts);
  TextSpriteTestPtr dropped = NewText("cab");
  EXPECT_NE(Glyph(*dropped, 0, 0).GetTexture().Get(), page) << "the first page is no longer kept";

  // Another glyph source: its boxes are other pictures.
  glyphboxes::CGlyphBoxes other2;
  // With other2 as the glyph source, "cab" gets a new page, and the kept count falls to that one
  // page.
  glyphboxes::CUseGlyphBoxes useOther(other2);
  ISurface* kept = Glyph(*dropped, 0, 0).GetTexture().Get();
  TextSpriteTestPtr elsewhere = NewText("cab");
  EXPECT_NE(Glyph(*elsewhere, 0, 0).GetTexture().Get(), kept);
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), 1u) << "pages of the source no longer in use are dropped";
  // Releasing the kept pages leaves none, so later tests start empty.
  partsengine::ReleaseKeptGlyphPages();
  EXPECT_EQ(partsengine::CountKeptGlyphPages(), 0u);
}

// Everything a layout pass writes into the holders' records, bit for bit,
// holder by holder.
std::vector<std::string> Records(const CTextSprite& sprite) {
  std::vector<std::string> lines;
  // Floats are written as their bits through std::bit_cast, so -0.0 and 0.0 differ and any change
  // in a corner or texel shows.
  auto bits = [](std::string& out, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
      out += " " + std::to_string(std::bit_cast<uint32_t>(values[i]));
  };
  for (const auto& segment : sprite.GetSegments()) {
    lines.push_back(segment->GetText());
    for (const auto* list : {&segment->GetGlyphs(), &segment->GetRubyGlyphs(), &segment->GetHighlightRects()})
      for (const auto& holder : *list) {
        // A holder with no record prints "none" and has no flags or corners to compare.
        const chipmunk::CSprite* r = holder->GetSprite().get();
        if (r == nullptr) {
          lines.push_back("  none");
          continue;
        }
        // Each holder's visibility is recorded twice, once from its record and once from
        // IsVisible.
        std::string line = "  a" + std::to_string(r->alpha) + (r->visible ? " v" : " h") +
                           (holder->IsVisible() ? "v" : "h") + " m" + std::to_string(r->drawMode) +
                           (r->linearFilter ? " l" : " n") + (r->repeat ? "r" : "") + (r->subtract ? " s" : "") +
                           (r->sourceRectOn ? " clip" : "") + " " + std::to_string(r->sourceRect.position.x) + "," +
                           std::to_string(r->sourceRect.position.y) + "," + std::to_string(r->sourceRect.size.width) +
                           "," + std::to_string(r->sourceRect.size.height) + (r->clipper ? " clipper" : "");
        for (int i = 0; i < 4; ++i)
          line += " " + std::to_string(r->multiplyColor[i]) + "/" + std::to_string(r->addColor[i]);
        // corners, screenCorners and secondScreenCorners are read as 16 floats each, texels as 8
        // and repeatScale as 2.
        bits(line, &r->corners[0][0], 16);
        bits(line, &r->screenCorners[0][0], 16);
        bits(line, &r->secondScreenCorners[0][0], 16);
        bits(line, r->texels, 8);
        bits(line, r->repeatScale, 2);
        lines.push_back(line);
      }
  }
  return lines;
}

// Dash bar pieces of one glyph source, look and size are one picture: a
// sprite takes those another sprite made, even one gone since, and shows
// what it would show with pieces of its own.  Another look, or another
// glyph source in place, makes its own.
TEST_F(TextSprite, SpritesShareTheDashPiecesOfOneSourceAndLook) {
  // "a" and then three dash pieces: glyphs 1 to 3 of segment 0.
  const std::string bar = "a" + std::string("\x81\x5C\x81\x5C\x81\x5C");
  auto pieces = [](const CTextSprite& s) {
    std::vector<ISurface*> surfaces;
    for (size_t i = 1; i < 4; ++i)
      surfaces.push_back(Glyph(s, 0, i).GetTexture().Get());
    return surfaces;
  };
  TextSpriteTestPtr first = NewText(bar);
  // Three dashes draw three pieces, a left, a middle and a right one.
  ASSERT_EQ(boxes.dashCalls, 3) << "left, middle and right piece";
  const std::vector<ISurface*> made = pieces(*first);
  Place(*first, 10, 20);
  const std::vector<std::string> shown = Shows(*first);
  const std::vector<std::string> records = Records(*first);
  // The pieces outlive the sprite that made them.
  first.reset();

  // The second sprite draws no bar and takes the same three surfaces, and its shown pixels and
  // records match the first's, bit for bit.
  TextSpriteTestPtr second = NewText(bar);
  EXPECT_EQ(boxes.dashCalls, 3) << "no bar drawn again";
  EXPECT_EQ(pieces(*second), made);
  Place(*second, 10, 20);
  EXPECT_EQ(Shows(*second), shown);
  EXPECT_EQ(Records(*second), records);

  // At size 24 the pieces are another picture: three more are drawn, each 24 wide.
  TextSpriteTestPtr larger(new CTextSprite());
  larger->SetTextProperty(Look(24));
  larger->SetText(bar);
  EXPECT_EQ(boxes.dashCalls, 6);
  EXPECT_EQ(Glyph(*larger, 0, 1).GetWidth(), 24);

  glyphboxes::CGlyphBoxes other;
  // With another glyph source in use, it draws its own three pieces, boxes draws none, and none of
  // the new pieces is one of the first.
  glyphboxes::CUseGlyphBoxes useOther(other);
  TextSpriteTestPtr elsewhere = NewText(bar);
  EXPECT_EQ(other.dashCalls, 3) << "pieces of another source are not taken";
  EXPECT_EQ(boxes.dashCalls, 6);
  for (ISurface* piece : pieces(*elsewhere))
    EXPECT_EQ(std::count(made.begin(), made.end(), piece), 0);
}

// A pass under the drawing state of the last pass may leave the holders
// that come out alike as they are: whatever passes went before, a pass must
// leave the records as one pass of a new sprite does.
TEST_F(TextSprite, APassShowsWhatAFirstPassShows) {
  // The same page as the layout test, with a highlight added by set, so every kind of holder takes
  // part.
  const std::string page = "${ruby text=xy}ab${/ruby}c\n" + std::string("\x81\x5C\x81\x5C\x81\x5C") + "de\nfgh";
  auto set = [&](CTextSprite& s) {
    s.SetTagProcessing(true);
    s.SetCharTime(30);
    s.SetText(page);
    s.AddHighlight(1, 4, 9, 8, 7);
  };
  // Each pass restarts the clock and advances it by the given time, so a pass depends only on
  // elapsed and the state. The state is copied because ApplyDrawState takes a non-const reference.
  auto at = [](CTextSprite& s, int32_t elapsed, const partsengine::SPartsDrawState& state) {
    s.RestartTime();
    s.AdvanceTime(elapsed);
    partsengine::SPartsDrawState copy = state;
    s.ApplyDrawState(copy);
  };
  const partsengine::SPartsDrawState home = StateAt(10, 20);
  // Each changed state is home with one change applied, so a case differs from home in one
  // respect.
  auto changed = [&](const std::function<void(partsengine::SPartsDrawState&)>& change) {
    partsengine::SPartsDrawState state = home;
    change(state);
    return state;
  };
  // other serves only as a clipper sprite for the "clipper" case.
  auto other = std::make_shared<chipmunk::CSprite>();
  partsengine::CProjection wide;
  wide.Setup(800, 600, 30.0f);
  struct SCase {
    const char* what;
    std::function<void(CTextSprite&)> before;  // on the sprite placed before only
    std::function<void(CTextSprite&)> last;    // on both, before the pass
  };
  // Cases whose sprites need nothing more before the final pass use nothing.
  auto nothing = [](CTextSprite&) {};
  std::vector<SCase> cases = {
      {"the same pass again", [&](CTextSprite& s) { at(s, 75, home), at(s, 75, home); }, nothing},
      {"the clock moving", [&](CTextSprite& s) { at(s, 10, home), at(s, 40, home), at(s, 90, home); }, nothing},
      {"moved by a pixel", [&](CTextSprite& s) { at(s, 75, StateAt(11, 20)); }, nothing},
      {"moved by a fraction", [&](CTextSprite& s) { at(s, 75, StateAt(10.25f, 20)); }, nothing},
      {"another origin mode", [&](CTextSprite& s) { at(s, 75, StateAt(10, 20, 5)); }, nothing},
      {"another global projection",
       [&](CTextSprite& s) {
         // The global projection is set back to the fixture's screen size before the case ends, so
         // the final passes on both sprites run under the same projection.
         partsengine::CreateGlobalProjection(800, 600);
         at(s, 75, home);
         partsengine::CreateGlobalProjection(kScreenWidth, kScreenHeight);
       },
       nothing},
      {"the state's own projection",
       [&](CTextSprite& s) { at(s, 75, changed([&](auto& st) { st.SetProjection(wide); })); }, nothing},
      {"clipped by the text rectangle", [&](CTextSprite& s) { s.SetTextRect(2, 1, 14, 12), at(s, 75, home); },
       [](CTextSprite& s) { s.SetTextRect(0, 0, 0, 0); }},
      {"highlights changed",
       [&](CTextSprite& s) {
         // The highlights end as set made them, so the last pass sees the same highlight list as
         // the new sprite does.
         s.ClearHighlights(), at(s, 75, home), s.AddHighlight(0, 20, 1, 2, 3), at(s, 75, home);
         s.ClearHighlights(), s.AddHighlight(1, 4, 9, 8, 7);
       },
       nothing},
      {"a hit test under another state", [&](CTextSprite& s) { at(s, 75, home), s.HitTest(1, 1, StateAt(50, 60), true); },
       nothing},
      {"laid out again, the segments taken over",
       [&](CTextSprite& s) { at(s, 75, home), s.SetText(""), s.SetText(page); }, nothing},
  };
  // Each entry is one field changed from home for the pass before the last. The negative zero
  // entry relies on the bit-exact records to tell -0.0 from 0.0.
  const std::pair<const char*, std::function<void(partsengine::SPartsDrawState&)>> changes[] = {
      {"alpha", [](auto& st) { st.alpha = 128; }},
      {"shown", [](auto& st) { st.shown = 0; }},
      {"multiply colour", [](auto& st) { st.multiplyColor[1] = 90; }},
      {"add colour", [](auto& st) { st.addColor[2] = 40; }},
      {"subtracted colour", [](auto& st) { st.addColor[0] = st.addColor[1] = st.addColor[2] = -5; }},
      {"draw filter", [](auto& st) { st.drawFilter = 1; }},
      {"texture filtering", [](auto& st) { st.textureFiltering = 0; }},
      {"texture addressing", [](auto& st) { st.textureAddressing = 1; }},
      {"clip rectangle", [](auto& st) { st.IntersectClip(common::CRect(0, 0, 20, 30)); }},
      {"clipper", [&](auto& st) { st.clipperSprite = other; }},
      {"flipped", [](auto& st) { st.transform.horizontalFlip = 1; }},
      {"scaled", [](auto& st) { st.transform.scaleX = 2.0f; }},
      {"rotated", [](auto& st) { st.transform.rotated = 1; }},
      {"half screen", [](auto& st) { st.transform.halfScreenWidth += 1.0f; }},
      {"negative zero", [](auto& st) { st.transform.matrix.m[2][0] = -0.0f; }},
  };
  for (const auto& entry : changes) {
    // The change is copied into the case's lambda, so each case keeps its own change; at and
    // changed are captured by reference and outlive the loop.
    const auto change = entry.second;
    cases.push_back({entry.first, [&, change](CTextSprite& s) { at(s, 75, changed(change)); }, nothing});
  }
  for (const SCase& c : cases) {
    TextSpriteTestPtr again = NewText();
    set(*again);
    // The reused sprite runs set, before and last; the new one runs set and last. Both then take
    // one pass at 75 ms under home.
    c.before(*again);
    c.last(*again);
    TextSpriteTestPtr fresh = NewText();
    set(*fresh);
    c.last(*fresh);
    at(*again, 75, home);
    at(*fresh, 75, home);
    EXPECT_EQ(Records(*again), Records(*fresh)) << c.what;
  }
}

// The decoration reads back in the dump as type 0, size 20, colour 1, 2, 3, edge colour 4, 5, 6,
// character spacing 1 and line spacing 2. area[2] and area[3] are the area's width and height. The
// one highlight starts at 1 and covers two characters in red.
spriteblockwriter::STextSpriteFields SampleBlock() {
  spriteblockwriter::STextSpriteFields f;
  f.textDecoration = {0, 20, {1, 2, 3}, 0.0f, 0.0f, {4, 5, 6}, 1, 2};
  f.showNewline = 1;
  f.elapsed = 700;
  f.charTime = 30;
  f.textPosition = 9;
  f.area[2] = 40;
  f.area[3] = 30;
  f.highlights = {{1, 2, 255, 0, 0}};
  f.text = "ab\ncd";
  f.tagProcessing = 1;
  f.dashJoin = 0;
  return f;
}

TEST_F(TextSprite, TheSaveBlockOfEitherVersionLoads) {
  // Versions before 39 write one field as 4 bytes where later ones write 1, so the block is 157
  // bytes for version 38 and 154 for 39 and 45.
  for (int32_t version : {38, 39, 45}) {
    const spriteblockwriter::Bytes bytes = spriteblockwriter::WriteTextSpriteBlock(SampleBlock(), version);
    EXPECT_EQ(bytes.size(), 48u * 2 + 1 + 4 + 4 + (version < 39 ? 4 : 1) + 16 + 4 + 20 + 6 + 2) << version;
    TextSpriteTestPtr sprite = NewText();
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(sprite->Load(version, reader, false)) << version;
    EXPECT_TRUE(reader.IsAtEnd()) << version;
    EXPECT_EQ(sprite->GetTextPosition(), 9) << version;
    EXPECT_EQ(sprite->GetText(), "ab\ncd");
    EXPECT_TRUE(sprite->GetShowNewline());
    EXPECT_EQ(sprite->GetElapsed(), 700);
    EXPECT_EQ(sprite->GetCharTime(), 30);
    EXPECT_EQ(sprite->GetTextRect(), common::CRect(0, 0, 40, 30));
    EXPECT_FALSE(sprite->GetDashJoin());
    EXPECT_TRUE(sprite->GetTagProcessing());
    ASSERT_EQ(sprite->GetHighlights().size(), 1u);
    // end is start + count - 1: 1 + 2 - 1 = 2.
    EXPECT_EQ(sprite->GetHighlights()[0].end, 2);
    EXPECT_EQ(sprite->GetTextDecoration().property.color, (common::SColor{1, 2, 3, 255}));
    // Laid out with what was read: a space before the line feed, size 20.
    ASSERT_EQ(sprite->GetSegments().size(), 4u) << version;
    EXPECT_EQ(sprite->GetSegments()[0]->GetGlyphs()[0]->GetWidth(), 10);

    fileimage::CFileImageMaker saved;
    sprite->Save(saved);
    // Save always writes the version 45 layout, so a version 38 or 39 block comes back in the
    // newer form.
    EXPECT_EQ(saved.GetBytes(), spriteblockwriter::WriteTextSpriteBlock(SampleBlock(), 45)) << version;
  }

  // Short blocks fail; a highlight count the data cannot back fails at the
  // end of the data, element by element.
  spriteblockwriter::STextSpriteFields overclaimed = SampleBlock();
  // A highlight count far beyond what the bytes hold must fail once the data runs out, not
  // succeed.
  overclaimed.claimedHighlights = 0x7FFFFFFF;
  const spriteblockwriter::Bytes claimed = spriteblockwriter::WriteTextSpriteBlock(overclaimed, 45);
  TextSpriteTestPtr sprite = NewText();
  fileimage::CFileImageAnalyser reader(claimed.data(), claimed.size());
  EXPECT_FALSE(sprite->Load(45, reader, false));
  const spriteblockwriter::Bytes whole = spriteblockwriter::WriteTextSpriteBlock(SampleBlock(), 45);
  // Each cut, from no bytes to all but the last, ends inside some field, and each must fail.
  for (size_t cut : {size_t(0), size_t(50), size_t(97), size_t(130), whole.size() - 1}) {
    TextSpriteTestPtr shorter = NewText();
    fileimage::CFileImageAnalyser r(whole.data(), cut);
    EXPECT_FALSE(shorter->Load(45, r, false)) << cut;
  }

  // Textures suspended at load: every holder is made suspended.
  TextSpriteTestPtr suspended = NewText();
  fileimage::CFileImageAnalyser again(whole.data(), whole.size());
  // With the last argument true, every holder is made with its texture suspended.
  ASSERT_TRUE(suspended->Load(45, again, true));
  EXPECT_TRUE(suspended->GetSegments()[0]->GetGlyphs()[0]->IsTextureSuspended());
}

TEST_F(TextSprite, TheDumpReadsBackAndMissingKeysTakeTheirDefaults) {
  TextSpriteTestPtr sprite = NewText();
  const spriteblockwriter::Bytes bytes = spriteblockwriter::WriteTextSpriteBlock(SampleBlock(), 45);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(sprite->Load(45, reader, false));
  // The quote and the backslash come out escaped with a backslash in the dump.
  sprite->SetText("a\"b\\c");
  std::string dump = "S\r\n";
  EXPECT_TRUE(sprite->Dump("*\t", dump));
  EXPECT_EQ(dump, ToSJIS("S\r\n"
                         "*\t改行を表示する = 1\r\n"
                         "*\t一文字辺りの表示時間 = 30\r\n"
                         "*\tテキスト位置 = 9\r\n"
                         "*\tサーフェイスエリア = [0, 0, 40, 30]\r\n"
                         "*\tテキスト = \"a\\\"b\\\\c\"\r\n"
                         "*\tタグ処理有効 = 1\r\n"
                         "*\tダッシュ結合有効 = 0\r\n"
                         "*\tハイライト\r\n"
                         "*\t*\t要素0\r\n"
                         "*\t*\t*\t開始位置 = 1\r\n"
                         "*\t*\t*\t文字数 = 2\r\n"
                         "*\t*\t*\t色 = [255, 0, 0]\r\n"
                         "*\tテキスト装飾\r\n"
                         "*\t*\tフォントタイプ = 0\r\n"
                         "*\t*\tフォントサイズ = 20\r\n"
                         "*\t*\tフォント色 = [1, 2, 3]\r\n"
                         "*\t*\tフォント太さ = 0.000000\r\n"
                         "*\t*\tフォント縁取り = 0.000000\r\n"
                         "*\t*\tフォント縁取り色 = [4, 5, 6]\r\n"
                         "*\t*\t字間隔 = 1\r\n"
                         "*\t*\t行間隔 = 2\r\n"
                         "*\tルビ装飾\r\n"
                         "*\t*\tフォントタイプ = 0\r\n"
                         "*\t*\tフォントサイズ = 10\r\n"
                         "*\t*\tフォント色 = [255, 255, 255]\r\n"
                         "*\t*\tフォント太さ = 0.000000\r\n"
                         "*\t*\tフォント縁取り = 0.000000\r\n"
                         "*\t*\tフォント縁取り色 = [0, 0, 0]\r\n"
                         "*\t*\t字間隔 = 0\r\n"
                         "*\t*\t行間隔 = 0\r\n"));

  // The dump is parsed back, and the sprite read from node S must save the same bytes and dump the
  // same text.
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  TextSpriteTestPtr read = NewText();
  ASSERT_TRUE(read->ReadEX(45, common::CEXTreeReader(tree->GetNode("S")), false));
  fileimage::CFileImageMaker a, b;
  // The loaded elapsed of 700 is not dumped, so the source sprite's clock is set back to 0 for the
  // saves to match.
  sprite->RestartTime();  // the clock is not dumped
  sprite->Save(a);
  read->Save(b);
  EXPECT_EQ(std::string(a.GetBytes().begin(), a.GetBytes().end()), std::string(b.GetBytes().begin(), b.GetBytes().end()));
  std::string again = "S\r\n";
  read->Dump("*\t", again);
  EXPECT_EQ(again, dump);
  EXPECT_EQ(read->GetSegments().size(), sprite->GetSegments().size());

  // Missing keys: dash joining off, position 0, no text, no highlights.
  const auto sparse = partstest::ReadEXText(ToSJIS("S\r\n*\tテキスト = \"xy\"\r\n"));
  // A dump holding only the text gives dash joining off, position 0, no highlights and a text font
  // size of 0, not the new sprite's 16. The read marks the sprite dirty.
  ASSERT_TRUE(sparse.IsNotNull());
  ASSERT_TRUE(read->ReadEX(45, common::CEXTreeReader(sparse->GetNode("S")), false));
  EXPECT_FALSE(read->GetDashJoin());
  EXPECT_EQ(read->GetTextPosition(), 0);
  EXPECT_TRUE(read->GetHighlights().empty());
  EXPECT_EQ(read->GetTextDecoration().property.fontSize, 0);
  EXPECT_EQ(read->GetText(), "xy");
  EXPECT_TRUE(read->IsDirty());
}

}  // namespace
}  // namespace texttest
