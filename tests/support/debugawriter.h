// Writer of debug-information files (".DebugA") for tests and fuzz seeds.
// Records are written exactly as the version asks (old argument lists and
// dimension counts for versions 3 to 5, declaration texts from 5, element
// lists from 6, constants from 7), and the low-level pieces are public so a
// test can make a damaged file as easily as a sound one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace debugawriter {

using Bytes = std::vector<uint8_t>;

struct SType {
  int32_t code = 10;
  std::string name;
  int32_t dimensions = 0;       // versions 5 and older
  std::vector<SType> elements;  // versions 6 and newer
};

struct SArgument {  // versions 3 and 4
  SType type;
  std::string name;
  bool hasDefault = false;
};

struct SFunction {
  std::string name;
  std::string declaration;         // versions 5 and newer
  SType returnType{0, "", 0, {}};  // versions 3 and 4
  std::vector<SArgument> arguments;
  std::string locationText;
  int32_t locationNumber = 0;
};

struct SStruct {
  std::string name;
  std::string secondText;
  int32_t number = 0;
  std::vector<SFunction> methods;
};

struct SVariable {
  int32_t kind = 0;
  std::string name;
  int32_t range[4] = {0, 1, 0, 1};
  int32_t slotIndex = 0;
  SType type;
  int32_t functionNumber = -1;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
};

struct SSourceFile {
  std::string name;
  std::string text;  // empty: stored with length 0
  std::vector<int32_t> lines;
  std::vector<SVariable> declarations;
};

struct SDebugInfo {
  int32_t version = 7;
  std::vector<SSourceFile> files;
  std::vector<SFunction> functions;
  std::vector<SStruct> structs;
  std::vector<std::pair<std::string, int32_t>> intConstants;
  std::vector<std::pair<std::string, float>> floatConstants;
  std::vector<std::pair<std::string, std::string>> stringConstants;
  std::vector<std::pair<std::string, int32_t>> boolConstants;
};

// Little-endian field writer.
class CBytes {
public:
  CBytes& Int32(int32_t value);
  CBytes& Float(float value);
  CBytes& CString(const std::string& text);  // the text and a zero byte
  CBytes& Tag(const char* tag);              // four bytes
  CBytes& Raw(const Bytes& bytes);
  const Bytes& Data() const { return m_data; }

private:
  Bytes m_data;
};

void WriteType(CBytes& out, const SType& type, int32_t version);
void WriteFunction(CBytes& out, const SFunction& function, int32_t version);
void WriteVariable(CBytes& out, const SVariable& variable, int32_t version);

// The uncompressed body of sections 1 to 6.
Bytes WriteBody(const SDebugInfo& info);

// The header for `version` with the given sizes, followed by `compressed`.
Bytes WrapCompressed(int32_t version, const Bytes& compressed, int32_t compressedSize, int32_t bodySize);
// A whole file around a body: the body compressed, both sizes true.
Bytes WrapBody(int32_t version, const Bytes& body);
// A whole, sound file.
Bytes WriteFile(const SDebugInfo& info);

// A small program's debug information in the given version: two source
// files (the second without text), functions with and without arguments, a
// struct with a method, declarations of every kind and (version 7 and up)
// one constant of each kind.  Tests read it back through the reader.
SDebugInfo SampleInfo(int32_t version);

}  // namespace debugawriter
