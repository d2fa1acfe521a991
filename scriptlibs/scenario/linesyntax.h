// Scenario statements and the line objects they become.
//
// A function body is a flat list of statements, one line each:
//   message   'text'
//   block     {   or   }          (blocks are lines of their own; the script
//                                   that walks the lines pairs them)
//   IF        if (Name("arg") == 3)      keyword "if" or "IF"; the string
//                                          argument is optional; only ==
//                                          against an integer
//   call      Name;   Name(value, , value);
// A value is a string literal, or an optional "-" followed by an integer, a
// real, true/false or a variable name; an empty place between commas is an
// omitted value.
//
// Every text of a line (its display text, names, messages, argument texts)
// is held as codes of the function's character map (charmap.h).  Compiled
// lines carry line and column 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/charmap.h"
#include "scriptlibs/scenario/token.h"

namespace advengine {

using Codes = std::vector<int32_t>;

enum ELineKind : int32_t {
  kLineCall = 1,
  kLineMessage = 2,
  kLineIf = 3,
  kLineBlockOpen = 4,
  kLineBlockClose = 5,
};

enum EValueKind : int32_t {
  kValueOmitted = 0,
  kValueInteger = 1,
  kValueReal = 2,
  kValueBool = 3,
  kValueString = 4,
  kValueVariable = 5,
};

// One argument of a call line.
class CValueSyntax {
public:
  virtual ~CValueSyntax() = default;

  bool minus = false;  // a "-" stood before the value
  Codes text;          // the token's text, without quotes and minus
  int32_t kind = kValueOmitted;
};

// One scenario line.  Reference counted; the creator holds the first
// reference.
class ILineSyntax : public IInterface {
public:
  virtual int32_t GetKind() = 0;
  // The display text, decoded.
  virtual void GetText(std::string& out, const CCharMap& map) = 0;
  virtual int32_t GetLine() = 0;
  virtual int32_t GetColumn() = 0;
  // The line's fields in the compiled layout (sfformat.h); Save is always
  // true, Load false when the data ends early.
  virtual bool Save(fileimage::CFileImageBitMaker& writer) = 0;
  virtual bool Load(fileimage::CFileImageBitAnalyser& reader) = 0;

protected:
  ~ILineSyntax() = default;
};

// What every line class holds besides its own fields.
class CLineSyntax : public common::SuicideRefCounter<ILineSyntax> {
public:
  void GetText(std::string& out, const CCharMap& map) override { out = AssembleMaskedString(map, m_display); }
  int32_t GetLine() override { return m_line; }
  int32_t GetColumn() override { return m_column; }

  void SetDisplay(Codes display) { m_display = std::move(display); }
  void SetPlace(const CToken& token) {
    m_line = token.line;
    m_column = token.column;
  }

protected:
  Codes m_display;
  int32_t m_line = 0;
  int32_t m_column = 0;
};

class CFunctionCallSyntax final : public CLineSyntax {
public:
  int32_t GetKind() override { return kLineCall; }
  bool Save(fileimage::CFileImageBitMaker& writer) override;
  bool Load(fileimage::CFileImageBitAnalyser& reader) override;

  Codes name;
  std::vector<CValueSyntax> arguments;
};

class CMessageSyntax final : public CLineSyntax {
public:
  int32_t GetKind() override { return kLineMessage; }
  bool Save(fileimage::CFileImageBitMaker& writer) override;
  bool Load(fileimage::CFileImageBitAnalyser& reader) override;

  Codes message;
};

class CIFSyntax final : public CLineSyntax {
public:
  int32_t GetKind() override { return kLineIf; }
  bool Save(fileimage::CFileImageBitMaker& writer) override;
  bool Load(fileimage::CFileImageBitAnalyser& reader) override;

  Codes functionName;
  Codes argument;  // empty when none
  int32_t value = 0;
  bool lowercase = false;  // the keyword was written "if"
};

class CBlockSyntax final : public CLineSyntax {
public:
  int32_t GetKind() override { return open ? kLineBlockOpen : kLineBlockClose; }
  bool Save(fileimage::CFileImageBitMaker& writer) override;
  bool Load(fileimage::CFileImageBitAnalyser& reader) override;

  bool open = false;
};

// A field of 1 to 8 bits into the low bits of `out`; false past the data.
bool ReadBitField(fileimage::CFileImageBitAnalyser& reader, int count, int32_t& out);

// An empty line object of a kind (1 to 5); empty for any other kind.
common::CInterfacePtr<ILineSyntax> MakeLine(int32_t kind);

// The token cursor of one analysis over a body the caller keeps alive.
// Reads past the end answer the default token (kind 0).
class CTokenList {
public:
  explicit CTokenList(const std::vector<CToken>& tokens) : m_tokens(tokens) {}
  virtual ~CTokenList() = default;

  const CToken& Next() { return m_current < m_tokens.size() ? m_tokens[m_current++] : m_default; }
  void Unread() {
    if (m_current > 0)
      --m_current;
  }
  bool AtEnd() const { return m_current >= m_tokens.size(); }
  // The token at the cursor; null at the end.
  const CToken* Current() const { return AtEnd() ? nullptr : &m_tokens[m_current]; }

  void Push() { m_saved.push_back(m_current); }
  void Restore() {
    if (m_saved.empty())
      return;
    m_current = m_saved.back();
    m_saved.pop_back();
  }
  void Drop() {
    if (!m_saved.empty())
      m_saved.pop_back();
  }

private:
  const CToken m_default;
  const std::vector<CToken>& m_tokens;
  size_t m_current = 0;
  std::vector<size_t> m_saved;
};

// Parses the statement at the cursor into a new line, encoding its texts
// into the map.  On failure `line` is empty, `error` holds the statement's
// error text and the cursor stands where the statement began.
bool ParseStatement(CTokenList& tokens, CCharMap& map, common::CInterfacePtr<ILineSyntax>& line, std::string& error);

}  // namespace advengine
