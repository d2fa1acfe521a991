// Loader of compiled program files ("AI2"): header, one zlib body, fourteen
// tagged chunks.  Fills a program image, verifies that every number the code
// and the tables can name exists, binds the native libraries and builds the
// function signatures.
//
// Damaged files are refused without a message of the loader's own (the
// caller's parse-failure notice follows): a field cut short, a negative count
// or length, a count larger than the data can hold (records are read one by
// one, nothing is reserved from a count), a table chunk that occurs twice, and
// anything the verifier (vm/program/verifier.h) refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {

class CAinFile;
class INoticeSink;
class IPluginExports;

class CAinLoader {
public:
  // The required version of the body's "VERS" chunk.
  static constexpr int32_t kVersion = 14;
  // A program's body may declare at most this many bytes, and its file may
  // hold at most as many; anything bigger is refused before memory is
  // reserved for it.
  static constexpr uint32_t kMaxBodyBytes = 256u << 20;

  // `exports` may be null (no plug-in modules).
  CAinLoader(CAinFile& image, INoticeSink& notices, IPluginExports* exports = nullptr);

  // Reads the named file and loads it.  True on success; on failure the
  // loader's own message (if the failure has one) went to the sink and the
  // image may be partly filled.
  bool Load(const std::string& fileName);
  // The same from the file's bytes; `fileName` only names it in messages.
  bool LoadFromBytes(const uint8_t* data, size_t size, const std::string& fileName);

private:
  // The inflated body of a file's bytes; false after the loader's message.
  bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& body);
  bool LoadBody(const uint8_t* body, size_t size);
  bool BuildStringCases();
  void BuildSignatures();

  CAinFile& m_image;
  INoticeSink& m_notices;
  IPluginExports* m_exports;
  std::string m_fileName;
};

// What the machine does at start: load the program and, when that fails,
// show "AINファイル【 name 】の解析に失敗しました" (after the loader's own
// message, if any).  The machine shows nothing more itself.
bool LoadProgram(CAinFile& image, const std::string& fileName, INoticeSink& notices, IPluginExports* exports = nullptr);
bool LoadProgramFromBytes(CAinFile& image, const uint8_t* data, size_t size, const std::string& fileName,
                          INoticeSink& notices, IPluginExports* exports = nullptr);

}  // namespace qeb43vm
