/*
 * Produces activity text and binary save blocks. WriteDocument emits the header keys, the optional
 * end-key list, the parts tree through the recursive WriteParts, and the trailing extension and
 * background keys. Each line ends in CR LF and is indented with one kUnit per nesting level.
 * Strings are quoted and escaped by Escape, which leaves Shift-JIS double-byte characters intact.
 * PutBlock writes one save block with version-gated released-name and legacy sections, and the
 * cache writer puts a count first and two names before each block.
 */
#include "tests/support/pactwriter.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "parts/core/activitydata.h"
#include "parts/core/partsnumber.h"

namespace pactwriter {
namespace {

using namespace partsengine;

// One indent level is a star and a tab, and deeper levels repeat it.
constexpr const char* kUnit = "*\t";
// Activity versions up to this write the parts type as a number.
constexpr int32_t kNumericTypeUpTo = 3;

std::string Escape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = uint8_t(c);
    // A lead byte in 0x81-0x9F or 0xE0-0xEF is copied with the next byte unescaped, so a trail
    // byte equal to a backslash is not doubled; a lead byte at the very end falls through to the
    // single-byte cases.
    if (((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF)) && i + 1 < text.size()) {
      out.append(text, i, 2);
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The text a"b becomes "a\"b" with its quote escaped and the whole wrapped in quotes.
std::string Quoted(const std::string& text) { return "\"" + Escape(text) + "\""; }

void Line(std::string& out, const std::string& indent, const std::string& text) { out += indent + text + "\r\n"; }

void WriteParts(std::string& out, const std::string& mark, const SParts& parts, int32_t version) {
  const std::string inner = mark + kUnit;
  Line(out, mark, Quoted(parts.name));
  Line(out, inner, SJIS("種類別情報"));
  // Above kNumericTypeUpTo the type is written by name; up to it, it is written as the old number,
  // where codes from 10 on are shifted down by 6, so type 16 is written as 10 and type 3 as 3.
  const std::string typeLine =
      version > kNumericTypeUpTo
          ? SJIS("パーツタイプ = ") + Quoted(GetPartsTypeName(parts.type))
          : SJIS("パーツタイプ = ") + std::to_string(parts.type < 10 ? parts.type : parts.type - 6);
  Line(out, inner + kUnit, typeLine);
  if (parts.spriteType) {
    Line(out, inner + kUnit, SJIS("通常状態"));
    // The sprite type's number is always shifted by 6, so sprite type 12 is written as 6.
    const std::string spriteLine = version > kNumericTypeUpTo
                                       ? SJIS("パーツタイプ = ") + Quoted(GetPartsTypeName(*parts.spriteType))
                                       : SJIS("パーツタイプ = ") + std::to_string(*parts.spriteType - 6);
    Line(out, inner + kUnit + kUnit, spriteLine);
  }
  // Type lines follow the type line and any normal-state group, one unit deeper than the entry's
  // own lines.
  for (const std::string& line : parts.typeLines)
    Line(out, inner + kUnit, line);
  for (const std::string& line : parts.lines)
    Line(out, inner, line);
  if (parts.shown)
    Line(out, inner, ActivityKeyShown() + " = " + std::to_string(*parts.shown));
  // closed and locked are always written, as 1 or 0, unlike shown, which is left out when unset.
  Line(out, inner, ActivityKeyClosed() + " = " + (parts.closed ? "1" : "0"));
  Line(out, inner, ActivityKeyLocked() + " = " + (parts.locked ? "1" : "0"));
  std::vector<std::string> list;
  // An explicit childList replaces the names taken from children, so the list can name entries the
  // tree does not hold; an empty resulting list leaves the key out.
  if (parts.childList) {
    list = *parts.childList;
  } else {
    for (const SParts& child : parts.children)
      list.push_back(child.name);
  }
  if (!list.empty()) {
    std::string text = ActivityKeyChildList() + " = [";
    // Every name, the last included, is followed by a comma and space, so two names give ["a",
    // "b", ].
    for (const std::string& name : list)
      text += Quoted(name) + ", ";
    Line(out, inner, text + "]");
  }
  // Children nest one unit inside the indent of the children key.
  if (!parts.children.empty()) {
    Line(out, inner, ActivityKeyChildren());
    for (const SParts& child : parts.children)
      WriteParts(out, inner + kUnit, child, version);
  }
}

void PutNames(fileimage::CFileImageMaker& writer, const std::vector<std::string>& names) {
  writer.WriteInt32(int32_t(names.size()));
  for (const std::string& name : names)
    writer.WriteCString(name);
}

void PutBlock(fileimage::CFileImageMaker& writer, const SBlock& block) {
  writer.WriteInt32(block.version);
  // partsCount overrides the count, but all pairs are still written after it.
  writer.WriteInt32(block.partsCount.value_or(int32_t(block.parts.size())));
  for (const auto& [name, number] : block.parts) {
    writer.WriteCString(name);
    writer.WriteInt32(number);
  }
  // Released names appear only above kActivityReleasedNamesAfter and the legacy section only up to
  // kActivityLegacyBlockUpTo; versions between the two gates get both sections.
  if (block.version > kActivityReleasedNamesAfter)
    PutNames(writer, block.released);
  if (block.version <= kActivityLegacyBlockUpTo) {
    writer.WriteInt32(int32_t(block.legacy.size()));
    for (const SLegacyRecord& record : block.legacy) {
      writer.WriteCString(record.text);
      PutNames(writer, record.names);
      writer.WriteInt32(record.value);
    }
  }
  writer.WriteInt32(int32_t(block.endKeys.size()));
  for (int32_t key : block.endKeys)
    writer.WriteInt32(key);
}

}  // namespace

std::string WriteDocument(const SDocument& document) {
  std::string out;
  // Each optional header key is left out when unset, so resetting partsVersion gives a document
  // without that key.
  if (document.partsVersion)
    Line(out, "", ActivityKeyPartsVersion() + " = " + std::to_string(*document.partsVersion));
  if (document.version)
    Line(out, "", ActivityKeyVersion() + " = " + std::to_string(*document.version));
  if (!document.endKeys.empty()) {
    std::string text = ActivityKeyEndKeys() + " = [";
    for (int32_t key : document.endKeys)
      text += std::to_string(key) + ", ";
    Line(out, "", text + "]");
  }
  if (document.withTree) {
    Line(out, "", ActivityKeyTree());
    for (const SParts& parts : document.parts)
      WriteParts(out, kUnit, parts, document.version.value_or(0));
  }
  if (document.extension)
    Line(out, "", ActivityKeyExtension() + " = " + Quoted(*document.extension));
  if (document.background)
    Line(out, "", ActivityKeyBackground() + " = " + Quoted(*document.background));
  return out;
}

Bytes WriteDocumentBytes(const SDocument& document) {
  const std::string text = WriteDocument(document);
  return Bytes(text.begin(), text.end());
}

Bytes WriteBlock(const SBlock& block) {
  fileimage::CFileImageMaker writer;
  PutBlock(writer, block);
  return writer.GetBytes();
}

Bytes WriteCacheBlock(const std::vector<SCacheEntry>& entries) {
  fileimage::CFileImageMaker writer;
  // The entry count is always the vector's size; only the blocks inside can carry a false parts
  // count.
  writer.WriteInt32(int32_t(entries.size()));
  for (const SCacheEntry& entry : entries) {
    writer.WriteCString(entry.name);
    writer.WriteCString(entry.fileName);
    PutBlock(writer, entry.block);
  }
  return writer.GetBytes();
}

}  // namespace pactwriter
