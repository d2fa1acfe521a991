// extfwrite: writes a compiled EX file.
//   extfwrite <output> <input>...
// Each input is an EX text file (UTF-8; read as Shift-JIS text, no includes)
// or a definition <int|float|string>:<name>=<value> (UTF-8).  Definitions
// are entered in order; a name given twice is refused.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/text/textanalyser.h"
#include "tests/support/extfwriter.h"

namespace {

// The whole file is read as bytes and converted from UTF-8 to Shift-JIS. A false result, for a
// file that cannot be opened or converted, makes main treat the argument as a definition.
bool ReadText(const char* path, std::string& sjis) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream utf8;
  utf8 << in.rdbuf();
  return common::UTF8ToSJIS(sjis, utf8.str());
}

// The '=' is searched for from the colon onward, so "int:a=b=c" gives the name "a" and the value
// "b=c". A missing colon, a missing '=', an empty name or a name already in the set is refused.
bool AddDefinition(const std::string& argument, exfile::CDefineDataFactory& set) {
  const size_t colon = argument.find(':');
  const size_t equals = argument.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || equals == std::string::npos || equals == colon + 1)
    return false;
  const std::string kind = argument.substr(0, colon);
  std::string name;
  std::string value;
  if (!common::UTF8ToSJIS(name, argument.substr(colon + 1, equals - colon - 1)) ||
      !common::UTF8ToSJIS(value, argument.substr(equals + 1)) || set.Find(name))
    return false;
  exfile::CDefineData* record = set.GetOrCreate(name, exfile::kNoLine);
  // For a kind other than string, int or float, end stays null, so the result is false.
  char* end = nullptr;
  if (kind == "string") {
    record->SetType(exfile::kTypeString);
    record->SetString(value);
    return true;
  }
  if (kind == "int") {
    record->SetType(exfile::kTypeInt);
    // With base 0, strtol also takes hex and octal prefixes, so "0x10" gives 16. The value must be
    // non-empty and parsed to its end.
    record->SetInt(static_cast<int32_t>(std::strtol(value.c_str(), &end, 0)));
  } else if (kind == "float") {
    record->SetType(exfile::kTypeFloat);
    record->SetFloat(std::strtof(value.c_str(), &end));
  }
  return end && *end == '\0' && !value.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: extfwrite <output> <EX text file | int|float|string:name=value> ...\n");
    return 2;
  }
  exfile::CDefineDataFactory set;
  for (int i = 2; i < argc; ++i) {
    std::string text;
    // Any argument that can be read as a file is analysed as EX text; only one that cannot be read
    // is tried as a definition.
    if (ReadText(argv[i], text)) {
      std::string log;
      exfile::CEXTextAnalyser analyser(&log);
      // On failure the analyser's Shift-JIS log is converted back to UTF-8 for stderr.
      if (!analyser.AnalyseImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), set, nullptr)) {
        std::string utf8;
        common::SJISToUTF8(utf8, log);
        std::fprintf(stderr, "extfwrite: %s:\n%s", argv[i], utf8.c_str());
        return 1;
      }
    } else if (!AddDefinition(argv[i], set)) {
      std::fprintf(stderr, "extfwrite: cannot use the definition %s\n", argv[i]);
      return 2;
    }
  }
  extfwriter::SFile file;
  // The records are taken from the set only after every input has been entered, in the order
  // given. With no inputs, the set is empty.
  file.records = extfwriter::RecordsFromSet(set);
  const extfwriter::Bytes bytes = extfwriter::WriteFile(file);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "extfwrite: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
