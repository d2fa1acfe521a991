/*
 * Reads and writes text files for scripts. A reader returns a whole file or one line at a time
 * through a read-ahead buffer. A writer turns each lone LF into CR LF and carries across Write
 * calls whether the last byte written was CR. CTextFiles gives each open reader or writer an int
 * handle from one id pool. The component owns the single CTextFiles, so before CreateComponent or
 * after DestroyComponent every handle function fails; Write and Read open, use and close a file
 * within one call and need no handle.
 */
#include "scriptlibs/files/textfile.h"

#include <algorithm>
#include <cstring>

#include "base/istring.h"
#include "scriptlibs/system/sjistext.h"

namespace textfile {
namespace {

// Upper bound on each buffer refill made by ReadLine.
constexpr uint32_t kReadAhead = 4096;

std::unique_ptr<CTextFiles>& Holder() {
  static std::unique_ptr<CTextFiles> files;
  return files;
}

}  // namespace

// Steps through whole characters as sjistext::CharBytes measures them, so only a one-byte LF gets
// a CR. "a\nb" becomes "a\r\nb", while "a\r\nb" is left unchanged; so is a CR that ends one write
// and is followed by an LF at the start of the next, because the flag carries between calls.
std::string ConvertLineEnds(const std::string& text, bool& afterCarriageReturn) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t at = 0; at < text.size();) {
    const size_t bytes = sjistext::CharBytes(text, at);
    const char c = text[at];
    if (bytes == 1 && c == '\n' && !afterCarriageReturn)
      out += '\r';
    out.append(text, at, bytes);
    afterCarriageReturn = bytes == 1 && c == '\r';
    at += bytes;
  }
  return out;
}

// ---- reader ------------------------------------------------------------------------
bool CTextFileReader::Open(const std::string& path) {
  // Clears the buffer so bytes read from an earlier file are never handed out again.
  m_buffer.clear();
  m_next = 0;
  return m_file.OpenRead(path);
}

bool CTextFileReader::Close() {
  m_buffer.clear();
  m_next = 0;
  return m_file.Close();
}

bool CTextFileReader::ReadAll(std::string& text) {
  if (!m_file.IsOpen())
    return false;
  text.clear();
  m_buffer.clear();
  m_next = 0;
  const uint32_t size = m_file.GetSize();
  // An empty file succeeds with empty text.
  if (size == 0)
    return true;
  if (size > kMaxReadBytes)
    return false;
  std::string bytes(size, '\0');
  if (!m_file.Seek(0) || !m_file.Read(bytes.data(), size))
    return false;
  // The text ends at the first zero byte, so anything after such a byte is dropped.
  text = bytes.c_str();  // up to the first zero byte
  return true;
}

bool CTextFileReader::ReadLine(std::string& line) {
  if (!m_file.IsOpen())
    return false;
  std::string read;
  // Stops at end of file, so a last line with no LF is returned as it stands. At end of file the
  // loop does not run and the answer is true with an empty line.
  while (Position() < m_file.GetSize()) {
    if (m_next == m_buffer.size()) {
      // Refills by at most kReadAhead bytes, fewer near the end of the file.
      const uint32_t count = std::min(kReadAhead, m_file.GetSize() - m_file.GetPosition());
      m_buffer.resize(count);
      m_next = 0;
      // A failed read empties the buffer and answers false, leaving `line` untouched.
      if (!m_file.Read(m_buffer.data(), count)) {
        m_buffer.clear();
        return false;
      }
    }
    const char c = char(m_buffer[m_next++]);
    if (c == '\n')
      break;
    // Every CR is dropped, not only one directly before an LF.
    if (c != '\r')
      read += c;
  }
  line = read.c_str();  // up to the first zero byte
  return true;
}

// ---- writer ------------------------------------------------------------------------
bool CTextFileWriter::Open(const std::string& path) {
  m_afterCarriageReturn = false;
  return m_file.OpenConfinedWriteInPlace(path);
}

bool CTextFileWriter::Close() {
  m_afterCarriageReturn = false;
  return m_file.Close();
}

bool CTextFileWriter::Write(const std::string& text) {
  // Empty text succeeds even when no file is open.
  if (text.empty())
    return true;
  if (!m_file.IsOpen())
    return false;
  const std::string bytes = ConvertLineEnds(text, m_afterCarriageReturn);
  return m_file.Write(bytes.data(), uint32_t(bytes.size()));
}

// ---- handles -----------------------------------------------------------------------
template <class File>
int32_t CTextFiles::Enter(std::unordered_map<int32_t, std::unique_ptr<File>>& files, std::unique_ptr<File> file) {
  // The handle comes from the shared id pool, so readers and writers never share a handle.
  const int32_t handle = m_ids.Allocate();
  if (handle < 0)
    return -1;  // the file is closed with the object
  files[handle] = std::move(file);
  return handle;
}

int32_t CTextFiles::OpenRead(const std::string& path) {
  auto reader = std::make_unique<CTextFileReader>();
  // When the open fails, no id is taken and the answer is -1.
  return reader->Open(path) ? Enter(m_readers, std::move(reader)) : -1;
}

int32_t CTextFiles::OpenWrite(const std::string& path) {
  auto writer = std::make_unique<CTextFileWriter>();
  return writer->Open(path) ? Enter(m_writers, std::move(writer)) : -1;
}

bool CTextFiles::Close(int32_t handle) {
  bool closed = false;
  // Writers are searched first, then readers. An unknown handle answers false, and m_ids.Free is
  // called whatever the lookup found.
  if (const auto writer = m_writers.find(handle); writer != m_writers.end()) {
    closed = writer->second->Close();
    m_writers.erase(writer);
  } else if (const auto reader = m_readers.find(handle); reader != m_readers.end()) {
    closed = reader->second->Close();
    m_readers.erase(reader);
  }
  m_ids.Free(handle);
  return closed;
}

CTextFileReader* CTextFiles::Reader(int32_t handle) {
  const auto reader = m_readers.find(handle);
  return reader != m_readers.end() ? reader->second.get() : nullptr;
}

CTextFileWriter* CTextFiles::Writer(int32_t handle) {
  const auto writer = m_writers.find(handle);
  return writer != m_writers.end() ? writer->second.get() : nullptr;
}

CTextFiles* GetTextFiles() { return Holder().get(); }

bool CreateComponent() {
  // Destroying first drops every reader and writer of an earlier start, so no handle survives a
  // restart.
  DestroyComponent();
  Holder() = std::make_unique<CTextFiles>();
  return true;
}

void DestroyComponent() { Holder().reset(); }

bool WriteTextFile(const std::string& path, const std::string& text) {
  CTextFileWriter writer;
  if (!writer.Open(path))
    return false;
  const bool written = writer.Write(text);
  // Close is called even when the write failed; success needs both the write and the close to
  // succeed.
  return writer.Close() && written;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  CTextFileReader reader;
  if (!reader.Open(path))
    return false;
  const bool read = reader.ReadAll(text);
  // As with writing, the answer is true only if both the read and the close succeed.
  return reader.Close() && read;
}

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

CTextFileReader* ReaderOf(HLLArgs args) {
  CTextFiles* files = GetTextFiles();
  return files ? files->Reader(ArgAt(args, 0).GetInt()) : nullptr;
}

CTextFileWriter* WriterOf(HLLArgs args) {
  CTextFiles* files = GetTextFiles();
  return files ? files->Writer(ArgAt(args, 0).GetInt()) : nullptr;
}

// Gives a text to the script's string variable; false without one.
bool Give(const qeb43vm::CHLLArg& out, const std::string& text) {
  IString* variable = out.GetStringPage();
  if (!variable)
    return false;
  // Taken through c_str, so the variable gets the text only up to its first zero byte.
  variable->Set(text.c_str());
  return true;
}

CHLLValue Close(HLLArgs args) {
  CTextFiles* files = GetTextFiles();
  return Bool(files && files->Close(ArgAt(args, 0).GetInt()));
}

CHLLValue Write(HLLArgs args) { return Bool(WriteTextFile(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetString())); }

CHLLValue OpenToWrite(HLLArgs args) {
  CTextFiles* files = GetTextFiles();
  return CHLLValue::ConstructInt(files ? files->OpenWrite(ArgAt(args, 0).GetString()) : -1);
}

CHLLValue WriteString(HLLArgs args) {
  CTextFileWriter* writer = WriterOf(args);
  return Bool(writer && writer->Write(ArgAt(args, 1).GetString()));
}

CHLLValue WriteLine(HLLArgs args) {
  CTextFileWriter* writer = WriterOf(args);
  // The added CR comes before the LF, so ConvertLineEnds adds no second CR.
  return Bool(writer && writer->Write(ArgAt(args, 1).GetString() + "\r\n"));
}

CHLLValue Read(HLLArgs args) {
  std::string text;
  // Give runs only after a successful read, so on failure the script's variable is left unchanged.
  return Bool(ReadTextFile(ArgAt(args, 0).GetString(), text) && Give(ArgAt(args, 1), text));
}

CHLLValue OpenToRead(HLLArgs args) {
  CTextFiles* files = GetTextFiles();
  return CHLLValue::ConstructInt(files ? files->OpenRead(ArgAt(args, 0).GetString()) : -1);
}

CHLLValue ReadAll(HLLArgs args) {
  CTextFileReader* reader = ReaderOf(args);
  std::string text;
  return Bool(reader && reader->ReadAll(text) && Give(ArgAt(args, 1), text));
}

CHLLValue ReadLine(HLLArgs args) {
  CTextFileReader* reader = ReaderOf(args);
  std::string line;
  return Bool(reader && reader->ReadLine(line) && Give(ArgAt(args, 1), line));
}

CHLLValue IsEOF(HLLArgs args) {
  const CTextFileReader* reader = ReaderOf(args);
  // An unknown handle, or one that names a writer, answers false.
  return Bool(reader && reader->IsAtEnd());
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"Close", Close},         {"Write", Write}, {"OpenToWrite", OpenToWrite}, {"WriteString", WriteString},
    {"WriteLine", WriteLine}, {"Read", Read},   {"OpenToRead", OpenToRead},   {"ReadAll", ReadAll},
    {"ReadLine", ReadLine},   {"IsEOF", IsEOF},
};

}  // namespace

TAZRE_HLL_LIBRARY(TextFile, kRows)

}  // namespace textfile
