/*
 * Parses the start-up settings text into a CIniFile. A CParser scans one file's bytes into tokens
 * (quoted strings, one-character symbols, numbers, names) and applies each "key = value" entry to
 * the CIniFile's fields as it reads it. The "LoadDLL" list may name ".inc" and ".inn" files, which
 * LoadNested reads through the same ISettingsFolder and parses with a new CParser one level
 * deeper, so their entries land in the list at that point. Load sets the folder and resets the
 * read counters for the whole include tree, and LoadNested bounds file reads, total bytes, depth
 * and cycles. Errors go through usernotice, and their return values pass up the chain as the
 * load's answer.
 */
#include "system/mainsystem/inifile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "system/mainsystem/noticelimit.h"
#include "system/mainsystem/pathtext.h"

namespace startup {
namespace {

// A token may hold at most this many bytes (its buffer keeps a zero after).
constexpr size_t kMaxTokenLength = 12287;
// Include files nest at most this deep.
constexpr int kMaxIncludeDepth = 16;

enum class ETokenKind { String, Symbol, Number, Name };
// Open means more tokens may follow and Finished means a clean end. BadCharacter covers a byte no
// token starts with, an unclosed or cut-off string, and an over-long token; Run reports it as a
// failed parse.
enum class EScanState { Open, Finished, BadCharacter };

struct SToken {
  ETokenKind kind = ETokenKind::Name;
  std::string text;
  // Only a one-character symbol token matches, so a quoted "," in a list is an element and never a
  // separator.
  bool Is(char symbol) const { return kind == ETokenKind::Symbol && text.size() == 1 && text[0] == symbol; }
};

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What "%d" reads from the start of a text: blanks, a sign, digits.
bool ReadDecimal(const std::string& text, int& value) {
  size_t i = 0;
  // Blanks are space and '\t' through '\r', the same set "%d" skips.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(static_cast<unsigned char>(text[i])))
    return false;
  int64_t number = 0;
  // The running value saturates at INT_MAX + 1, so no digit run can overflow int64, and
  // "-2147483648" still reaches INT_MIN exactly. "99999999999" clamps to 2147483647 and
  // "-99999999999" to -2147483648. Reading stops at the first non-digit, so "12px" gives 12 and
  // "1.5" gives 1.
  for (; i < text.size() && IsDigit(static_cast<unsigned char>(text[i])); ++i)
    number = std::min<int64_t>(number * 10 + (text[i] - '0'), int64_t{INT_MAX} + 1);
  number = negative ? -number : number;
  value = static_cast<int>(std::clamp<int64_t>(number, INT_MIN, INT_MAX));
  return true;
}

// The text after the last dot of the name part, in lower case.
std::string LowerExtension(const std::string& name) {
  const size_t slash = mainsystem::FindLastBackslash(name);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // The dot must come after the last separator, so "Sub\Lib.INC" gives "inc", while "a.b\c" has no
  // extension.
  if (dot == std::string::npos || dot < start)
    return std::string();
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

class CGameFolderSettings final : public ISettingsFolder {
public:
  // IsFile is checked first, so a missing name or a folder fails before any read. maxBytes is
  // passed on as the read's size cap.
  bool Read(const std::string& name, uint32_t maxBytes, std::string& text) override {
    const std::string path = mainsystem::JoinPath(globals::GameFolder(), name);
    return mainsystem::IsFile(path) && filesystem::ReadFileToString(path, text, maxBytes);
  }
  bool Exists(const std::string& name) override {
    return mainsystem::IsFile(mainsystem::JoinPath(globals::GameFolder(), name));
  }
};

}  // namespace

ISettingsFolder& GameFolderSettings() {
  // One shared instance, built on first use.
  static CGameFolderSettings folder;
  return folder;
}

// One pass over one file's text, applying entries to the settings object.
class CIniFile::CParser {
public:
  // The parser keeps a reference to fileName and a cursor into text, so both must outlive it.
  // LoadNested keeps them alive until Run returns.
  CParser(CIniFile& ini, const std::string& fileName, const std::string& text, int depth)
      : m_ini(ini),
        m_fileName(fileName),
        m_cursor(text.data()),
        m_end(text.data() + text.size()),
        m_depth(depth),
        m_unknownSymbols(fileName) {}

  // Entries are applied one by one. A failing entry stops the pass, and whatever was applied
  // before it stays in the CIniFile.
  bool Run() {
    SToken key;
    while (Scan(key)) {
      if (!Entry(key))
        return false;
    }
    if (m_state == EScanState::BadCharacter)
      return usernotice::Error(mainsystem::ComposeMessage(SJIS("【 %s 】の解析に失敗しました"), {m_fileName}));
    return true;
  }

private:
  bool EntryError() { return usernotice::Error(mainsystem::ComposeMessage(SJIS("【 %s 】解析エラー"), {m_fileName})); }

  void SkipBlanksAndComments() {
    while (m_cursor < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_cursor);
      // Every control byte, space and DEL count as blanks. Both ';' and "//" start a comment that
      // runs to the end of the line.
      if (c <= 0x20 || c == 0x7F) {
        ++m_cursor;
      } else if (c == ';') {
        SkipLine();
      } else if (c == '/' && m_cursor + 1 < m_end && m_cursor[1] == '/') {
        SkipLine();
      } else {
        return;
      }
    }
  }

  void SkipLine() {
    while (m_cursor < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_cursor);
      // A two-byte character is stepped over whole, so its second byte never ends the comment. A
      // lead byte in the last position ends the text.
      if (IsLeadByteAt(c)) {
        m_cursor = m_end - m_cursor >= 2 ? m_cursor + 2 : m_end;
        continue;
      }
      ++m_cursor;
      if (c == 0x0A)
        return;
    }
  }

  static bool IsLeadByteAt(unsigned char c) { return mainsystem::IsLeadByte(c); }

  bool Bad() {
    m_state = EScanState::BadCharacter;
    return false;
  }

  // One token; false when none is left (clean end or bad character).
  bool Scan(SToken& token) {
    // The text is cleared so that a false return never leaves an old token's text behind.
    token.text.clear();
    if (m_state != EScanState::Open)
      return false;
    SkipBlanksAndComments();
    if (m_cursor >= m_end) {
      m_state = EScanState::Finished;
      return false;
    }
    const unsigned char first = static_cast<unsigned char>(*m_cursor);
    // Strings have no escapes and end at the next '"' that is not inside a two-byte character. The
    // length is checked only after the copy is made.
    if (first == '"') {
      token.kind = ETokenKind::String;
      const char* p = m_cursor + 1;
      while (p < m_end && *p != '"') {
        if (IsLeadByteAt(static_cast<unsigned char>(*p))) {
          if (m_end - p < 2)
            return Bad();
          token.text.append(p, 2);
          p += 2;
        } else {
          token.text += *p++;
        }
      }
      if (p >= m_end || token.text.size() > kMaxTokenLength)
        return Bad();
      m_cursor = p + 1;
      return true;
    }
    if (first == ',' || first == '=' || first == '[' || first == ']' || first == '{' || first == '}') {
      token.kind = ETokenKind::Symbol;
      token.text.assign(1, static_cast<char>(first));
      ++m_cursor;
      return true;
    }
    const char* p = m_cursor + 1;
    // A number is '-' or a digit followed by digits with at most one dot. A lone "-" is a Number
    // token that ReadDecimal later rejects. For "1.2.3", the scan takes "1.2", and the next scan
    // meets '.', which starts no token, so the file is marked bad.
    if (first == '-' || IsDigit(first)) {
      token.kind = ETokenKind::Number;
      bool dot = false;
      while (p < m_end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.' && !dot) {
          dot = true;
        } else if (!IsDigit(c)) {
          break;
        }
        ++p;
      }
    } else if (IsLetter(first)) {
      // A name is letters and then letters or digits. In "Load_DLL" the scan stops at '_', and the
      // next scan marks the file bad.
      token.kind = ETokenKind::Name;
      while (p < m_end && (IsLetter(static_cast<unsigned char>(*p)) || IsDigit(static_cast<unsigned char>(*p))))
        ++p;
    } else {
      return Bad();
    }
    if (static_cast<size_t>(p - m_cursor) > kMaxTokenLength)
      return Bad();
    token.text.assign(m_cursor, p);
    m_cursor = p;
    return true;
  }

  // Scans the next token and keeps it only when it is the given symbol.
  bool Expect(char symbol) {
    // The cursor and state are restored when the lookahead fails. This is why the optional ", z"
    // tail of VolumeValancer can peek without ending the file or consuming the next entry's key.
    const char* mark = m_cursor;
    const EScanState state = m_state;
    SToken token;
    if (Scan(token) && token.Is(symbol))
      return true;
    m_cursor = mark;
    m_state = state;
    return false;
  }

  // Keys are matched case-sensitively. A string or number used as a key falls through to the
  // unknown-symbol report.
  bool Entry(const SToken& key) {
    const std::string& name = key.text;
    const bool isName = key.kind == ETokenKind::Name;
    if (isName) {
      if (name == "IniFileVersion")
        return IntValue(m_ini.m_iniFileVersion);
      if (name == "ViewWidth")
        return IntValue(m_ini.m_viewWidth);
      if (name == "ViewHeight")
        return IntValue(m_ini.m_viewHeight);
      if (name == "SubViewWidth")
        return IntValue(m_ini.m_subViewWidth);
      if (name == "SubViewHeight")
        return IntValue(m_ini.m_subViewHeight);
      if (name == "GameName")
        return FolderNameValue(m_ini.m_gameName);
      if (name == "RegName")
        return TextValue(m_ini.m_regName);
      if (name == "CodeName")
        return TextValue(m_ini.m_codeName);
      if (name == "BootName")
        return TextValue(m_ini.m_bootName);
      if (name == "DLL")
        return TextValue(m_ini.m_dllFolder);
      if (name == "SaveFolder")
        return FolderNameValue(m_ini.m_saveFolder);
      if (name == "UseJoypad") {
        std::string value;
        if (!TextValue(value))
          return false;
        // Only the exact text "true" sets the flag; "TRUE" or "1" clear it.
        m_ini.m_useJoypad = value == "true";
        return true;
      }
      if (name == "LoadDLL")
        return LoadDLLList();
      if (name == "VolumeValancer")
        return VolumeValancer();
      // These keys are accepted, and their single value token is discarded.
      if (name == "MainVM" || name == "UseCD" || name == "MsgSkipName" || name == "ShowSoundSettingMenu" ||
          name == "MainSurfaceBpp" || name == "DefaultVolumeRate") {
        std::string dropped;
        return TextValue(dropped);
      }
    }
    // An unknown key is reported through the limiter rather than failing, and parsing goes on with
    // the next token.
    m_unknownSymbols.Error(
        mainsystem::ComposeMessage(SJIS("ＩＮＩファイルに解析不能な記号【 %s 】が見つかりました"), {name}));
    return true;
  }

  bool IntValue(int& member) {
    SToken value;
    // The value may be any token kind, so a quoted "800x" also gives 800.
    if (!Expect('=') || !Scan(value) || !ReadDecimal(value.text, member))
      return EntryError();
    return true;
  }

  bool TextValue(std::string& member) {
    SToken value;
    if (!Expect('=') || !Scan(value))
      return EntryError();
    // Any single token is taken, so "RegName = ," stores ",".
    member = value.text;
    return true;
  }

  // A value that names a folder below the save root ("GameName",
  // "SaveFolder"): one that could lead out of it is a malformed entry.
  bool FolderNameValue(std::string& member) {
    std::string value;
    if (!TextValue(value))
      return false;
    // On a failed check the member keeps its old value.
    if (!mainsystem::IsContainedRelativePath(value))
      return EntryError();
    member = value;
    return true;
  }

  bool VolumeValancer() {
    SToken token;
    // The expected shape is "[a] = b" with an optional ", c". Every value is read and dropped.
    if (!Expect('[') || !Scan(token) || !Expect(']') || !Expect('=') || !Scan(token))
      return EntryError();
    if (Expect(',') && !Scan(token))
      return EntryError();
    return true;
  }

  bool LoadDLLList() {
    // Elements may be tokens of any kind. Both "{ }" and a trailing "a, }" are accepted. If the
    // text ends before '}', the list ends with true, and any bad byte there is reported by Run.
    if (!Expect('=') || !Expect('{'))
      return EntryError();
    for (;;) {
      SToken element;
      if (!Scan(element) || element.Is('}'))
        return true;
      const std::string extension = LowerExtension(element.text);
      if (extension == "inc") {
        // A ".inc" file must load. A ".inn" file is read only when it exists and is otherwise
        // skipped without a message. Either kind is parsed at depth + 1.
        if (!m_ini.LoadNested(element.text, m_depth + 1))
          return false;
      } else if (extension == "inn") {
        if (m_ini.m_folder->Exists(element.text) && !m_ini.LoadNested(element.text, m_depth + 1))
          return false;
      } else {
        // Other names are appended as written, and repeats are kept.
        m_ini.m_loadDLL.push_back(element.text);
      }
      SToken separator;
      if (!Scan(separator) || separator.Is('}'))
        return true;
      // A separator that is neither ',' nor '}' fails the whole load.
      if (!separator.Is(','))
        return usernotice::Error(mainsystem::ComposeMessage(
            SJIS("ＩＮＩファイル【 %s 】\n【 %s 】の後に【 , 】がありません"), {m_fileName, element.text}));
    }
  }

  CIniFile& m_ini;
  const std::string& m_fileName;
  const char* m_cursor;
  const char* m_end;
  EScanState m_state = EScanState::Open;
  int m_depth;
  mainsystem::CNoticeLimiter m_unknownSymbols;
};

const char* CIniFile::GetLoadDLL(int index) {
  // Answers null outside the list. The pointer stays valid only while m_loadDLL is unchanged.
  if (index < 0 || static_cast<size_t>(index) >= m_loadDLL.size())
    return nullptr;
  return m_loadDLL[static_cast<size_t>(index)].c_str();
}

bool CIniFile::Load(const std::string& fileName) { return Load(fileName, GameFolderSettings()); }

bool CIniFile::Load(const std::string& fileName, ISettingsFolder& folder) {
  // The counters cover one whole Load. m_folder is cleared afterwards, so LoadNested may run only
  // inside Load.
  m_folder = &folder;
  m_fileReads = 0;
  m_bytesRead = 0;
  const bool result = LoadNested(fileName, 0);
  m_folder = nullptr;
  return result;
}

bool CIniFile::LoadNested(const std::string& fileName, int depth) {
  // An include that is already being read (a cycle), one nested too deep or
  // one past the reads a load may make cannot be read to its end.
  const bool cycle = std::find(m_openFiles.begin(), m_openFiles.end(), fileName) != m_openFiles.end();
  // The read limit is tested before cycle and depth. Because the start file counts as a read, the
  // message states kMaxFileReads - 1, that is 255 includes.
  if (m_fileReads >= kMaxFileReads)
    return usernotice::Error(mainsystem::ComposeMessage(
        SJIS("【 %s 】の解析に失敗しました\nインクルードファイルは %s 個までです"),
        {fileName, std::to_string(kMaxFileReads - 1)}));
  // Depth 0 is the start file, so up to 16 nested levels are read and the 17th is refused.
  if (cycle || depth > kMaxIncludeDepth)
    return usernotice::Error(mainsystem::ComposeMessage(SJIS("【 %s 】の解析に失敗しました"), {fileName}));
  ++m_fileReads;
  std::string text;
  // Each read is capped by the remaining budget, so m_bytesRead never passes kMaxTotalBytes. For
  // example, after 15 MiB the next cap is 1 MiB instead of 4 MiB.
  const uint64_t budget = kMaxTotalBytes - m_bytesRead;
  if (!m_folder->Read(fileName, uint32_t(std::min<uint64_t>(kMaxFileBytes, budget)), text))
    return usernotice::Error(mainsystem::ComposeMessage(SJIS("【 %s 】の読み込みに失敗しました"), {fileName}));
  m_bytesRead += text.size();
  // The name is pushed before parsing so that nested includes see it as a cycle. It is popped
  // afterwards, so a file named again later in the list is read again and counted again.
  m_openFiles.push_back(fileName);
  CParser parser(*this, fileName, text, depth);
  const bool result = parser.Run();
  m_openFiles.pop_back();
  return result;
}

}  // namespace startup
