/*
 * Tests how file bytes become a CAinFile. A file is a 16-byte header, holding four magic letters,
 * a zero word, the body's raw size and its packed size, followed by a zlib stream. The body inside
 * is a run of four-letter tagged chunks, and after parsing the verifier checks that code and
 * tables refer only to what exists. The fixtures load under the name code.ain, which the notices
 * quote, and return success together with the notices raised. Tests run from header and chunk
 * failures through every truncation point and inflated counts to verifier reasons, loading by
 * path, and files too large to take into memory.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/vm/program/programfixtures.h"
#include "vm/program/verifier.h"

namespace qeb43vm {
namespace {

using ainwriter::Bytes;
using ainwriter::CBodyWriter;
using testing::LoadBody;
using testing::LoadBytes;
using testing::LoadSource;
using testing::Sjis;

// A small sound program: one function that returns.
const char* const kMinimal = R"(
main Main
func Main void
  Return
end
)";

// A complete file, header and packed body, of the one-function program above.
Bytes MinimalFile() { return ainwriter::WriteFile(testing::Assemble(kMinimal)); }

// Builds the 16-byte header by hand so that each field can be set wrong on its own.
Bytes Header(const char magic[4], uint32_t zero, uint32_t raw, uint32_t packed) {
  CBodyWriter w;
  w.Raw({uint8_t(magic[0]), uint8_t(magic[1]), uint8_t(magic[2]), uint8_t(magic[3])})
      .UInt32(zero)
      .UInt32(raw)
      .UInt32(packed);
  return w.Data();
}

// a is taken by value so that the result can grow from it.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AinLoader, WrittenProgramsLoad) {
  const auto loaded = LoadBytes(MinimalFile());
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.notices.empty());
  // The only function, Main, is the main one.
  EXPECT_EQ(loaded.image->GetMainFunction(), 0);
}

TEST(AinLoader, EmptyBodyIsAnEmptyProgram) {
  const auto loaded = LoadBody({});
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.image->GetFunctions().empty());
  EXPECT_EQ(loaded.image->GetMainFunction(), -1);
  // A body with no chunks loads, with no main function and game version 100.
  EXPECT_EQ(loaded.image->GetGameVersion(), 100);
}

TEST(AinLoader, FileAndChunkFailuresShowTheirMessages) {
  const Bytes good = MinimalFile();
  // A stored zlib stream of a body holding only VERS 14. Its raw size is 8 bytes: the tag and one
  // word, which is why the header rows below declare 8.
  const Bytes packed = ainwriter::ZlibStore(CBodyWriter().Tag("VERS").Int32(14).Data());
  Bytes badZlib = packed;
  badZlib[badZlib.size() - 1] ^= 0xFF;  // adler-32 no longer matches
  // Wraps a hand-written body into a whole file with WrapBody, so these rows fail on their chunks.
  auto body = [](const std::function<void(CBodyWriter&)>& write) {
    CBodyWriter w;
    write(w);
    return ainwriter::WrapBody(w.Data());
  };
  struct SRow {
    const char* what;
    Bytes file;
    std::string notice;  // empty: fails without a message of its own
  };
  const std::string readFailed = Sjis("AINファイル【 code.ain 】\nの読み込みに失敗しました");
  const std::string wrongHeader =
      Sjis("AINファイル【 code.ain 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります");
  const std::string expandFailed = Sjis("AINファイル【 code.ain 】\nの展開に失敗しました");
  // Fewer than 16 bytes cannot be read. Letters other than AI2, or a non-zero second word, are
  // refused as a possibly old file. A packed size past the file's end, a broken stream, or a raw
  // size that is too large, above 0x7FFFFFFF or smaller than the stream all fail to expand.
  // Version 13 is refused, ABCD is an unknown tag, and three bytes are too few for a tag.
  const SRow rows[] = {
      {"15-byte file", Bytes(good.begin(), good.begin() + 15), readFailed},
      {"empty file", {}, readFailed},
      {"wrong letters", Concat(Header("AI3\0", 0, 8, uint32_t(packed.size())), packed), wrongHeader},
      {"second word not 0", Concat(Header("AI2\0", 1, 8, uint32_t(packed.size())), packed), wrongHeader},
      {"packed size beyond the file", Concat(Header("AI2\0", 0, 8, uint32_t(packed.size() + 1)), packed), expandFailed},
      {"corrupt zlib stream", Concat(Header("AI2\0", 0, 8, uint32_t(badZlib.size())), badZlib), expandFailed},
      {"raw size too large for the packed bytes",
       Concat(Header("AI2\0", 0, 0x7FFFFFF0u, uint32_t(packed.size())), packed), expandFailed},
      {"raw size above the signed range", Concat(Header("AI2\0", 0, 0xFFFFFFF0u, uint32_t(packed.size())), packed),
       expandFailed},
      {"raw size smaller than the stream", Concat(Header("AI2\0", 0, 4, uint32_t(packed.size())), packed),
       expandFailed},
      {"file cut inside the stream", Bytes(good.begin(), good.end() - 3), expandFailed},
      {"version 13", body([](CBodyWriter& w) { w.Tag("VERS").Int32(13); }),
       Sjis("このAINファイルのバージョン【 13 】は対応していません")},
      {"unknown tag", body([](CBodyWriter& w) { w.Tag("VERS").Int32(14).Tag("ABCD").Int32(0); }),
       Sjis("AINファイル【 code.ain 】の中に解析不能なチャンク【 ABCD 】が現れました")},
      {"three bytes where a tag starts", body([](CBodyWriter& w) {
         w.Tag("VERS").Int32(14).Raw({'M', 'A', 'I'});
       }),
       Sjis("AINファイル【 code.ain 】でチャンク解析に失敗しました")},
      {"message reserved field 1", body([](CBodyWriter& w) { w.Tag("MSG1").Int32(1).Int32(1).Int32(1).Raw({'a'}); }),
       ""},
      {"chunk repeated", body([](CBodyWriter& w) { w.Tag("MAIN").Int32(-1).Tag("MAIN").Int32(-1); }), ""},
      {"string switch case beyond the strings", body([](CBodyWriter& w) {
         // One string case with value 5 and target 0, written before the STR0 chunk that follows
         // it, so the check takes effect only once the strings are read.
         w.Tag("SWI0").Int32(1).Int32(kSwitchString).Int32(-1).Int32(1).Int32(5).Int32(0);
         // Five strings give indexes 0 to 4, so case value 5 has no string.
         w.Tag("STR0").Int32(5);
         for (int i = 0; i < 5; ++i)
           w.String("s");
       }),
       Sjis("switchテーブル生成に失敗しました")},
      {"string switch without strings",
       body([](CBodyWriter& w) { w.Tag("SWI0").Int32(1).Int32(kSwitchString).Int32(-1).Int32(1).Int32(0).Int32(0); }),
       Sjis("switchテーブル生成に失敗しました")},
  };
  for (const SRow& row : rows) {
    const auto loaded = LoadBytes(row.file);
    EXPECT_FALSE(loaded.ok) << row.what;
    // The MSG1 row with 1 in its reserved word and the repeated MAIN fail without raising any
    // notice.
    if (row.notice.empty()) {
      EXPECT_TRUE(loaded.notices.empty()) << row.what;
    } else {
      ASSERT_EQ(loaded.notices.size(), 1u) << row.what;
      EXPECT_EQ(loaded.notices[0], row.notice) << row.what;
    }
  }
}

TEST(AinLoader, HeaderDetailsThatAreAccepted) {
  Bytes file = MinimalFile();
  file[3] = 0x7F;        // the fourth byte is not checked
  file.push_back(0xEE);  // bytes after the stream are ignored
  EXPECT_TRUE(LoadBytes(file).ok);
  EXPECT_TRUE(LoadBody(CBodyWriter().Tag("MAIN").Int32(-1).Data()).ok) << "a body without VERS loads";
}

TEST(AinLoader, NativeFunctionsTakeAtMost26Arguments) {
  hllbinder::CScopedProbeLibrary probe("Lib", &testing::ProbeDispatcher);
  // Builds a file with one library, Lib, holding Many with the given number of int arguments and
  // Few with one.
  auto program = [](int arguments) {
    ainwriter::SProgram p;
    SHLLLibrary lib;
    lib.name = "Lib";
    SHLLFunction f;
    f.name = "Many";
    f.returnType = CObjType(kTypeVoid);
    f.argumentTypes.assign(arguments, CObjType(kTypeInt));
    lib.functions.push_back(f);
    lib.functions.push_back(f);
    lib.functions[1].name = "Few";
    lib.functions[1].argumentTypes.resize(1);
    p.libraries.push_back(lib);
    return ainwriter::WriteFile(p);
  };
  // Few, with its single argument, sits beside Many in both files, so only Many's count decides
  // the result.
  EXPECT_TRUE(LoadBytes(program(26)).ok);
  const auto loaded = LoadBytes(program(27));
  EXPECT_FALSE(loaded.ok);
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_EQ(loaded.notices[0], "hll [Lib] Function [Many] Over NumofParameter [27]\n");
}

// A program with every chunk filled, so that every chunk has content to cut.
ainwriter::SProgram FullProgram() {
  return testing::Assemble(R"(
gameversion 7
main Main
enum Mode
group UI
global int counter group UI
global string title
struct Point
  member int x 3
  member float y 1.5
  member string name "p"
  constructor Main
end
delegate Handler void
  arg int code
end
library Probe
  function Beep void int
end
switch Cases int default Done
  case 1 Done
end
switch Names string
  case "a" Done
end
func Main void
  arg ref int out
  local array<int> values
  Push 1
  Pop
  Message "hello"
  NewString "text"
  CallHll Probe Beep 0
Done:
  Return
end
)");
}

TEST(AinLoader, TruncationInsideAnyChunkFails) {
  hllbinder::CScopedProbeLibrary probe("Probe", &testing::ProbeDispatcher);
  // WriteBody gives the unpacked body together with the position where each chunk starts.
  const CBodyWriter full = ainwriter::WriteBody(FullProgram());
  const Bytes& body = full.Data();
  // The whole body loads, so any failure below comes from the cut.
  ASSERT_TRUE(LoadBody(body).ok);
  const auto& starts = full.ChunkStarts();
  // The writer emits 14 chunks for this program.
  ASSERT_EQ(starts.size(), 14u);
  for (size_t c = 0; c < starts.size(); ++c) {
    // A chunk ends where the next one starts, or at the body's end for the last.
    const size_t end = c + 1 < starts.size() ? starts[c + 1] : body.size();
    const std::string tag(body.begin() + starts[c], body.begin() + starts[c] + 4);
    // Inside the tag: too few bytes for a tag.
    const auto inTag = LoadBody(Bytes(body.begin(), body.begin() + starts[c] + 2));
    EXPECT_FALSE(inTag.ok) << tag;
    ASSERT_EQ(inTag.notices.size(), 1u) << tag;
    // Every chunk cut inside its tag gives the same chunk-parse notice.
    EXPECT_EQ(inTag.notices[0], Sjis("AINファイル【 code.ain 】でチャンク解析に失敗しました")) << tag;
    // Every cut inside the content, up to its last byte.
    for (size_t cut = starts[c] + 4; cut < end; ++cut) {
      // Cuts run from the first content byte to one before the chunk's end, so each leaves the
      // chunk at least one byte short; only failure is checked here, not the notice.
      const auto loaded = LoadBody(Bytes(body.begin(), body.begin() + cut));
      EXPECT_FALSE(loaded.ok) << tag << " cut at " << cut;
    }
  }
}

TEST(AinLoader, CountsLargerThanTheDataFailWithoutReserving) {
  auto body = [](const std::function<void(CBodyWriter&)>& write) {
    CBodyWriter w;
    write(w);
    return w.Data();
  };
  struct SRow {
    const char* what;
    Bytes body;
  };
  // Each body claims more records or bytes than follow it, from CODE's length of 0xFFFFFFFF over
  // two bytes, through OBJG's 3 groups over one name and FUNC's 1000 functions over four bytes, to
  // counts of 0x7FFFFFFF over a single record. Negative counts in MSG1, in FUNC's variables, in
  // STR0 and in a switch's cases fail as well.
  const SRow rows[] = {
      {"code length", body([](CBodyWriter& w) {
         w.Tag("CODE").UInt32(0xFFFFFFFFu).Raw({1, 0});
       })},
      {"message count", body([](CBodyWriter& w) { w.Tag("MSG1").Int32(0x7FFFFFFF).Int32(0).Int32(0); })},
      {"negative message count", body([](CBodyWriter& w) { w.Tag("MSG1").Int32(-2).Int32(0); })},
      {"message length", body([](CBodyWriter& w) {
         w.Tag("MSG1").Int32(1).Int32(0).Int32(0x7FFFFFFF).Raw({1, 2});
       })},
      {"negative message length", body([](CBodyWriter& w) { w.Tag("MSG1").Int32(1).Int32(0).Int32(-1); })},
      {"function count", body([](CBodyWriter& w) { w.Tag("FUNC").Int32(1000).UInt32(0); })},
      {"variable count", body([](CBodyWriter& w) {
         // A function record complete up to a variable count of 0x7FFFFFFF, followed by only eight
         // bytes.
         w.Tag("FUNC").Int32(1).UInt32(0).String("f").Type(CObjType(0)).Int32(0).Int32(0x7FFFFFFF).Int32(0).UInt32(0);
       })},
      {"negative variable count", body([](CBodyWriter& w) {
         w.Tag("FUNC").Int32(1).UInt32(0).String("f").Type(CObjType(0)).Int32(0).Int32(-5).Int32(0).UInt32(0);
       })},
      {"struct interfaces",
       body([](CBodyWriter& w) { w.Tag("STRT").Int32(1).String("S").Int32(0x40000000).Int32(0); })},
      {"string count", body([](CBodyWriter& w) { w.Tag("STR0").Int32(0x7FFFFFFF).String("a"); })},
      {"negative string count", body([](CBodyWriter& w) { w.Tag("STR0").Int32(-1); })},
      {"group count", body([](CBodyWriter& w) { w.Tag("OBJG").Int32(3).String("a"); })},
      {"enum count", body([](CBodyWriter& w) { w.Tag("ENUM").Int32(0x10000).String("a"); })},
      {"switch cases",
       body([](CBodyWriter& w) { w.Tag("SWI0").Int32(1).Int32(2).Int32(-1).Int32(0x7FFFFFFF).Int32(1); })},
      {"negative switch cases", body([](CBodyWriter& w) { w.Tag("SWI0").Int32(1).Int32(2).Int32(-1).Int32(-1); })},
      {"library functions", body([](CBodyWriter& w) { w.Tag("HLL0").Int32(1).String("L").Int32(0x7FFFFFFF); })},
      {"delegate count", body([](CBodyWriter& w) { w.Tag("DELG").Int32(0).Int32(0x7FFFFFFF).String("d"); })},
      {"sub-type count", body([](CBodyWriter& w) {
         // A global whose array type claims 0x7FFFFFFF sub-types, with nothing after.
         w.Tag("GLOB").Int32(1).String("g").String("").Int32(kTypeArray).Int32(-1).Int32(0x7FFFFFFF);
       })},
  };
  for (const SRow& row : rows)
    EXPECT_FALSE(LoadBody(row.body).ok) << row.what;
}

// Unlike the counts above, a record count with the top bit set in FUNC, STRT, HLL0 or SWI0, or a
// negative one in GLOB or in DELG's second word, reads as no records, and the rest of the body
// still loads.
TEST(AinLoader, CountsWithTheTopBitSetReadNoRecords) {
  // Each chunk here has only its count words, so reading even one record would run out of data.
  const Bytes body = CBodyWriter()
                         .Tag("FUNC")
                         .Int32(int32_t(0x80000000u))
                         .Tag("STRT")
                         .Int32(int32_t(0x80000000u))
                         .Tag("HLL0")
                         .Int32(int32_t(0x80000000u))
                         .Tag("SWI0")
                         .Int32(int32_t(0x80000000u))
                         .Tag("GLOB")
                         .Int32(-3)
                         .Tag("DELG")
                         .Int32(99)
                         .Int32(-1)
                         .Tag("MAIN")
                         .Int32(-1)
                         .Data();
  const auto loaded = LoadBody(body);
  EXPECT_TRUE(loaded.ok);
  // The FUNC chunk produced no functions.
  EXPECT_TRUE(loaded.image->GetFunctions().empty());
}

// Programs the verifier must refuse; `fragment` names the check in its reason.
TEST(AinLoader, VerifierRefusesCodeAndTablesThatNameWhatDoesNotExist) {
  using Mutate = std::function<void(ainwriter::SProgram&)>;
  // Used by rows that need no edit after assembly.
  const Mutate none = [](ainwriter::SProgram&) {};
  struct SRow {
    const char* what;
    std::string source;
    Mutate mutate;
    const char* fragment;
  };
  // With one one-operand instruction, F's code runs FunctionBegin from 0 to 6, the instruction
  // from 6 to 12 and FunctionEnd from 12 to 18, so Jump 18 is the end of the code, not an
  // instruction. Jump 8 lands inside Push 1, and CallDelegate's 7 lands inside CallDelegate
  // itself. The index rows name one past what exists: function 1 of one, string 1 of one, and
  // message, switch, struct and delegate type 0 of none.
  const SRow rows[] = {
      {"jump beyond the code", "func F void\n Jump 4096\n Return\nend\n", none, "Jump"},
      {"jump to the code end", "func F void\n Jump 18\nend\n", none, "Jump"},
      {"jump inside an instruction", "func F void\n Push 1\n Jump 8\n Return\nend\n", none, "Jump"},
      {"negative jump", "func F void\n JumpIfZero -6\n Return\nend\n", none, "JumpIfZero"},
      {"delegate loop end inside an instruction",
       "delegate D void\nend\nfunc F void\n CallDelegate D 7\n Return\nend\n", none, "CallDelegate"},
      {"unknown opcode", "func F void\n raw16 2\n Return\nend\n", none, "undefined opcode 2"},
      {"opcode above the table", "func F void\n raw16 273\n Return\nend\n", none, "undefined opcode 273"},
      {"last instruction cut", "func F void\n Return\nend\n", [](ainwriter::SProgram& p) { p.code.push_back(0); },
       "truncated"},
      {"code falls off its end", "func F void\n Return\nend\n",
       [](ainwriter::SProgram& p) {
         // The code becomes a lone Push with nothing after it, and the function starts at 0
         // because there is no FunctionBegin.
         p.code = ainwriter::CCodeWriter().Op(Push, {1}).Code();
         p.functions[0].codeOffset = 0;
       },
       "code ends with Push"},
      {"call of a missing function", "func F void\n CallFunc 1\n Return\nend\n", none, "CallFunc"},
      {"string out of range", "string \"a\"\nfunc F void\n NewString 1\n Return\nend\n", none, "NewString"},
      {"message out of range", "func F void\n Message 0\n Return\nend\n", none, "Message"},
      {"switch table out of range", "func F void\n Switch 0\n Return\nend\n", none, "Switch"},
      {"struct out of range", "func F void\n NewStruct 0 -1\n Return\nend\n", none, "NewStruct"},
      {"delegate type out of range", "func F void\n NewDelegate\n PrepareCallDelegate 0\n Return\nend\n", none,
       "PrepareCallDelegate"},
      {"library function out of range", "library L\n function A void\nend\nfunc F void\n CallHll 0 1 0\n Return\nend\n",
       none, "CallHll"},
      {"library out of range", "func F void\n CallHll 0 0 0\n Return\nend\n", none, "CallHll"},
      {"switch case inside an instruction",
       "switch T int\n case 1 Mid\nend\nfunc F void\nMid:\n Push 1\n Return\nend\n",
       [](ainwriter::SProgram& p) { p.switches[0].cases[0].second += 2; }, "switch 0: case 1"},
      {"switch default outside the code", "switch T int default Mid\nend\nfunc F void\nMid:\n Return\nend\n",
       [](ainwriter::SProgram& p) { p.switches[0].defaultOffset = 1000; }, "switch 0: default"},
      {"main out of range", "main 3\nfunc F void\n Return\nend\n", none, "main"},
      {"struct index in a type", "func F void\n local type:13 s\n Return\nend\n",
       [](ainwriter::SProgram& p) { p.functions[0].variables[0].type.SetIndex(0); }, "type index"},
      {"enum index in a global", "enum E\nglobal E g\nfunc F void\n Return\nend\n",
       [](ainwriter::SProgram& p) { p.globals[0].type.SetIndex(1); }, "type index"},
      {"group out of range", "global int g group 2\nfunc F void\n Return\nend\n", none, "group"},
      {"constructor out of range", "struct S\n constructor 5\nend\nfunc F void\n Return\nend\n", none, "constructor"},
      {"more argument words than variables", "func F void\n arg int a\n Return\nend\n",
       [](ainwriter::SProgram& p) { p.functions[0].argumentCount = 2; }, "argument count"},
  };
  for (const SRow& row : rows) {
    ainwriter::SProgram program;
    std::string error;
    // Every source must assemble, so the failure can only come from the edit and the verifier.
    ASSERT_TRUE(ainassembler::Assemble(row.source, program, error)) << row.what << ": " << error;
    row.mutate(program);
    const auto loaded = LoadBytes(ainwriter::WriteFile(program));
    EXPECT_FALSE(loaded.ok) << row.what;
    std::string reason;
    // The verifier run directly on the refused image refuses it again and gives its reason.
    EXPECT_FALSE(VerifyProgram(*loaded.image, &reason)) << row.what;
    EXPECT_NE(reason.find(row.fragment), std::string::npos) << row.what << ": " << reason;
    // The loader's one notice carries the reason to the user.
    ASSERT_EQ(loaded.notices.size(), 1u) << row.what;
    // The notice is the verification prefix followed by exactly this reason.
    EXPECT_EQ(loaded.notices[0], Sjis("AINファイル【 code.ain 】の検証に失敗しました\n") + reason) << row.what;
  }
}

TEST(AinLoader, VerifierReasonNamesTheFunctionAndTheCodeOffset) {
  // The faulty instruction lies in the second function: its name and the
  // instruction's offset (behind F's two instructions and G's Push) are told.
  ainwriter::SProgram program =
      testing::Assemble("func F void\n Push 1\n Return\nend\nfunc G void\n Push 2\n Jump 4096\n Return\nend\n");
  // The offset in the reason is counted from the start of all code, not from G's start.
  const int32_t jumpOffset = program.functions[1].codeOffset + 6;
  const auto loaded = LoadBytes(ainwriter::WriteFile(program));
  EXPECT_FALSE(loaded.ok);
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_NE(loaded.notices[0].find("function G, code offset " + std::to_string(jumpOffset) + ": Jump"),
            std::string::npos)
      << loaded.notices[0];
}

TEST(AinLoader, FunctionStartInsideAnInstructionIsRefused) {
  ainwriter::SProgram program = testing::Assemble("func F void\n Push 7\n Return\nend\n");
  // One byte past its start lands inside Push 7, where no instruction begins.
  program.functions[0].codeOffset += 1;
  std::string reason;
  const auto loaded = LoadBytes(ainwriter::WriteFile(program));
  EXPECT_FALSE(loaded.ok);
  EXPECT_FALSE(VerifyProgram(*loaded.image, &reason));
  EXPECT_NE(reason.find("code offset"), std::string::npos) << reason;
}

// Through LoadProgramFromBytes, a failed parse raises a second, general notice after the loader's
// own, under the given file name; a success raises none.
TEST(AinLoader, LoadProgramAddsTheParseFailureNotice) {
  ainwriter::SProgram program = testing::Assemble("func F void\n Jump 4096\n Return\nend\n");
  const Bytes file = ainwriter::WriteFile(program);
  CAinFile image;
  CRecordingNoticeSink sink;
  EXPECT_FALSE(LoadProgramFromBytes(image, file.data(), file.size(), "game.ain", sink));
  ASSERT_EQ(sink.Texts().size(), 2u);
  // Only the start is compared, because the verifier's reason follows the prefix.
  EXPECT_EQ(sink.Texts()[0].rfind(Sjis("AINファイル【 game.ain 】の検証に失敗しました\n"), 0), 0u);
  EXPECT_EQ(sink.Texts()[1], Sjis("AINファイル【 game.ain 】の解析に失敗しました"));

  sink.Clear();
  const Bytes version = ainwriter::WrapBody(CBodyWriter().Tag("VERS").Int32(15).Data());
  CAinFile second;
  EXPECT_FALSE(LoadProgramFromBytes(second, version.data(), version.size(), "game.ain", sink));
  ASSERT_EQ(sink.Texts().size(), 2u);
  // Version 15 is refused with its own notice before the general one.
  EXPECT_EQ(sink.Texts()[0], Sjis("このAINファイルのバージョン【 15 】は対応していません"));
  EXPECT_EQ(sink.Texts()[1], Sjis("AINファイル【 game.ain 】の解析に失敗しました"));

  sink.Clear();
  CAinFile third;
  const Bytes good = MinimalFile();
  EXPECT_TRUE(LoadProgramFromBytes(third, good.data(), good.size(), "game.ain", sink));
  EXPECT_TRUE(sink.Texts().empty());
}

TEST(AinLoader, LoadReadsTheFileByName) {
  // Writes the minimal file to a temporary path and loads it by name. The file is then removed so
  // that the second load finds nothing.
  const std::string path = ::testing::TempDir() + "/loader_code.ain";
  {
    const Bytes file = MinimalFile();
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
  CAinFile image;
  CRecordingNoticeSink sink;
  EXPECT_TRUE(CAinLoader(image, sink).Load(path));
  EXPECT_EQ(image.GetMainFunction(), 0);
  std::remove(path.c_str());

  CAinFile missing;
  EXPECT_FALSE(CAinLoader(missing, sink).Load(path));
  ASSERT_EQ(sink.Texts().size(), 1u);
  // The notice quotes the path given to Load where the fixtures' notices say code.ain.
  EXPECT_EQ(sink.Texts()[0], Sjis("AINファイル【 ") + path + Sjis(" 】\nの読み込みに失敗しました"));
}

// The peak resident size of this process so far.
int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The count is multiplied by 1024, treating ru_maxrss as kilobytes.
  return int64_t(usage.ru_maxrss) * 1024;
}

// Files that ask for more than a program may have fail with their own
// message before memory is taken for what they ask: a 4 GB (sparse) file,
// and a 2 MB file whose header declares a 2 GB body.
TEST(AinLoader, OversizedFilesAndBodiesFailWithoutTakingTheirMemory) {
  const std::string sparse = ::testing::TempDir() + "/loader_sparse.ain";
  const std::string declares = ::testing::TempDir() + "/loader_declares.ain";
  {
    FILE* f = fopen(sparse.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const Bytes start = MinimalFile();
    fwrite(start.data(), 1, start.size(), f);
    // Past the written start, the file's size is set only by ftruncate, so the file takes little
    // disk while reporting about 4 GB.
    ASSERT_EQ(ftruncate(fileno(f), 4000000000LL), 0);
    fclose(f);
    // 2u << 20 gives 2 MiB of zeros after a header whose raw size 0x7F000000 is close to 2 GB.
    const Bytes big = Concat(Header("AI2\0", 0, 0x7F000000u, 2u << 20), Bytes(2u << 20, 0));
    f = fopen(declares.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(big.data(), 1, big.size(), f);
    fclose(f);
  }
  // The rows refer to the path strings, which outlive the loop.
  const struct {
    const std::string& path;
    const char* message;
  } rows[] = {
      {sparse, "の読み込みに失敗しました"},
      {declares, "の展開に失敗しました"},
  };
  for (const auto& row : rows) {
    // Peak resident size only grows, so the difference shows how far this load pushed it. Under 64
    // MiB means neither the file nor the declared body was taken into memory.
    const int64_t peakBefore = PeakResidentBytes();
    CAinFile image;
    CRecordingNoticeSink sink;
    // Each file must fail with exactly one notice, the one its row gives.
    EXPECT_FALSE(CAinLoader(image, sink).Load(row.path));
    ASSERT_EQ(sink.Texts().size(), 1u) << row.path;
    EXPECT_EQ(sink.Texts()[0], Sjis("AINファイル【 ") + row.path + Sjis(" 】\n") + Sjis(row.message));
    EXPECT_LT(PeakResidentBytes() - peakBefore, int64_t(64) << 20) << row.path;
  }
  std::remove(sparse.c_str());
  std::remove(declares.c_str());
}

}  // namespace
}  // namespace qeb43vm
