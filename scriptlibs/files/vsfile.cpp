/*
 * Implements the one value file of the VSFile library and the script functions over it. A holder
 * owns a single CVSFile, made by CreateComponent and dropped by DestroyComponent; every script
 * entry fetches it through GetVSFile and answers false while there is none. Writing builds the
 * image in memory behind the tag and version header and hands its bytes to the save-data store
 * only in Close. Reading loads the whole file, checks the header, then consumes tag and payload
 * pairs in order. Every opening runs Close first, so a pending write is stored before another file
 * starts.
 */
#include "scriptlibs/files/vsfile.h"

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "vm/save/savedata.h"

namespace vsfile {
namespace {

// The function-local static keeps the single object; CreateComponent's assignment destroys the old
// one, whose destructor stores its pending write.
std::unique_ptr<CVSFile>& Holder() {
  static std::unique_ptr<CVSFile> file;
  return file;
}

// Why the store takes no file of this name; empty when it takes it.
std::string RefusedName(const std::string& name) {
  // A name is taken when the store maps it to a non-empty path; otherwise the reason depends only
  // on whether a save folder exists at all.
  if (!savedata::SaveFilePath(name).empty())
    return std::string();
  return globals::SaveFolder().empty() ? SJIS("セーブフォルダがありません")
                                       : SJIS("セーブフォルダの中のファイル名ではありません");
}

}  // namespace

CVSFile::~CVSFile() { Close(); }

bool CVSFile::Close() {
  // A file that cannot be stored is dropped all the same: its failure is
  // this call's, and the next opening starts afresh.
  const bool stored = !m_writing || !m_writer || savedata::WriteSaveFile(m_name, m_writer->GetBytes());
  // The flags fall before the objects go, so every later Write or Read answers false instead of
  // reaching a null writer or reader.
  m_writing = false;
  m_reading = false;
  m_reader.reset();
  m_writer.reset();
  m_bytes.clear();
  return stored;
}

bool CVSFile::OpenWrite(const std::string& name) {
  // A failed store of the previous file fails this opening too, but Close has cleared everything
  // already, so a second call then succeeds.
  if (!Close())
    return false;
  // Nothing touches the disk until the file is closed: a name the store
  // does not take is refused then, with its line, by the close.
  m_writer = std::make_unique<fileimage::CFileImageMaker>();
  // The header is written first so the stored bytes always begin with the tag and version that
  // OpenBytes checks.
  m_writer->WriteCString(kFileTag);
  m_writer->WriteInt32(kFileVersion);
  m_name = name;
  m_writing = true;
  return true;
}

bool CVSFile::OpenRead(const std::string& name) {
  if (!Close())
    return false;
  // Only reading checks the name here; a write's name meets the store at Close.
  if (const std::string reason = RefusedName(name); !reason.empty()) {
    DebugPrintLine(common::FormatString(SJIS("ファイル【 %s 】を読み込めません：%s"), name.c_str(), reason.c_str()));
    return false;
  }
  std::vector<uint8_t> bytes;
  // A failed read leaves nothing open, since Close has already run.
  return savedata::ReadSaveFile(name, bytes) && OpenBytes(std::move(bytes), name);
}

bool CVSFile::OpenBytes(std::vector<uint8_t> bytes, const std::string& name) {
  if (!Close())
    return false;
  // An empty buffer answers true yet leaves m_reading false, so every read afterwards answers
  // false.
  if (bytes.empty())
    return true;
  // m_bytes keeps the buffer whose pointer the analyser gets; Close resets the reader before
  // clearing the bytes.
  m_bytes = std::move(bytes);
  m_reader = std::make_unique<fileimage::CFileImageAnalyser>(m_bytes.data(), m_bytes.size());
  std::string tag;
  int32_t version = 0;
  // A wrong header answers false with m_reading still false, so no read succeeds until the next
  // opening's Close drops the reader.
  if (!m_reader->ReadCString(tag) || tag != kFileTag || !m_reader->ReadInt32(version) || version != kFileVersion)
    return false;
  m_name = name;
  m_reading = true;
  return true;
}

bool CVSFile::WriteSmallInt(int32_t value) {
  if (!m_writing)
    return false;
  m_writer->WriteU8(kTagSmallInt);
  // Only the low byte is kept: 300 (0x12C) is stored as 0x2C and read back as 44, and -1 comes
  // back as 255 because ReadSmallInt widens an unsigned byte.
  m_writer->WriteU8(value & 0xFF);
  return true;
}

bool CVSFile::WriteInt(int32_t value) {
  if (!m_writing)
    return false;
  m_writer->WriteU8(kTagInt);
  m_writer->WriteInt32(value);
  return true;
}

bool CVSFile::WriteFloat(float value) {
  if (!m_writing)
    return false;
  m_writer->WriteU8(kTagFloat);
  m_writer->WriteFloat(value);
  return true;
}

bool CVSFile::WriteString(const std::string& text) {
  if (!m_writing)
    return false;
  m_writer->WriteU8(kTagString);
  m_writer->WriteCString(text);
  return true;
}

bool CVSFile::TakeTag(EValueTag tag) {
  uint8_t read = 0;
  // The tag byte is consumed even when it differs from `tag`, which leaves the position at that
  // value's payload.
  return m_reading && m_reader->ReadU8(read) && read == tag;
}

bool CVSFile::ReadSmallInt(int32_t& value) {
  uint8_t byte = 0;
  if (!TakeTag(kTagSmallInt) || !m_reader->ReadU8(byte))
    return false;
  value = byte;
  return true;
}

bool CVSFile::ReadInt(int32_t& value) { return TakeTag(kTagInt) && m_reader->ReadInt32(value); }

bool CVSFile::ReadFloat(float& value) { return TakeTag(kTagFloat) && m_reader->ReadFloat(value); }

bool CVSFile::ReadString(std::string& text) { return TakeTag(kTagString) && m_reader->ReadCString(text); }

CVSFile* GetVSFile() { return Holder().get(); }

bool CreateComponent() {
  Holder() = std::make_unique<CVSFile>();
  return true;
}

void DestroyComponent() { Holder().reset(); }

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Runs an operation on the library's file; false without one.
template <class Operation>
CHLLValue OnFile(Operation operation) {
  CVSFile* file = GetVSFile();
  // The operation runs only when the object exists; its bool becomes the script's answer.
  return CHLLValue::ConstructBool(file != nullptr && operation(*file));
}

CHLLValue Open(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.OpenWrite(ArgAt(args, 0).GetString()); });
}
CHLLValue OpenToRead(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.OpenRead(ArgAt(args, 0).GetString()); });
}
CHLLValue Close(HLLArgs) {
  return OnFile([](CVSFile& f) { return f.Close(); });
}
CHLLValue WriteSmallInt(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.WriteSmallInt(ArgAt(args, 0).GetInt()); });
}
CHLLValue WriteInt(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.WriteInt(ArgAt(args, 0).GetInt()); });
}
CHLLValue WriteFloat(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.WriteFloat(ArgAt(args, 0).GetFloat()); });
}
CHLLValue WriteString(HLLArgs args) {
  return OnFile([&](CVSFile& f) { return f.WriteString(ArgAt(args, 0).GetString()); });
}

// The reads store through the script's reference; without one nothing is
// read and the answer is false.
CHLLValue ReadSmallInt(HLLArgs args) {
  int32_t* out = ArgAt(args, 0).GetRefIntPtr();
  return OnFile([&](CVSFile& f) { return out && f.ReadSmallInt(*out); });
}
CHLLValue ReadInt(HLLArgs args) {
  int32_t* out = ArgAt(args, 0).GetRefIntPtr();
  return OnFile([&](CVSFile& f) { return out && f.ReadInt(*out); });
}
CHLLValue ReadFloat(HLLArgs args) {
  float* out = ArgAt(args, 0).GetRefFloatPtr();
  return OnFile([&](CVSFile& f) { return out && f.ReadFloat(*out); });
}
CHLLValue ReadString(HLLArgs args) {
  IString* out = ArgAt(args, 0).GetStringPage();
  std::string text;
  // The text is read into a local string and handed to the script's string only after a successful
  // read; the comma expression makes the Set count as true.
  return OnFile([&](CVSFile& f) { return out && f.ReadString(text) && (out->Set(text.c_str()), true); });
}

// Each row pairs a script function name with its handler; the library is registered from this
// table below.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Open", Open},
    {"OpenToRead", OpenToRead},
    {"Close", Close},
    {"WriteSmallInt", WriteSmallInt},
    {"WriteInt", WriteInt},
    {"WriteFloat", WriteFloat},
    {"WriteString", WriteString},
    {"ReadSmallInt", ReadSmallInt},
    {"ReadInt", ReadInt},
    {"ReadFloat", ReadFloat},
    {"ReadString", ReadString},
};

}  // namespace

TAZRE_HLL_LIBRARY(VSFile, kRows)

}  // namespace vsfile
