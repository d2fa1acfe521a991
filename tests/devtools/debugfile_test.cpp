/*
 * Checks CDebugFile, the reader of compressed debug-information files. Samples of versions 3 to 8
 * from the test writer read back, line tables map addresses to lines and back, and damaged
 * headers, truncation, inflated counts and deep type nesting are refused with debug mode left off.
 * A second group uses LoadDebugInfo and LoadFile on a temporary game folder. It covers the name
 * derived from the program name, a missing file, an unreadable one that writes a notice, and a
 * failed reload that clears earlier contents. Bodies are built with chained CBytes calls in file
 * order and wrapped into whole files by WrapBody.
 */
#include "devtools/debugfile/debugfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/support/debugawriter.h"
#include "tests/support/tempfolder.h"

namespace {

using debugawriter::Bytes;
using debugawriter::CBytes;
using debugawriter::SDebugInfo;
using debugawriter::SType;
using debugfile::CDebugFile;

// Loads a byte vector from memory; false means the input was refused.
bool Load(CDebugFile& file, const Bytes& bytes) { return file.LoadFromMemory(bytes.data(), bytes.size()); }

// A v7 body that is sound up to the point a test damages: one file with one
// line, then whatever the test appends.
Bytes BodyWithOneFile(const CBytes& rest) {
  CBytes out;
  out.Int32(1).Int32(1).Int32(0);  // one file, one line at address 0
  out.CString("a.jaf").Int32(0);   // its name, no text
  // The caller's bytes start where the function count is read.
  out.Raw(rest.Data());
  return out.Data();
}

// ---------------------------------------------------------------------------
// Sound files

class DebugFileVersions : public ::testing::TestWithParam<int32_t> {};

TEST_P(DebugFileVersions, SampleReadsBack) {
  const int32_t version = GetParam();
  CDebugFile file;
  // Writes the sample for this version and loads it back from memory.
  ASSERT_TRUE(Load(file, debugawriter::WriteFile(debugawriter::SampleInfo(version))));
  EXPECT_TRUE(file.IsDebugMode());
  EXPECT_TRUE(file.IsLoaded());

  // Files, names and texts.
  ASSERT_EQ(file.GetSourceFileCount(), 2);
  EXPECT_STREQ(file.GetSourceFileName(0), "main.jaf");
  EXPECT_STREQ(file.GetSourceFileName(1), "point.jaf");
  EXPECT_EQ(file.GetSourceFileName(2), nullptr);
  IMemory* text = file.GetSourceText(0);
  ASSERT_NE(text, nullptr);
  const std::string expectedText = "int g_count;\nvoid main()\n{\n}\n";
  // The size counts an added terminating NUL: the 29 text bytes read back as 30.
  ASSERT_EQ(text->GetSize(), static_cast<int32_t>(expectedText.size() + 1));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetData())), expectedText);  // NUL added
  EXPECT_EQ(file.GetSourceText(1), nullptr);                                             // stored with length 0

  // Functions: declaration texts are stored from version 5 and built from
  // the argument lists before; both give the same text here.
  ASSERT_EQ(file.GetFunctionCount(), 3);
  EXPECT_STREQ(file.GetFunction(0)->GetDeclaration(), "main()");
  EXPECT_STREQ(file.GetFunction(1)->GetDeclaration(), "Move(int dx, Point p)");
  EXPECT_STREQ(file.GetFunction(1)->GetLocationText(), "main.jaf");
  EXPECT_EQ(file.GetFunction(1)->GetLocationNumber(), 6);
  // FindFunction compares names exactly.
  EXPECT_EQ(file.FindFunction("Move"), file.GetFunction(1));
  EXPECT_EQ(file.FindFunction("move"), nullptr);  // case matters
  EXPECT_EQ(file.GetFunction(3), nullptr);
  // Out-of-range indices, including negative ones, give null.
  EXPECT_EQ(file.GetFunction(-1), nullptr);

  // Structs and their methods (old versions skip 4 bytes before each).
  ASSERT_EQ(file.GetStructCount(), 1);
  IDebugFileStruct* point = file.GetStruct(0);
  EXPECT_STREQ(point->GetName(), "Point");
  EXPECT_STREQ(point->GetSecondText(), "point.jaf");
  ASSERT_EQ(point->GetMethodCount(), 1);
  EXPECT_STREQ(point->GetMethod(0)->GetDeclaration(), "Point@Reset()");
  EXPECT_EQ(point->GetMethod(1), nullptr);
  EXPECT_EQ(point->GetMethod(-1), nullptr);
  EXPECT_EQ(file.GetStruct(1), nullptr);

  // Declarations.
  ASSERT_EQ(file.GetVarSourceCount(0), 3);
  ASSERT_EQ(file.GetVarSourceCount(1), 1);
  EXPECT_EQ(file.GetVarSourceCount(2), 0);
  IDebugFileVarSource* global = file.GetVarSource(0, 0);
  EXPECT_EQ(global->GetKind(), IDebugFileVarSource::kGlobal);
  EXPECT_STREQ(global->GetName(), "g_count");
  EXPECT_EQ(global->GetRange1(), 1);
  EXPECT_EQ(global->GetRange2(), 0);  // stored 1, answered one below
  EXPECT_EQ(global->GetRange3(), 5);
  EXPECT_EQ(global->GetRange4(), 11);
  EXPECT_EQ(global->GetType()->GetType(), 10);
  IDebugFileVarSource* constant = file.GetVarSource(0, 2);
  // A constant declaration carries int, float and string values together.
  EXPECT_EQ(constant->GetIntValue(), 42);
  EXPECT_EQ(constant->GetFloatValue(), 1.5f);
  EXPECT_STREQ(constant->GetStringValue(), "limit");
  IDebugFileVarSource* member = file.GetVarSource(1, 0);
  EXPECT_EQ(member->GetKind(), IDebugFileVarSource::kMember);
  EXPECT_EQ(member->GetFunctionNumber(), 2);
  EXPECT_EQ(file.GetVarSource(1, 1), nullptr);
  EXPECT_EQ(file.GetVarSource(-1, 0), nullptr);

  // An array type: element lists from version 6; before, one dimension
  // repeats the array's own code one level down, whose innermost level has
  // no element.
  const qeb43vm::IDebugFileObjType* array = file.GetVarSource(0, 1)->GetType();
  EXPECT_EQ(array->GetType(), 79);
  ASSERT_EQ(array->GetSubTypeCount(), 1);
  const qeb43vm::IDebugFileObjType* element = array->GetSubType(0);
  if (version >= 6) {
    EXPECT_EQ(element->GetType(), 10);
    EXPECT_EQ(element->GetSubTypeCount(), 0);
  } else {
    EXPECT_EQ(element->GetType(), 79);
    ASSERT_EQ(element->GetSubTypeCount(), 1);
    EXPECT_EQ(element->GetSubType(0)->GetType(), 79);
    EXPECT_EQ(element->GetSubType(0)->GetSubTypeCount(), 0);
  }
  EXPECT_EQ(array->GetSubType(1), nullptr);

  // Constants exist from version 7.
  const bool constants = version >= 7;
  EXPECT_EQ(file.HasIntConstant("MAX_PARTS"), constants);
  // Before version 7, missing constants answer 0, 0.0, null and false.
  EXPECT_EQ(file.GetIntConstant("MAX_PARTS"), constants ? 64 : 0);
  EXPECT_EQ(file.GetFloatConstant("SCALE"), constants ? 0.5f : 0.0f);
  EXPECT_EQ(file.HasStringConstant("TITLE"), constants);
  if (constants) {
    EXPECT_STREQ(file.GetStringConstant("TITLE"), "sample");
  }
  EXPECT_EQ(file.GetBoolConstant("DEBUG"), constants);
}

// 6 and 8 read like their neighbours: 6 has element lists without
// constants, and there is no upper version limit.
INSTANTIATE_TEST_SUITE_P(Versions, DebugFileVersions, ::testing::Values(3, 4, 5, 6, 7, 8));

TEST(DebugFile, LineTableMapsBothWays) {
  CDebugFile file;
  ASSERT_TRUE(Load(file, debugawriter::WriteFile(debugawriter::SampleInfo(7))));
  // File 0 has 100, -1, 120, 140; file 1 has 200, 210.
  struct SCase {
    uint32_t address;
    int32_t fileIndex;
    int32_t lineIndex;
  };
  const SCase cases[] = {
      {0, -1, -1},   {99, -1, -1},  {100, 0, 0}, {119, 0, 0}, {120, 0, 2},   {139, 0, 2},
      {140, -1, -1}, {141, -1, -1}, {200, 1, 0}, {209, 1, 0}, {210, -1, -1}, {0xFFFFFFFFu, -1, -1},
  };
  for (const SCase& c : cases) {
    int32_t fileIndex = 7;
    int32_t lineIndex = 7;
    EXPECT_EQ(file.FindLineByAddress(fileIndex, lineIndex, c.address), c.fileIndex >= 0) << c.address;
    EXPECT_EQ(fileIndex, c.fileIndex) << c.address;
    EXPECT_EQ(lineIndex, c.lineIndex) << c.address;
  }

  const std::pair<int32_t, int64_t> lines[] = {{0, 100}, {1, 100}, {2, 120}, {3, 140}, {4, -1}, {-1, -1}};
  for (const auto& [line, expected] : lines) {
    uint32_t address = 0;
    EXPECT_EQ(file.GetAddressOfLine(0, line, address), expected >= 0) << line;
    if (expected >= 0) {
      EXPECT_EQ(address, static_cast<uint32_t>(expected)) << line;
    }
  }
  uint32_t address = 0;
  // File 2 and file -1 do not exist.
  EXPECT_FALSE(file.GetAddressOfLine(2, 0, address));
  EXPECT_FALSE(file.GetAddressOfLine(-1, 0, address));
}

TEST(DebugFile, LineTablesWithoutCodeAndOutOfOrderEntries) {
  // Leading lines without code map to nothing; addresses are compared
  // unsigned, so an entry above 0x7FFFFFFF still orders after small ones.
  const debugfile::CLineTable leading({-1, -1, 8, 16});
  uint32_t address = 0;
  EXPECT_FALSE(leading.GetAddress(1, address));
  ASSERT_TRUE(leading.GetAddress(3, address));
  EXPECT_EQ(address, 16u);
  int32_t line = -1;
  ASSERT_TRUE(leading.FindLine(8, line));
  EXPECT_EQ(line, 2);

  const debugfile::CLineTable high({0x10, static_cast<int32_t>(0x80000000u), -1});
  ASSERT_TRUE(high.FindLine(0x7FFFFFFFu, line));
  EXPECT_EQ(line, 0);
  EXPECT_FALSE(high.FindLine(0x80000000u, line));

  // A default table is empty, so every lookup fails.
  const debugfile::CLineTable empty;
  EXPECT_FALSE(empty.FindLine(0, line));
  EXPECT_FALSE(empty.GetAddress(0, address));
}

TEST(DebugFile, RepeatedNames) {
  SDebugInfo info = debugawriter::SampleInfo(7);
  info.functions[0].name = "Move";  // two functions named Move
  info.intConstants = {{"N", 1}, {"N", 2}};
  info.stringConstants = {{"S", "first"}, {"S", "second"}};
  // The first B entry is 0, so B exists but reads false, showing the first bool entry wins as
  // well.
  info.boolConstants = {{"B", 0}, {"B", 5}};
  CDebugFile file;
  ASSERT_TRUE(Load(file, debugawriter::WriteFile(info)));
  EXPECT_EQ(file.FindFunction("Move"), file.GetFunction(1));  // the later record
  EXPECT_STREQ(file.GetFunction(0)->GetName(), "Move");       // both by index
  EXPECT_EQ(file.GetIntConstant("N"), 1);                     // the first entry
  EXPECT_STREQ(file.GetStringConstant("S"), "first");
  EXPECT_TRUE(file.HasBoolConstant("B"));
  EXPECT_FALSE(file.GetBoolConstant("B"));
  EXPECT_FALSE(file.HasIntConstant("missing"));
  EXPECT_EQ(file.GetStringConstant("missing"), nullptr);
  // A null name finds nothing.
  EXPECT_EQ(file.FindFunction(nullptr), nullptr);
}

TEST(DebugFile, OldDeclarationTexts) {
  // Version 3 builds declaration texts from the argument types.
  struct SCase {
    SType type;
    const char* text;
  };
  const SCase cases[] = {
      {{2, "", 0, {}}, "int"},
      {{11, "", 0, {}}, "float"},
      {{4, "", 0, {}}, "string"},
      {{48, "", 0, {}}, "bool"},
      {{13, "Pt", 0, {}}, "Pt"},
      {{63, "Dg", 0, {}}, "Dg"},
      {{18, "", 0, {}}, "ref int"},
      {{51, "", 0, {}}, "ref bool"},
      {{21, "Pt", 0, {}}, "ref Pt"},
      {{89, "Pt", 0, {}}, "ref Pt"},
      {{0, "", 0, {}}, "void"},
      {{99, "", 0, {}}, "???"},
      {{79, "", 0, {}}, "array<?\?\?>"},
      {{80, "", 0, {}}, "ref array<?\?\?>"},
      // Each dimension copies the array one level deeper, and the innermost
      // copy has no element.
      {{79, "", 2, {}}, "array<array<array<array<?\?\?>>>>"},
  };
  debugawriter::SFunction function;
  function.name = "f";
  for (const SCase& c : cases)
    function.arguments.push_back({c.type, "a", false});
  SDebugInfo info;
  info.version = 3;
  info.functions = {function};
  CDebugFile file;
  ASSERT_TRUE(Load(file, debugawriter::WriteFile(info)));
  std::string expected = "f(";
  for (size_t i = 0; i < std::size(cases); ++i)
    expected += std::string(i ? ", " : "") + cases[i].text + " a";
  EXPECT_EQ(std::string(file.GetFunction(0)->GetDeclaration()), expected + ")");
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(DebugFile, EveryTruncationFails) {
  // Every strict prefix of a sound file, and every strict prefix of a sound
  // body wrapped as a whole file, is refused, and leaves debug mode off.
  for (int32_t version : {3, 5, 7}) {
    // One sound sample per version, both as a whole file and as a bare body.
    const SDebugInfo info = debugawriter::SampleInfo(version);
    const Bytes whole = debugawriter::WriteFile(info);
    const Bytes body = debugawriter::WriteBody(info);
    CDebugFile file;
    for (size_t size = 0; size < whole.size(); ++size) {
      EXPECT_FALSE(file.LoadFromMemory(whole.data(), size)) << version << " file " << size;
      EXPECT_FALSE(file.IsDebugMode());
    }
    // WrapBody builds a complete file around each shortened body, so the refusal must come from
    // reading the body contents.
    for (size_t size = 0; size < body.size(); ++size)
      EXPECT_FALSE(Load(file, debugawriter::WrapBody(version, Bytes(body.begin(), body.begin() + size))))
          << version << " body " << size;
    // Reusing one object shows that no earlier failed load left functions behind.
    EXPECT_EQ(file.GetFunctionCount(), 0);  // nothing of a failed load stays
    // The same object still loads a sound file after all the failures.
    EXPECT_TRUE(Load(file, whole));
  }
}

TEST(DebugFile, MalformedHeadersFail) {
  const Bytes body = debugawriter::WriteBody(debugawriter::SampleInfo(7));
  const Bytes sound = debugawriter::WrapBody(7, body);
  // The stream starts after a 16-byte header, so its size is the file size minus 16.
  const int32_t compressedSize = static_cast<int32_t>(sound.size()) - 16;
  const Bytes compressed(sound.begin() + 16, sound.end());
  const int32_t bodySize = static_cast<int32_t>(body.size());

  // Overwrites 4 bytes at the given offset; offset 0 holds the tag.
  auto patched = [&](size_t at, const char* bytes) {
    Bytes copy = sound;
    std::memcpy(copy.data() + at, bytes, 4);
    return copy;
  };
  struct SCase {
    const char* name;
    Bytes bytes;
  };
  const SCase cases[] = {
      {"wrong tag", patched(0, "JDBH")},
      {"version 2", debugawriter::WrapCompressed(2, compressed, compressedSize, bodySize)},
      {"negative version", debugawriter::WrapCompressed(-7, compressed, compressedSize, bodySize)},
      {"compressed size 0", debugawriter::WrapCompressed(7, compressed, 0, bodySize)},
      {"body size 0", debugawriter::WrapCompressed(7, compressed, compressedSize, 0)},
      {"negative body size", debugawriter::WrapCompressed(7, compressed, compressedSize, -1)},
      {"compressed size past the end", debugawriter::WrapCompressed(7, compressed, compressedSize + 1, bodySize)},
      // A stream shorter than the body size claims bytes that are not there.
      {"body larger than the stream", debugawriter::WrapCompressed(7, compressed, compressedSize, bodySize + 1)},
      // Claims 2 GiB from a few bytes: refused before anything is sized.
      {"body beyond any inflation", debugawriter::WrapCompressed(7, compressed, compressedSize, 0x7FFFFFFF)},
      {"damaged stream",
       [&] {
         Bytes copy = sound;
         // Byte 20 lies 4 bytes into the compressed stream.
         copy[20] ^= 0xFF;
         return copy;
       }()},
      {"version 3 without KEYC",
       [&] {
         Bytes copy = debugawriter::WrapBody(3, debugawriter::WriteBody(debugawriter::SampleInfo(3)));
         // Replaces the 4 bytes at offset 8 of a version-3 file with KEYD, which must fail.
         std::memcpy(copy.data() + 8, "KEYD", 4);
         return copy;
       }()},
  };
  for (const SCase& c : cases) {
    CDebugFile file;
    EXPECT_FALSE(Load(file, c.bytes)) << c.name;
    EXPECT_FALSE(file.IsDebugMode()) << c.name;
  }

  // Bytes after the compressed stream are ignored.
  Bytes trailing = sound;
  // Appends three bytes after the stream, which must not affect loading.
  trailing.insert(trailing.end(), {1, 2, 3});
  CDebugFile file;
  EXPECT_TRUE(Load(file, trailing));
}

TEST(DebugFile, CountsBeyondTheBytesFail) {
  const int32_t huge = 0x7FFFFFFF;
  struct SCase {
    const char* name;
    int32_t version;
    Bytes body;
  };
  auto body = [](auto build) {
    CBytes out;
    build(out);
    return out.Data();
  };
  // Each count or length is negative or claims far more than the bytes that follow, and the load
  // must be refused.
  const SCase cases[] = {
      {"file count", 7, body([&](CBytes& b) { b.Int32(huge); })},
      {"negative file count", 7, body([&](CBytes& b) { b.Int32(-1); })},
      {"line entries", 7, body([&](CBytes& b) { b.Int32(1).Int32(huge).Int32(0); })},
      {"text length", 7, body([&](CBytes& b) { b.Int32(1).Int32(0).CString("a").Int32(huge).Raw({'x'}); })},
      {"negative text length", 7, body([&](CBytes& b) { b.Int32(1).Int32(0).CString("a").Int32(-1); })},
      {"function count", 7, BodyWithOneFile(CBytes().Int32(huge))},
      {"negative function count", 7, BodyWithOneFile(CBytes().Int32(-5))},
      {"struct count", 7, BodyWithOneFile(CBytes().Int32(0).Int32(huge))},
      {"method count", 7, BodyWithOneFile(CBytes().Int32(0).Int32(1).CString("S").CString("").Int32(0).Int32(huge))},
      {"int constant count", 7, BodyWithOneFile(CBytes().Int32(0).Int32(0).Int32(huge))},
      {"declaration count", 7,
       BodyWithOneFile(CBytes().Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(huge))},
      {"argument count", 4, body([&](CBytes& b) {
         b.Int32(0).Int32(0).Int32(1);                                       // no files, one function
         b.Int32(0).CString("f").Int32(0).Int32(0).CString("").Int32(huge);  // return type, then the count
       })},
      {"names repeat differs", 3, body([&](CBytes& b) { b.Int32(0).Int32(1); })},
      {"declarations repeat differs", 3, body([&](CBytes& b) {
         b.Int32(0).Int32(0).Int32(0).Int32(0).Tag("JDG2").Raw({0, 0, 0}).Int32(2);
       })},
      {"JDG2 missing", 4, body([&](CBytes& b) {
         // A version-4 body written with JDG3 where JDG2 is expected.
         b.Int32(0).Int32(0).Int32(0).Int32(0).Tag("JDG3").Raw({0, 0, 0, 0}).Int32(0);
       })},
  };
  for (const SCase& c : cases) {
    CDebugFile file;
    EXPECT_FALSE(Load(file, debugawriter::WrapBody(c.version, c.body))) << c.name;
  }
}

// A version-7 body with one global declaration of the given type.
Bytes BodyWithDeclaredType(int32_t version, const std::function<void(CBytes&)>& writeType) {
  CBytes rest;
  rest.Int32(0).Int32(0);  // functions, structs
  // From version 7, four more counts follow, all zero here.
  if (version >= 7)
    rest.Int32(0).Int32(0).Int32(0).Int32(0);
  // One declaration named v with fixed fields before its type.
  rest.Int32(1).Int32(0).CString("v").Int32(0).Int32(1).Int32(0).Int32(1).Int32(0);
  writeType(rest);
  rest.Int32(-1).Int32(0).Float(0).CString("");
  return BodyWithOneFile(rest);
}

TEST(DebugFile, TypeNestingIsBounded) {
  // Each level is code 79 with an empty name and one element, ending in a code-10 level with no
  // elements.
  auto nested = [](int levels) {
    return [levels](CBytes& out) {
      for (int i = 0; i < levels; ++i)
        out.Int32(79).CString("").Int32(1);
      out.Int32(10).CString("").Int32(0);
    };
  };
  CDebugFile file;
  // 20 levels load, and walking 20 sub-types reaches the innermost code 10.
  ASSERT_TRUE(Load(file, debugawriter::WrapBody(7, BodyWithDeclaredType(7, nested(20)))));
  const qeb43vm::IDebugFileObjType* type = file.GetVarSource(0, 0)->GetType();
  for (int i = 0; i < 20; ++i)
    type = type->GetSubType(0);
  EXPECT_EQ(type->GetType(), 10);

  // kMaxTypeDepth levels are already refused.
  EXPECT_FALSE(Load(file, debugawriter::WrapBody(7, BodyWithDeclaredType(7, nested(debugfile::kMaxTypeDepth)))));
  // Deep enough to overflow the stack if nothing bounded it.
  EXPECT_FALSE(Load(file, debugawriter::WrapBody(7, BodyWithDeclaredType(7, nested(200000)))));
  // A huge element count with a handful of bytes behind it.
  EXPECT_FALSE(Load(file, debugawriter::WrapBody(7, BodyWithDeclaredType(7, [](CBytes& out) {
                                                   // Claims 0x7FFFFFFF elements with only one code
                                                   // behind it.
                                                   out.Int32(79).CString("").Int32(0x7FFFFFFF).Int32(10);
                                                 }))));

  // Old files nest by a dimension count, which has no bytes behind it.
  auto dimensions = [](int32_t count) { return [count](CBytes& out) { out.Int32(79).Int32(count).CString(""); }; };
  EXPECT_TRUE(Load(file, debugawriter::WrapBody(5, BodyWithDeclaredType(5, dimensions(3)))));
  EXPECT_FALSE(Load(file, debugawriter::WrapBody(5, BodyWithDeclaredType(5, dimensions(0x7FFFFFFF)))));
  // A negative dimension count loads, giving one element of code -1.
  EXPECT_TRUE(Load(file, debugawriter::WrapBody(5, BodyWithDeclaredType(5, dimensions(-4)))));
  EXPECT_EQ(file.GetVarSource(0, 0)->GetType()->GetSubType(0)->GetType(), -1);  // an empty element
}

// ---------------------------------------------------------------------------
// Loading from the game folder

class DebugFileInGameFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Stops the test if no temporary folder could be made.
    ASSERT_FALSE(m_temp.HostPath().empty());
    m_root = m_temp.HostPath();
    m_savedFolder = globals::GameFolder();
    m_savedConsole = globals::ConsoleMode().load();
    m_savedStdout = globals::DebugToStdout().load();
    std::string engine = m_root;
    // GameFolder gets the temp path with every '/' turned into '\\'; the loaders must still find
    // files that Put writes through the host path.
    std::replace(engine.begin(), engine.end(), '/', '\\');
    globals::GameFolder() = engine;
    globals::ConsoleMode() = true;  // notices become debug-output lines
    globals::DebugToStdout() = false;
  }
  void TearDown() override {
    globals::GameFolder() = m_savedFolder;
    globals::ConsoleMode() = m_savedConsole;
    globals::DebugToStdout() = m_savedStdout;
  }
  void Put(const std::string& name, const Bytes& bytes) {
    // The default open mode truncates, so each Put replaces any earlier file of that name.
    std::ofstream(m_root + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  testsupport::CTempFolder m_temp;

  std::string m_root;

private:
  std::string m_savedFolder;
  bool m_savedConsole = false;
  bool m_savedStdout = false;
};

TEST_F(DebugFileInGameFolder, MissingFileLeavesDebugModeOff) {
  CDebugFile file;
  CDebugOutputCapture capture;
  // A missing file is not an error: true is returned, debug mode stays off and no notice is
  // written.
  EXPECT_TRUE(debugfile::LoadDebugInfo(file, "code.ain"));
  EXPECT_FALSE(file.IsDebugMode());
  EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(DebugFileInGameFolder, FileNamedAfterTheProgramLoads) {
  // Only the last path part's extension is replaced, and a name without one gets .DebugA appended;
  // the dot in "dir.x" is ignored.
  EXPECT_EQ(debugfile::DebugFileNameFor("code.ain"), "code.DebugA");
  EXPECT_EQ(debugfile::DebugFileNameFor("data\\game.v2.ain"), "data\\game.v2.DebugA");
  EXPECT_EQ(debugfile::DebugFileNameFor("dir.x\\code"), "dir.x\\code.DebugA");

  Put("game.DebugA", debugawriter::WriteFile(debugawriter::SampleInfo(7)));
  CDebugFile file;
  ASSERT_TRUE(debugfile::LoadDebugInfo(file, "game.ain"));
  EXPECT_TRUE(file.IsDebugMode());
  EXPECT_EQ(file.GetFunctionCount(), 3);
}

TEST_F(DebugFileInGameFolder, UnreadableFileEndsTheStartWithANotice) {
  const Bytes sound = debugawriter::WriteFile(debugawriter::SampleInfo(7));
  struct SCase {
    const char* name;
    Bytes bytes;
  };
  const SCase cases[] = {
      {"empty", {}},
      {"truncated", Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2))},
  };
  for (const SCase& c : cases) {
    Put("code.DebugA", c.bytes);
    CDebugFile file;
    CDebugOutputCapture capture;
    // An unreadable file makes the load return false and writes a notice naming the file.
    EXPECT_FALSE(debugfile::LoadDebugInfo(file, "code.ain")) << c.name;
    EXPECT_FALSE(file.IsDebugMode()) << c.name;
    const std::string expected = SJIS("デバッグ情報ファイル【 code.DebugA 】の読み込みに失敗しました");
    const std::vector<std::string> lines = capture.Lines();
    // Searched among all lines because marker lines surround the notice.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << c.name;
  }
}

TEST_F(DebugFileInGameFolder, AFailedReloadTurnsDebugModeOff) {
  Put("code.DebugA", debugawriter::WriteFile(debugawriter::SampleInfo(7)));
  CDebugFile file;
  ASSERT_TRUE(file.LoadFile("code.DebugA"));
  ASSERT_TRUE(file.IsDebugMode());
  // Four bytes are too short to be a whole file.
  Put("code.DebugA", {'J', 'D', 'B', 'G'});
  EXPECT_FALSE(file.LoadFile("code.DebugA"));
  EXPECT_FALSE(file.IsDebugMode());
  // The failed reload also cleared the contents of the earlier successful load.
  EXPECT_EQ(file.GetFunctionCount(), 0);
}

}  // namespace
