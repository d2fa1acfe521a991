/*
 * Publishes the script's "String" library: each entry reads its arguments from HLLArgs, hands them
 * to the sjistext and regex helpers, and wraps the answer in a new CHLLValue. The four editors go
 * through EditInPlace instead, which copies the named string page's text, lets a lambda change the
 * copy and writes it back only when the lambda agrees. Array answers pass through FillArray, and
 * kRows binds each function to its script name for TAZRE_HLL_LIBRARY.
 */
#include "scriptlibs/system/stringlib.h"

#include <climits>
#include <string>
#include <vector>

#include "base/istring.h"
#include "scriptlibs/system/sjisregex.h"
#include "scriptlibs/system/sjistext.h"
#include "vm/pages/vminterfaces.h"

namespace stringlib {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Positions count from 0, so index 0 reads argument 1, the string worked on.
std::string Text(HLLArgs args, size_t index) { return ArgAt(args, index).GetString(); }
int32_t Int(HLLArgs args, size_t index) { return ArgAt(args, index).GetInt(); }

// Int is overloaded: with two arguments it reads a script integer, with one it wraps an int32_t,
// so Int(sjistext::...) below builds a result.
CHLLValue Bool(bool flag) { return CHLLValue::ConstructBool(flag); }
CHLLValue Int(int32_t value) { return CHLLValue::ConstructInt(value); }
CHLLValue String(const std::string& text) { return CHLLValue::ConstructString(text); }

// Runs `edit` on the text of the string argument 1 names and stores the
// result; nothing when it names no string or `edit` declines.
template <class F>
CHLLValue EditInPlace(HLLArgs args, F edit) {
  // Null when argument 1 names no string; then the lambda never runs and the call still answers
  // void.
  IString* page = ArgAt(args, 0).GetStringPage();
  if (page) {
    // The copy stops at the page's first zero byte, the same end the sjistext helpers assume.
    std::string text = page->c_str();
    // A false from the lambda leaves the page untouched.
    if (edit(text))
      page->Set(text.c_str());
  }
  return CHLLValue::ConstructVoid();
}

// Makes the array hold exactly `texts`; false when it cannot.
bool FillArray(qeb43vm::IVMArray* array, const std::vector<std::string>& texts) {
  // A missing array counts as failure, which RegexSearchAll hands on to the script.
  if (!array)
    return false;
  // An empty list frees the array instead of resizing it to zero.
  if (texts.empty())
    return array->Free();
  // Resize takes an int32_t count, so a longer list is refused before it could wrap to a negative
  // size.
  if (texts.size() > size_t(INT32_MAX) || !array->Resize(int32_t(texts.size())))
    return false;
  for (size_t i = 0; i < texts.size(); ++i) {
    // A failing element stops the fill with the array already resized and the earlier elements
    // holding their new texts.
    if (!array->SetString(int32_t(i), texts[i].c_str()))
      return false;
  }
  return true;
}

// ---- parsing and lengths ------------------------------------------------------------
CHLLValue ParseInt(HLLArgs args) { return Int(sjistext::ParseInt(Text(args, 0))); }
CHLLValue ParseFloat(HLLArgs args) { return CHLLValue::ConstructFloat(sjistext::ParseFloat(Text(args, 0))); }
CHLLValue GetCharCount(HLLArgs args) { return Int(sjistext::CharCount(Text(args, 0))); }
CHLLValue GetByteLength(HLLArgs args) {
  const std::string text = Text(args, 0);
  // The size_t byte length saturates at INT32_MAX instead of wrapping to a negative int.
  return Int(text.size() > size_t(INT32_MAX) ? INT32_MAX : int32_t(text.size()));
}
CHLLValue IsEmpty(HLLArgs args) { return Bool(Text(args, 0).empty()); }

// ---- editing in place ---------------------------------------------------------------
CHLLValue AppendChar(HLLArgs args) {
  // Bits above 16 are dropped by the masks; 0x82A0 appends 0x82 0xA0, 65 appends 'A', and a
  // negative code takes the one-byte path, so -1 appends 0xFF.
  const int32_t code = Int(args, 1);
  return EditInPlace(args, [code](std::string& text) {
    // A zero byte ends what is appended.
    const char high = char((code / 256) & 0xFF);
    const char low = char(code & 0xFF);
    if (code < 256) {
      if (low == '\0')
        return false;
      text.push_back(low);
      return true;
    }
    if (high == '\0')
      return false;
    text.push_back(high);
    // A code such as 0x8200 appends only its lead byte, which then stands alone as the last
    // character.
    if (low != '\0')
      text.push_back(low);
    return true;
  });
}

CHLLValue RemoveLastChar(HLLArgs args) {
  return EditInPlace(args, [](std::string& text) {
    if (text.empty())
      return false;
    // Lead and trail values overlap, so the last character's start is found by walking forward:
    // "a" 0x82 0xA0 visits bytes 0 and 1 and cuts to size 1.
    size_t last = 0;
    for (size_t at = 0; at < text.size(); at += sjistext::CharBytes(text, at))
      last = at;
    text.resize(last);
    return true;
  });
}

CHLLValue EraseChars(HLLArgs args) {
  const int32_t index = Int(args, 1);
  const int32_t count = Int(args, 2);
  return EditInPlace(args, [index, count](std::string& text) {
    const int64_t first = sjistext::ByteOffsetOfChar(text, index);
    // A negative index or one at or past the character count gives -1 and the edit is declined.
    if (first < 0)
      return false;
    // The count is measured from the first erased byte: "ab" 0x82 0xA0 "c" with index 1, count 2
    // gives first 1, end 4, leaving "ac". A negative count, or one past the end, erases to the
    // end; count 0 erases nothing but still rewrites the page.
    const int64_t end = count < 0 ? -1 : sjistext::ByteOffsetOfChar(text, count, size_t(first));
    text.erase(size_t(first), end < 0 ? std::string::npos : size_t(end - first));
    return true;
  });
}

CHLLValue InsertText(HLLArgs args) {
  const int32_t index = Int(args, 1);
  const std::string inserted = Text(args, 2);
  // inserted is captured by reference; EditInPlace runs the lambda before InsertText returns,
  // while inserted still exists.
  return EditInPlace(args, [index, &inserted](std::string& text) {
    text = sjistext::Substring(text, 0, index) + inserted + sjistext::SubstringFrom(text, index);
    // Always reports a change, so the page is rewritten even for an empty insertion.
    return true;
  });
}

// ---- searching ----------------------------------------------------------------------
CHLLValue FindText(HLLArgs args) { return Int(sjistext::FindText(Text(args, 0), Text(args, 1))); }
CHLLValue FindLastText(HLLArgs args) { return Int(sjistext::FindLastText(Text(args, 0), Text(args, 1))); }
CHLLValue Contains(HLLArgs args) { return Bool(sjistext::FindText(Text(args, 0), Text(args, 1)) >= 0); }

// These use std::string's byte comparison, not the character-start rule FindText keeps, so a
// suffix may begin on a trail byte.
CHLLValue StartsWith(HLLArgs args) { return Bool(Text(args, 0).starts_with(Text(args, 1))); }
CHLLValue EndsWith(HLLArgs args) { return Bool(Text(args, 0).ends_with(Text(args, 1))); }

// ---- regular expressions ------------------------------------------------------------
CHLLValue RegexSearch(HLLArgs args) {
  // nullptr asks for no groups and false searches anywhere; RegexMatch passes true for the whole
  // text. Any result but Match, pattern failure included, answers false.
  return Bool(sjistext::RegexSearch(Text(args, 0), Text(args, 1), false, nullptr) == sjistext::ERegexResult::Match);
}

CHLLValue RegexMatch(HLLArgs args) {
  return Bool(sjistext::RegexSearch(Text(args, 0), Text(args, 1), true, nullptr) == sjistext::ERegexResult::Match);
}

// Groups into the array argument: filled on a match, freed without one,
// left alone when the pattern fails.
CHLLValue RegexGroups(HLLArgs args, bool whole) {
  // Argument 2 is the array, argument 3 the pattern.
  qeb43vm::IVMArray* array = ArgAt(args, 1).GetArrayPage();
  std::vector<std::string> groups;
  const sjistext::ERegexResult result = sjistext::RegexSearch(Text(args, 0), Text(args, 2), whole, &groups);
  if (result == sjistext::ERegexResult::Match) {
    // FillArray's result is not checked: a match answers true even when the array is missing or
    // could not be filled.
    FillArray(array, groups);
    return Bool(true);
  }
  if (result == sjistext::ERegexResult::NoMatch && array)
    array->Free();
  return Bool(false);
}
CHLLValue RegexSearchGroups(HLLArgs args) { return RegexGroups(args, false); }
CHLLValue RegexMatchGroups(HLLArgs args) { return RegexGroups(args, true); }

CHLLValue RegexSearchAll(HLLArgs args) {
  qeb43vm::IVMArray* array = ArgAt(args, 1).GetArrayPage();
  // Freed before searching, so every failure, pattern errors included, leaves it empty, unlike
  // RegexGroups.
  if (array)
    array->Free();
  std::vector<std::string> matches;
  if (sjistext::RegexSearchAll(Text(args, 0), Text(args, 2), matches) != sjistext::ERegexResult::Match)
    return Bool(false);
  // A match still answers false when there is no array or it cannot be filled.
  return Bool(FillArray(array, matches));
}

CHLLValue ReplaceAll(HLLArgs args) { return String(sjistext::ReplaceAll(Text(args, 0), Text(args, 1), Text(args, 2))); }

CHLLValue RegexReplace(HLLArgs args) {
  std::string out;
  // The helper's result is discarded; the call answers whatever out holds afterwards, starting
  // from "".
  sjistext::RegexReplace(Text(args, 0), Text(args, 1), Text(args, 2), out);
  return String(out);
}

// ---- substrings, padding, case, trimming, splitting -------------------------------
CHLLValue SubstringFrom(HLLArgs args) { return String(sjistext::SubstringFrom(Text(args, 0), Int(args, 1))); }
CHLLValue Substring(HLLArgs args) { return String(sjistext::Substring(Text(args, 0), Int(args, 1), Int(args, 2))); }

CHLLValue PadLeft(HLLArgs args) {
  // The space (0x20) is a one-byte fill, repeated once per missing byte.
  return String(sjistext::Pad(Text(args, 0), Int(args, 1), ' ', sjistext::EPadSide::Left));
}
CHLLValue PadLeftWith(HLLArgs args) {
  // Argument 3 is the fill code; a two-byte code such as 0x8140 fills in pairs, so padding a
  // 5-byte text to width 10 adds two pairs and gives 9 bytes.
  return String(sjistext::Pad(Text(args, 0), Int(args, 1), Int(args, 2), sjistext::EPadSide::Left));
}
CHLLValue PadRight(HLLArgs args) {
  return String(sjistext::Pad(Text(args, 0), Int(args, 1), ' ', sjistext::EPadSide::Right));
}
CHLLValue PadRightWith(HLLArgs args) {
  return String(sjistext::Pad(Text(args, 0), Int(args, 1), Int(args, 2), sjistext::EPadSide::Right));
}

CHLLValue ToLower(HLLArgs args) { return String(sjistext::ToLower(Text(args, 0))); }
CHLLValue ToUpper(HLLArgs args) { return String(sjistext::ToUpper(Text(args, 0))); }

CHLLValue TrimDefault(HLLArgs args, sjistext::ETrim side) {
  return String(sjistext::Trim(Text(args, 0), sjistext::DefaultTrimSet(), side));
}
CHLLValue TrimGiven(HLLArgs args, sjistext::ETrim side) {
  // The six trim entries below pair this set, rebuilt from argument 2 on every call, or the
  // default set with a side.
  return String(sjistext::Trim(Text(args, 0), sjistext::MakeCharSet(Text(args, 1)), side));
}
CHLLValue Trim(HLLArgs args) { return TrimDefault(args, sjistext::ETrim::Both); }
CHLLValue TrimChars(HLLArgs args) { return TrimGiven(args, sjistext::ETrim::Both); }
CHLLValue TrimLeft(HLLArgs args) { return TrimDefault(args, sjistext::ETrim::Left); }
CHLLValue TrimLeftChars(HLLArgs args) { return TrimGiven(args, sjistext::ETrim::Left); }
CHLLValue TrimRight(HLLArgs args) { return TrimDefault(args, sjistext::ETrim::Right); }
CHLLValue TrimRightChars(HLLArgs args) { return TrimGiven(args, sjistext::ETrim::Right); }

CHLLValue Split(HLLArgs args) {
  // Argument 3 chooses keepSeparators; the pieces come back as a new array value, not written into
  // an array page.
  return CHLLValue::ConstructStringArray(
      sjistext::Split(Text(args, 0), sjistext::MakeCharSet(Text(args, 1)), ArgAt(args, 2).GetBool()));
}

// Rows 5 to 8, counting from 0, are the four editors that change argument 1 in place.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"ParseInt", ParseInt},
    {"ParseFloat", ParseFloat},
    {"GetCharCount", GetCharCount},
    {"GetByteLength", GetByteLength},
    {"IsEmpty", IsEmpty},
    {"AppendChar", AppendChar},
    {"RemoveLastChar", RemoveLastChar},
    {"EraseChars", EraseChars},
    {"InsertText", InsertText},
    {"FindText", FindText},
    {"FindLastText", FindLastText},
    {"Contains", Contains},
    {"StartsWith", StartsWith},
    {"EndsWith", EndsWith},
    {"RegexSearch", RegexSearch},
    {"RegexSearchGroups", RegexSearchGroups},
    {"RegexSearchAll", RegexSearchAll},
    {"RegexMatch", RegexMatch},
    {"RegexMatchGroups", RegexMatchGroups},
    {"ReplaceAll", ReplaceAll},
    {"RegexReplace", RegexReplace},
    {"SubstringFrom", SubstringFrom},
    {"Substring", Substring},
    {"PadLeft", PadLeft},
    {"PadLeftWith", PadLeftWith},
    {"PadRight", PadRight},
    {"PadRightWith", PadRightWith},
    {"ToLower", ToLower},
    {"ToUpper", ToUpper},
    {"Trim", Trim},
    {"TrimChars", TrimChars},
    {"TrimLeft", TrimLeft},
    {"TrimLeftChars", TrimLeftChars},
    {"TrimRight", TrimRight},
    {"TrimRightChars", TrimRightChars},
    {"Split", Split},
};
// Adding or removing a row must change this count too, or the build fails.
static_assert(std::size(kRows) == 36);

}  // namespace

// Registers kRows as the library named String, matching the declaration in stringlib.h.
TAZRE_HLL_LIBRARY(String, kRows)

}  // namespace stringlib
