// Writes compiled scenario entries ("SF  ", scriptlibs/scenario/sfformat.h)
// for tests, fuzz seeds and the sample game, with the reader's constants,
// and puts them into ".afa" archives through the archive writer.
//
//   sfwriter::CSFWriter f;
//   f.Define("mode", "night").Add(sfwriter::Message("Hello"))
//    .Add(sfwriter::Call("Show", {sfwriter::Int("1"), sfwriter::Variable("x", true)}));
//   afawriter::CAFAWriter archive(3);
//   archive.Add("Scene", f.Build());
//
// Display texts are made as the text form makes them (see the line helpers);
// a test that needs another sets SLine::display itself.  Damage: any 5-bit
// kind, a claimed unpacked size, another tag or version, a cut body.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scriptlibs/scenario/sfformat.h"

namespace sfwriter {

using Bytes = std::vector<uint8_t>;

// One argument of a call line: value kinds 0 omitted, 1 integer, 2 real,
// 3 bool, 4 string, 5 variable.
struct SValue {
  bool minus = false;
  std::string text;
  int32_t kind = 0;
};

SValue Omitted();
SValue Int(const std::string& digits, bool minus = false);
SValue Real(const std::string& text, bool minus = false);
SValue Bool(bool value, bool minus = false);
SValue String(const std::string& text);
SValue Variable(const std::string& name, bool minus = false);

struct SLine {
  int32_t kind = 0;  // written as its low 5 bits
  std::string display;
  std::string name;  // call: the called function; IF: the condition function
  std::vector<SValue> arguments;
  std::string message;
  std::string argument;  // IF
  int32_t value = 0;     // IF
  bool lowercase = false;
  bool open = false;  // block
};

SLine Call(const std::string& name, const std::vector<SValue>& arguments = {});
SLine Message(const std::string& text);
// if (name("argument") == value), with the keyword "if" or "IF".
SLine If(const std::string& name, const std::string& argument, int32_t value, bool lowercase = true);
SLine Block(bool open);

class CSFWriter {
public:
  CSFWriter& Define(const std::string& key, const std::string& value) {
    m_defines.emplace_back(key, value);
    return *this;
  }
  CSFWriter& Add(const SLine& line) {
    m_lines.push_back(line);
    return *this;
  }
  // Damage.
  CSFWriter& SetTag(const std::string& tag) {
    m_tag = tag;
    return *this;
  }
  CSFWriter& SetVersion(int32_t version) {
    m_version = version;
    return *this;
  }
  // The header claims this unpacked size instead of the body's.
  CSFWriter& ClaimUnpackedSize(int32_t size) {
    m_claimedSize = size;
    m_claimSize = true;
    return *this;
  }
  // The line count claims this many lines, whatever follows.
  CSFWriter& ClaimLineCount(int32_t count) {
    m_claimedLines = count;
    m_claimLines = true;
    return *this;
  }

  // The unpacked bit stream.
  Bytes Body() const;
  // The whole entry: the header and the zlib stream of Body().
  Bytes Build() const { return Pack(Body()); }
  // The header (with this writer's tag, version and claims) over any body.
  Bytes Pack(const Bytes& body) const;

private:
  std::string m_tag{advengine::sf::kTag};
  int32_t m_version = advengine::sf::kVersion;
  bool m_claimSize = false;
  int32_t m_claimedSize = 0;
  bool m_claimLines = false;
  int32_t m_claimedLines = 0;
  std::vector<std::pair<std::string, std::string>> m_defines;
  std::vector<SLine> m_lines;
};

}  // namespace sfwriter
