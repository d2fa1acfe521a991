// extfwrite: writes a compiled EX file from definitions given on the command
// line (UTF-8; stored as Shift-JIS).
//   extfwrite <output> <kind>:<name>=<value> ...   kind: int, float, string
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/sjis.h"
#include "tests/support/extfwriter.h"

namespace {

bool ParseDefinition(const std::string& argument, extfwriter::SRecord& record) {
  const size_t colon = argument.find(':');
  const size_t equals = argument.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || equals == std::string::npos || equals == colon + 1)
    return false;
  const std::string kind = argument.substr(0, colon);
  std::string name;
  std::string value;
  if (!common::UTF8ToSJIS(name, argument.substr(colon + 1, equals - colon - 1)) ||
      !common::UTF8ToSJIS(value, argument.substr(equals + 1)))
    return false;
  record.name = name;
  char* end = nullptr;
  if (kind == "int") {
    record.value = extfwriter::Int(static_cast<int32_t>(std::strtol(value.c_str(), &end, 0)));
  } else if (kind == "float") {
    record.value = extfwriter::Float(std::strtof(value.c_str(), &end));
  } else if (kind == "string") {
    record.value = extfwriter::String(value);
    return true;
  } else {
    return false;
  }
  return end && *end == '\0' && !value.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: extfwrite <output> <int|float|string>:<name>=<value> ...\n");
    return 2;
  }
  extfwriter::SFile file;
  for (int i = 2; i < argc; ++i) {
    extfwriter::SRecord record;
    if (!ParseDefinition(argv[i], record)) {
      std::fprintf(stderr, "extfwrite: cannot use the definition %s\n", argv[i]);
      return 2;
    }
    file.records.push_back(std::move(record));
  }
  const extfwriter::Bytes bytes = extfwriter::WriteFile(file);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "extfwrite: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
