// Shared helpers of the program tests: load written or assembled programs
// with a recording notice sink, and a fake set of loaded plug-in modules.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"

namespace qeb43vm::testing {

// Converts a UTF-8 source literal to Shift JIS, so expected texts built with it compare byte for
// byte with the recorded notices.
inline std::string Sjis(const char* utf8) { return common::SJISFromUTF8Literal(utf8); }

// Modules by name, each with the names of its exports.
class CFakePluginExports final : public IPluginExports {
public:
  // Assigning through operator[] replaces the export set of a module that is already present,
  // which the binder test uses to add an export.
  void AddModule(const std::string& name, std::set<std::string> exports) { m_modules[name] = std::move(exports); }
  // The handle is the address of the stored set. std::map nodes do not move on later inserts, so
  // earlier handles stay usable.
  void* FindModule(const std::string& name) override {
    auto it = m_modules.find(name);
    return it == m_modules.end() ? nullptr : &it->second;
  }
  // `module` must be a handle from FindModule. A found export yields the address of its stored
  // name, which is a distinct non-null pointer; the const_cast is needed because set elements are
  // const.
  void* FindExport(void* module, const std::string& name) override {
    auto* exports = static_cast<std::set<std::string>*>(module);
    auto it = exports->find(name);
    return it == exports->end() ? nullptr : const_cast<std::string*>(&*it);
  }

private:
  std::map<std::string, std::set<std::string>> m_modules;
};

// Returns its result untouched; the tests only compare its address against the dispatcher a
// library was bound to.
inline CHLLValue* ProbeDispatcher(CHLLValue* result, int, std::vector<CHLLArg>*) { return result; }

// Keeps the image even when loading fails, so tests can inspect what was bound before the failure.
struct SLoaded {
  bool ok = false;
  std::vector<std::string> notices;
  std::unique_ptr<CAinFile> image;
};

// Each load gets a fresh image and a fresh sink. The notices are copied out before the sink goes
// out of scope.
inline SLoaded LoadBytes(const ainwriter::Bytes& bytes, IPluginExports* exports = nullptr) {
  SLoaded out;
  out.image = std::make_unique<CAinFile>();
  CRecordingNoticeSink sink;
  out.ok = CAinLoader(*out.image, sink, exports).LoadFromBytes(bytes.data(), bytes.size(), "code.ain");
  out.notices = sink.Texts();
  return out;
}

// Wraps a bare body in the file envelope before loading.
inline SLoaded LoadBody(const ainwriter::Bytes& body, IPluginExports* exports = nullptr) {
  return LoadBytes(ainwriter::WrapBody(body), exports);
}

// An assembly error is a non-fatal expectation that prints the assembler's message. The possibly
// incomplete program is still returned.
inline ainwriter::SProgram Assemble(const std::string& source) {
  ainwriter::SProgram program;
  std::string error;
  EXPECT_TRUE(ainassembler::Assemble(source, program, error)) << error;
  return program;
}

inline SLoaded LoadSource(const std::string& source, IPluginExports* exports = nullptr) {
  return LoadBytes(ainwriter::WriteFile(Assemble(source)), exports);
}

}  // namespace qeb43vm::testing
