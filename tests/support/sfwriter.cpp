/*
 * Builds compiled scenario entries. The helper functions fill SValue and SLine records with their
 * kind numbers and display texts, and CSFWriter collects defines and lines. Body encodes every
 * text through one character map and writes the bit stream. Pack compresses a body and puts the
 * header in front of it.
 */
#include "tests/support/sfwriter.h"

#include "base/fileimage.h"
#include "base/nutria.h"
#include "base/charmap.h"
#include "tests/support/charmapwriter.h"

namespace sfwriter {

namespace sf = advengine::sf;
using Codes = std::vector<int32_t>;

// Value kinds run 0 for omitted through 5 for variable, and String values never carry a minus
// sign.
SValue Omitted() { return SValue(); }
SValue Int(const std::string& digits, bool minus) { return {minus, digits, 1}; }
SValue Real(const std::string& text, bool minus) { return {minus, text, 2}; }
SValue Bool(bool value, bool minus) { return {minus, value ? "true" : "false", 3}; }
SValue String(const std::string& text) { return {false, text, 4}; }
SValue Variable(const std::string& name, bool minus) { return {minus, name, 5}; }

SLine Call(const std::string& name, const std::vector<SValue>& arguments) {
  SLine line;
  line.kind = 1;
  line.name = name;
  line.arguments = arguments;
  line.display = name + "(";
  for (size_t i = 0; i < arguments.size(); ++i)
    line.display += (i ? ", " : "") + std::string(arguments[i].minus ? "-" : "") + arguments[i].text;
  line.display += ");";
  return line;
}

SLine Message(const std::string& text) {
  SLine line;
  line.kind = 2;
  line.message = text;
  line.display = "'" + text + "'";
  return line;
}

SLine If(const std::string& name, const std::string& argument, int32_t value, bool lowercase) {
  SLine line;
  line.kind = 3;
  line.name = name;
  line.argument = argument;
  line.value = value;
  line.lowercase = lowercase;
  // The argument is shown unquoted, so If("flag", "a", 3) displays as "if (flag(a) == 3)".
  line.display =
      std::string(lowercase ? "if" : "IF") + " (" + name + "(" + argument + ") == " + std::to_string(value) + ")";
  return line;
}

SLine Block(bool open) {
  SLine line;
  // An opening brace is kind 4 and a closing brace is kind 5; the open flag is also written in the
  // stream.
  line.kind = open ? 4 : 5;
  line.open = open;
  line.display = open ? "{" : "}";
  return line;
}

Bytes CSFWriter::Body() const {
  // Every text is encoded before anything is written: the table comes first.
  advengine::CCharMap map;
  // Every text goes through the same map, so the table written later covers the codes of all lines
  // and defines.
  auto codes = [&map](const std::string& text) { return map.Encode(text, true); };
  std::vector<std::pair<Codes, Codes>> defines;
  for (const auto& [key, value] : m_defines)
    defines.emplace_back(codes(key), codes(value));
  struct SEncoded {
    Codes display, name, message, argument;
    std::vector<Codes> values;
  };
  std::vector<SEncoded> encoded;
  for (const SLine& line : m_lines) {
    // Empty fields are encoded too, so each line has all four code lists whatever its kind.
    SEncoded e{codes(line.display), codes(line.name), codes(line.message), codes(line.argument), {}};
    for (const SValue& value : line.arguments)
      e.values.push_back(codes(value.text));
    encoded.push_back(std::move(e));
  }

  fileimage::CFileImageBitMaker w;
  w.WriteBits(0, sf::kReservedHeadBits);
  // The header is made of the reserved zero bits followed by the number of defines.
  w.WriteBits(static_cast<int>(defines.size()), sf::kDefineCountBits);
  for (const auto& [key, value] : defines) {
    // A zero bit comes before each key and value pair.
    w.WriteBit(false);
    advengine::WriteRandomWidthInts(w, key);
    advengine::WriteRandomWidthInts(w, value);
  }
  charmapwriter::WriteRandomWidthBytes(w, map.Table());
  // A claimed count can differ from the lines that follow, so the reader meets a stream that ends
  // early or runs long.
  w.WriteInt32(m_claimLines ? m_claimedLines : static_cast<int32_t>(m_lines.size()));
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const SLine& line = m_lines[i];
    const SEncoded& e = encoded[i];
    w.WriteBit(false);
    // Only the low kLineKindBits of the kind reach the stream.
    w.WriteBits(line.kind, sf::kLineKindBits);
    advengine::WriteRandomWidthInts(w, e.display);
    switch (line.kind) {
      case 1:
        advengine::WriteRandomWidthInts(w, e.name);
        w.WriteInt32(static_cast<int32_t>(line.arguments.size()));
        for (size_t a = 0; a < line.arguments.size(); ++a) {
          // Each argument is written as its minus bit, its text codes, and then its kind.
          w.WriteBit(line.arguments[a].minus);
          advengine::WriteRandomWidthInts(w, e.values[a]);
          w.WriteBits(line.arguments[a].kind, sf::kValueKindBits);
        }
        break;
      case 2:
        advengine::WriteRandomWidthInts(w, e.message);
        break;
      case 3:
        advengine::WriteRandomWidthInts(w, e.name);
        advengine::WriteRandomWidthInts(w, e.argument);
        w.WriteInt32(line.value);
        w.WriteBit(line.lowercase);
        break;
      case 4:
      case 5:
        w.WriteBit(line.open);
        break;
      // Any other kind gets only the bit, the kind and the display, which lets damage tests write
      // unknown kinds.
      default:
        break;
    }
  }
  return w.GetBytes();
}

Bytes CSFWriter::Pack(const Bytes& body) const {
  const common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(2);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(body.data(), static_cast<int32_t>(body.size())),
                                        common::AdoptRef);
  fileimage::CFileImageMaker out;
  out.WriteString(m_tag);
  out.WriteInt32(m_version);
  out.WriteInt32(packed->GetSize());
  // The header holds the tag, the version, the packed size, and the unpacked size (real or
  // claimed), followed by the packed bytes; Pack also wraps cut or altered bodies.
  out.WriteInt32(m_claimSize ? m_claimedSize : static_cast<int32_t>(body.size()));
  out.WriteBytes(packed->GetData(), packed->GetSize());
  return out.GetBytes();
}

}  // namespace sfwriter
