/*
 * Finds one named function in scenario text, keeps its defines and body tokens, parses the body
 * into lines on the first Analyse, and answers line and argument queries. Loading runs
 * FindFunction, ReadDefines and ReadBody over one CTokenAnalyser in that order, and each leaves
 * the cursor where the next expects it. Queries reach lines through LineAt and LineOf, which give
 * null outside the range or for a line of another kind, and decode texts through the function's
 * character map. The argument getters turn a literal or a resolved variable into an SScalar, then
 * convert it to the asked type.
 */
#include "scriptlibs/scenario/functionsyntax.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "base/file.h"
#include "base/istring.h"
#include "base/utility.h"
#include "interfaces/idebugfile.h"
#include "vm/pages/objtype.h"
#include "vm/vmservices/vmservices.h"

namespace advengine {

// ===========================================================================
// Finding functions in text
// ===========================================================================

namespace {

// Skips to the next "{" and leaves it unread; false at the end of the text.
bool SkipToBody(CTokenAnalyser& tokens) {
  // Tokens before the brace are discarded; the brace is put back so that ReadBody consumes it
  // itself.
  for (;;) {
    const int kind = tokens.Next().kind;
    if (kind == kTokenEnd)
      return false;
    if (kind == kTokenOpenBrace) {
      tokens.PutBack();
      return true;
    }
  }
}

// Reads the "{" and everything up to its matching "}" (or the end), handing
// each token inside to `keep`.
template <class Keep>
void ReadBody(CTokenAnalyser& tokens, Keep keep) {
  // Consumes the opening "{" left unread by SkipToBody or ReadDefines. depth counts nested braces,
  // so inner braces of either kind are passed to keep, and only the "}" that brings depth to 0
  // ends the body, unpassed.
  tokens.Next();
  int depth = 1;
  for (;;) {
    CToken token = tokens.Next();
    if (token.kind == kTokenEnd)
      return;
    if (token.kind == kTokenOpenBrace)
      ++depth;
    if (token.kind == kTokenCloseBrace && --depth == 0)
      return;
    keep(std::move(token));
  }
}

// Leaves the name token of the wanted function unread.
bool FindFunction(CTokenAnalyser& tokens, const std::string& name) {
  // Each top-level definition must start with "void", and any other token stops the search with
  // false. A definition with another name is skipped, body and all.
  for (;;) {
    if (tokens.AtEnd() || tokens.Next().text != "void")
      return false;
    // The name is put back so that ReadDefines starts from it; the name itself is not a bracket
    // and is passed over.
    if (tokens.Next().text == name) {
      tokens.PutBack();
      return true;
    }
    if (!SkipToBody(tokens))
      return false;
    ReadBody(tokens, [](CToken&&) {});
  }
}

// One scenario text file holds at most this many bytes; a bigger one
// cannot be read.
constexpr uint32_t kMaxScenarioFileBytes = 64u << 20;

// The text of a scenario file: its bytes but the last.  False when the file
// cannot be read or is empty.
bool ReadScenarioText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(path, bytes, kMaxScenarioFileBytes) || bytes.empty())
    return false;
  // Drops the last byte, so bytes "ab\n" give "ab". Empty files were rejected just above, so end()
  // - 1 is valid.
  text.assign(bytes.begin(), bytes.end() - 1);
  return true;
}

}  // namespace

// Returns to the cleared state. The map's table is cleared along with the defines and lines, since
// their codes were encoded through it.
void CFunctionSyntax::Clear() {
  m_lines.clear();
  m_charMap.Table().clear();
  m_defines.clear();
  m_body.clear();
  m_analysed = false;
  m_sourcePath.clear();
}

bool CFunctionSyntax::LoadFromFile(const std::string& path, const std::string& name) {
  std::string text;
  // A read failure clears the same way a failed parse does. The source path is set only after a
  // successful parse, because LoadFromText clears it.
  if (!ReadScenarioText(path, text)) {
    Clear();
    return false;
  }
  if (!LoadFromText(text, name))
    return false;
  m_sourcePath = path;
  return true;
}

bool CFunctionSyntax::LoadFromText(std::string_view text, const std::string& name) {
  Clear();
  CTokenAnalyser tokens(text.data(), text.data() + text.size());
  // FindFunction leaves the name unread, and ReadDefines walks from it up to the body's "{", which
  // it leaves for ReadBody.
  if (!FindFunction(tokens, name) || !ReadDefines(tokens)) {
    Clear();  // defines read before the text ended go too
    return false;
  }
  // Only tokens inside the braces are stored. An unterminated body keeps what was read up to the
  // end of the text.
  ReadBody(tokens, [this](CToken&& token) { m_body.push_back(std::move(token)); });
  return true;
}

bool CFunctionSyntax::ReadDefines(CTokenAnalyser& tokens) {
  for (;;) {
    // Scans up to the body's "{", leaving it unread, and records each well-formed ["key",
    // "value"]; returns false when the text ends first.
    const int kind = tokens.Next().kind;
    if (kind == kTokenEnd)
      return false;
    if (kind == kTokenOpenBrace) {
      tokens.PutBack();
      return true;
    }
    if (kind != kTokenOpenBracket)
      continue;
    // ["key", "value"]; anything else: go on just after the "[".
    tokens.Push();
    // Push marks the spot just after "[". On a malformed pair Restore goes back there, so ["a" {
    // does not swallow the "{": the next pass reads "a" and then finds the brace.
    const CToken key = tokens.Next();
    const bool comma = key.kind == kTokenString && tokens.Next().kind == kTokenComma;
    const CToken value = comma ? tokens.Next() : CToken();
    if (value.kind == kTokenString && tokens.Next().kind == kTokenCloseBracket) {
      tokens.Drop();
      // Keys and values are both stored encoded, and a repeated key overwrites the earlier value.
      m_defines[m_charMap.Encode(key.text, true)] = m_charMap.Encode(value.text, true);
    } else {
      tokens.Restore();
    }
  }
}

std::vector<std::string> CFunctionSyntax::ListFunctions(const std::string& path) {
  std::string text;
  return ReadScenarioText(path, text) ? ListFunctionsInText(text) : std::vector<std::string>();
}

std::vector<std::string> CFunctionSyntax::ListFunctionsInText(std::string_view text) {
  std::vector<std::string> names;
  CTokenAnalyser tokens(text.data(), text.data() + text.size());
  // Collects the token after each "void" without checking its kind. It stops at the first
  // top-level token that is not "void", keeping the names gathered so far; a last name with no
  // body after it is still listed.
  while (!tokens.AtEnd()) {
    if (tokens.Next().text != "void")
      break;
    names.push_back(tokens.Next().text);
    if (!SkipToBody(tokens))
      break;
    ReadBody(tokens, [](CToken&&) {});
  }
  return names;
}

// ===========================================================================
// Analysis
// ===========================================================================

bool CFunctionSyntax::Analyse(CToken& errorToken, std::string& errorText) {
  // m_analysed is set before parsing, so analysis runs at most once per load; a failure is not
  // retried and leaves no lines.
  if (m_analysed)
    return true;
  m_analysed = true;
  // Lines already present (as from a compiled entry) or an empty body need no parsing.
  if (!m_lines.empty() || m_body.empty())
    return true;
  CTokenList tokens(m_body);
  while (!tokens.AtEnd()) {
    common::CInterfacePtr<ILineSyntax> line;
    std::string error;
    if (!ParseStatement(tokens, m_charMap, line, error)) {
      // ParseStatement restores the cursor on failure, so Current is the first token of the
      // failing statement. Past the end of the tokens, an empty token is reported instead.
      errorToken = tokens.Current() ? *tokens.Current() : CToken();
      errorText = error;
      m_lines.clear();
      return false;
    }
    m_lines.push_back(std::move(line));
  }
  return true;
}

// ===========================================================================
// Line queries
// ===========================================================================

ILineSyntax* CFunctionSyntax::LineAt(int32_t line) const {
  // A negative or too-large index gives null, and every query turns that into its neutral value.
  if (line < 0 || line >= GetLineCount())
    return nullptr;
  return m_lines[static_cast<size_t>(line)].Get();
}

template <class Line>
const Line* CFunctionSyntax::LineOf(int32_t line, int32_t kind) const {
  ILineSyntax* found = LineAt(line);
  // The kind is checked before the static_cast, so a line is only viewed as the type that matches
  // its kind.
  return found && found->GetKind() == kind ? static_cast<const Line*>(found) : nullptr;
}

int32_t CFunctionSyntax::GetKind(int32_t line) const {
  ILineSyntax* found = LineAt(line);
  return found ? found->GetKind() : 0;
}

std::string CFunctionSyntax::GetText(int32_t line) const {
  std::string text;
  if (ILineSyntax* found = LineAt(line))
    found->GetText(text, m_charMap);
  return text;
}

int32_t CFunctionSyntax::GetLine(int32_t line) const {
  ILineSyntax* found = LineAt(line);
  return found ? found->GetLine() : 1;
}

int32_t CFunctionSyntax::GetColumn(int32_t line) const {
  ILineSyntax* found = LineAt(line);
  return found ? found->GetColumn() : 1;
}

std::string CFunctionSyntax::GetCallName(int32_t line) const {
  const auto* call = LineOf<CFunctionCallSyntax>(line, kLineCall);
  return call ? Decode(call->name) : std::string();
}

std::string CFunctionSyntax::GetMessage(int32_t line) const {
  const auto* message = LineOf<CMessageSyntax>(line, kLineMessage);
  return message ? Decode(message->message) : std::string();
}

std::string CFunctionSyntax::GetIfFunctionName(int32_t line) const {
  const auto* condition = LineOf<CIFSyntax>(line, kLineIf);
  return condition ? Decode(condition->functionName) : std::string();
}

std::string CFunctionSyntax::GetIfArgument(int32_t line) const {
  const auto* condition = LineOf<CIFSyntax>(line, kLineIf);
  return condition ? Decode(condition->argument) : std::string();
}

int32_t CFunctionSyntax::GetIfValue(int32_t line) const {
  const auto* condition = LineOf<CIFSyntax>(line, kLineIf);
  return condition ? condition->value : 0;
}

bool CFunctionSyntax::IsLowercaseIf(int32_t line) const {
  const auto* condition = LineOf<CIFSyntax>(line, kLineIf);
  return condition && condition->lowercase;
}

bool CFunctionSyntax::HasLowercaseIf() const {
  // Before analysis the raw body tokens are scanned, and any word "if" counts, wherever it stands.
  if (!m_analysed) {
    for (const CToken& token : m_body)
      if (token.kind == kTokenWord && token.text == "if")
        return true;
    return false;
  }
  // After analysis, only parsed if lines carrying the lowercase flag count.
  for (int32_t i = 0; i < GetLineCount(); ++i)
    if (IsLowercaseIf(i))
      return true;
  return false;
}

std::string CFunctionSyntax::GetDefine(const std::string& key) {
  // The key is encoded the same way before lookup, because the stored keys are encoded; an absent
  // key gives "".
  const auto found = m_defines.find(m_charMap.Encode(key, false));
  return found == m_defines.end() ? std::string() : Decode(found->second);
}

// ===========================================================================
// Arguments
// ===========================================================================

namespace {

// For example, 0u - 5u wraps to 4294967291, which reads back as int32_t -5; no signed overflow
// occurs.
int32_t Signed(int32_t value, bool minus) {
  // Wraps as the 32-bit product with -1 does: the lowest int stays itself.
  return minus ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

float Signed(float value, bool minus) { return minus ? -value : value; }

// Toward zero; NaN gives 0 and values beyond the int range its nearest end.
int32_t Truncate(float value) {
  // 3.9f gives 3 and -3.9f gives -3. 2147483648.0f is the first float above INT_MAX, so values
  // from there up are clamped.
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// "%f": one number at the start of the text.
bool ParseReal(const std::string& text, float& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtof skips leading blanks and ignores trailing text, so "1.5abc" reads 1.5; only text with
  // no number at its start fails, and out is then left untouched.
  const float value = std::strtof(begin, &end);
  if (end == begin)
    return false;
  out = value;
  return true;
}

// Where a variable name may be defined.
enum class ESource {
  kConstantInt,
  kConstantFloat,
  kConstantBool,
  kConstantString,
  kGlobalInt,
  kGlobalFloat,
  kGlobalBool,
  kGlobalString,
};
using Sources = std::initializer_list<ESource>;

// The order in which each query looks a variable up: named constants (when
// there is debug information) first, then the script's globals.
constexpr Sources kIntSources = {ESource::kConstantInt, ESource::kConstantFloat, ESource::kConstantBool,
                                 ESource::kGlobalInt,   ESource::kGlobalFloat,   ESource::kGlobalBool};
// Float queries never read bool sources, and they try float globals before int globals, unlike
// kIntSources.
constexpr Sources kFloatSources = {ESource::kConstantInt, ESource::kConstantFloat, ESource::kGlobalFloat,
                                   ESource::kGlobalInt};
constexpr Sources kBoolSources = {ESource::kConstantInt, ESource::kConstantFloat, ESource::kConstantBool,
                                  ESource::kGlobalBool,  ESource::kGlobalInt,     ESource::kGlobalFloat};
constexpr Sources kStringSources = {ESource::kConstantString, ESource::kGlobalString};
constexpr Sources kKindSources = {ESource::kConstantInt,  ESource::kConstantFloat, ESource::kConstantString,
                                  ESource::kConstantBool, ESource::kGlobalInt,     ESource::kGlobalFloat,
                                  ESource::kGlobalString, ESource::kGlobalBool};

// A value as the queries convert it: a literal read, or what a variable
// names.  `kind` is one of the value kinds 1 to 4, or 0 for nothing.
struct SScalar {
  // kind starts as kValueOmitted, so an SScalar that nothing filled reads as no value.
  int32_t kind = kValueOmitted;
  int number = 0;
  float real = 0.0f;
  bool flag = false;
  std::string text;
};

bool LookUp(const std::string& name, IDebugFile* constants, ESource source, SScalar& out) {
  // Each case writes its field and kind only when the source defines the name. Without a debug
  // file, every constant source fails.
  const char* key = name.c_str();
  switch (source) {
    case ESource::kConstantInt:
      if (!constants || !constants->HasIntConstant(key))
        return false;
      out.number = constants->GetIntConstant(key);
      out.kind = kValueInteger;
      return true;
    case ESource::kConstantFloat:
      if (!constants || !constants->HasFloatConstant(key))
        return false;
      out.real = constants->GetFloatConstant(key);
      out.kind = kValueReal;
      return true;
    case ESource::kConstantBool:
      if (!constants || !constants->HasBoolConstant(key))
        return false;
      out.flag = constants->GetBoolConstant(key);
      out.kind = kValueBool;
      return true;
    case ESource::kConstantString: {
      if (!constants || !constants->HasStringConstant(key))
        return false;
      const char* text = constants->GetStringConstant(key);
      // A null string constant reads as empty text.
      out.text = text ? text : "";
      out.kind = kValueString;
      return true;
    }
    case ESource::kGlobalInt:
      if (!qeb43vm::GetGlobalInt(name, out.number))
        return false;
      out.kind = kValueInteger;
      return true;
    case ESource::kGlobalFloat:
      if (!qeb43vm::GetGlobalFloat(name, out.real))
        return false;
      out.kind = kValueReal;
      return true;
    case ESource::kGlobalBool:
      if (!qeb43vm::GetScriptGlobalBool(name, out.flag))
        return false;
      out.kind = kValueBool;
      return true;
    case ESource::kGlobalString: {
      common::CStringWrapper text;
      if (!qeb43vm::GetGlobalString(name, &text))
        return false;
      out.text = text.str();
      out.kind = kValueString;
      return true;
    }
  }
  return false;
}

// The machine's type code a global source needs.
int32_t TypeOfSource(ESource source) {
  // Constant sources give -1, so LookUpFirst tries them without asking the machine for a type.
  switch (source) {
    case ESource::kGlobalInt:
      return qeb43vm::kTypeInt;
    case ESource::kGlobalFloat:
      return qeb43vm::kTypeFloat;
    case ESource::kGlobalBool:
      return qeb43vm::kTypeBool;
    case ESource::kGlobalString:
      return qeb43vm::kTypeString;
    default:
      return -1;
  }
}

// The first source in order that defines the name.  The global's type is
// asked once, at the first global source: the machine reports an unknown
// name each time it is asked, and only the source of that type is read.
bool LookUpFirst(const std::string& name, IDebugFile* constants, Sources sources, SScalar& out) {
  // With kIntSources and a float global x, the three constant sources are tried first. The type is
  // asked at kGlobalInt, which is skipped because it does not match, as is kGlobalBool after it,
  // and kGlobalFloat is read.
  bool typeKnown = false;
  int32_t globalType = -1;
  for (const ESource source : sources) {
    const int32_t needed = TypeOfSource(source);
    if (needed >= 0) {
      if (!typeKnown) {
        globalType = qeb43vm::GetGlobalType(name);
        typeKnown = true;
      }
      if (globalType != needed)
        continue;
    }
    if (LookUp(name, constants, source, out))
      return true;
  }
  return false;
}

// The argument's literal, or the first source that defines its variable; a
// literal that does not read as its kind gives nothing.
bool ArgumentScalar(const CValueSyntax* value, const CCharMap& map, IDebugFile* constants, Sources sources,
                    SScalar& out) {
  if (!value)
    return false;
  // The text is decoded before the switch, so literals are parsed from plain text and variables
  // are looked up by their decoded name.
  const std::string text = AssembleMaskedString(map, value->text);
  switch (value->kind) {
    case kValueInteger:
      out.kind = kValueInteger;
      // out.kind is set even when parsing fails; the false return keeps callers from using it.
      return common::ParseInt(text, out.number);
    case kValueReal:
      out.kind = kValueReal;
      return ParseReal(text, out.real);
    case kValueBool:
      out.kind = kValueBool;
      // Any bool literal other than "true" reads as false.
      out.flag = text == "true";
      return true;
    case kValueString:
      out.kind = kValueString;
      out.text = text;
      return true;
    case kValueVariable:
      return LookUpFirst(text, constants, sources, out);
    default:
      return false;
  }
}

}  // namespace

const CValueSyntax* CFunctionSyntax::ArgumentAt(int32_t line, int32_t argument) const {
  const auto* call = LineOf<CFunctionCallSyntax>(line, kLineCall);
  // A negative or past-the-end argument index, or a line that is not a call, gives null.
  if (!call || argument < 0 || static_cast<size_t>(argument) >= call->arguments.size())
    return nullptr;
  return &call->arguments[static_cast<size_t>(argument)];
}

int32_t CFunctionSyntax::IsArgumentGiven(int32_t line, int32_t argument, IDebugFile* constants) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return kValueOmitted;
  SScalar named;
  // A variable counts as given only when some source in kKindSources defines it, and the answer is
  // the kind it resolved to.
  if (value->kind == kValueVariable)
    return LookUpFirst(Decode(value->text), constants, kKindSources, named) ? named.kind : kValueOmitted;
  // A literal answers its own kind. An omitted argument, or any kind outside kValueInteger to
  // kValueString, gives kValueOmitted.
  return value->kind >= kValueInteger && value->kind <= kValueString ? value->kind : kValueOmitted;
}

bool CFunctionSyntax::GetArgInt(int32_t line, int32_t argument, IDebugFile* constants, int32_t& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  SScalar scalar;
  if (!ArgumentScalar(value, m_charMap, constants, kIntSources, scalar))
    return false;
  switch (scalar.kind) {
    case kValueInteger:
      // The minus comes from the argument syntax, not from the value, so "-x" with x = 3 gives -3.
      out = Signed(scalar.number, value->minus);
      return true;
    case kValueReal:
      // A real is negated before truncating, so "-2.7" gives -2. A bool gives 0 or 1 before the
      // sign, so "-true" gives -1.
      out = Truncate(Signed(scalar.real, value->minus));
      return true;
    case kValueBool:
      out = Signed(scalar.flag ? 1 : 0, value->minus);
      return true;
    default:
      return false;
  }
}

bool CFunctionSyntax::GetArgFloat(int32_t line, int32_t argument, IDebugFile* constants, float& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  SScalar scalar;
  if (!ArgumentScalar(value, m_charMap, constants, kFloatSources, scalar))
    return false;
  switch (scalar.kind) {
    case kValueInteger:
      // The int is converted to float before negation, so INT_MIN becomes 2147483648.0f rather
      // than wrapping. A bool literal falls to the default and fails.
      out = Signed(static_cast<float>(scalar.number), value->minus);
      return true;
    case kValueReal:
      out = Signed(scalar.real, value->minus);
      return true;
    default:
      return false;
  }
}

bool CFunctionSyntax::GetArgBool(int32_t line, int32_t argument, IDebugFile* constants, bool& out) const {
  // The minus sign does not count here.
  const CValueSyntax* value = ArgumentAt(line, argument);
  SScalar scalar;
  if (!ArgumentScalar(value, m_charMap, constants, kBoolSources, scalar))
    return false;
  switch (scalar.kind) {
    case kValueInteger:
      // The minus flag is ignored here, so "-0" is false and "-2" is true.
      out = scalar.number != 0;
      return true;
    case kValueReal:
      out = scalar.real != 0.0f;
      return true;
    case kValueBool:
      out = scalar.flag;
      return true;
    default:
      return false;
  }
}

bool CFunctionSyntax::GetArgString(int32_t line, int32_t argument, IDebugFile* constants, std::string& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  SScalar scalar;
  // Only string results succeed; a number literal or numeric variable is not turned into text.
  if (!ArgumentScalar(value, m_charMap, constants, kStringSources, scalar) || scalar.kind != kValueString)
    return false;
  out = scalar.text;
  return true;
}

}  // namespace advengine
