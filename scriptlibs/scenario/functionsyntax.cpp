#include "scriptlibs/scenario/functionsyntax.h"

#include <cmath>
#include <cstdlib>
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
  for (;;) {
    if (tokens.AtEnd() || tokens.Next().text != "void")
      return false;
    if (tokens.Next().text == name) {
      tokens.PutBack();
      return true;
    }
    if (!SkipToBody(tokens))
      return false;
    ReadBody(tokens, [](CToken&&) {});
  }
}

// The text of a scenario file: its bytes but the last.  False when the file
// cannot be read or is empty.
bool ReadScenarioText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(path, bytes) || bytes.empty())
    return false;
  text.assign(bytes.begin(), bytes.end() - 1);
  return true;
}

}  // namespace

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
  if (!FindFunction(tokens, name) || !ReadDefines(tokens))
    return false;
  ReadBody(tokens, [this](CToken&& token) { m_body.push_back(std::move(token)); });
  return true;
}

bool CFunctionSyntax::ReadDefines(CTokenAnalyser& tokens) {
  for (;;) {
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
    const CToken key = tokens.Next();
    const bool comma = key.kind == kTokenString && tokens.Next().kind == kTokenComma;
    const CToken value = comma ? tokens.Next() : CToken();
    if (value.kind == kTokenString && tokens.Next().kind == kTokenCloseBracket) {
      tokens.Drop();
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
  if (m_analysed)
    return true;
  m_analysed = true;
  if (!m_lines.empty() || m_body.empty())
    return true;
  CTokenList tokens(m_body);
  while (!tokens.AtEnd()) {
    common::CInterfacePtr<ILineSyntax> line;
    std::string error;
    if (!ParseStatement(tokens, m_charMap, line, error)) {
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
  if (line < 0 || line >= GetLineCount())
    return nullptr;
  return m_lines[static_cast<size_t>(line)].Get();
}

template <class Line>
const Line* CFunctionSyntax::LineOf(int32_t line, int32_t kind) const {
  ILineSyntax* found = LineAt(line);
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
  if (!m_analysed) {
    for (const CToken& token : m_body)
      if (token.kind == kTokenWord && token.text == "if")
        return true;
    return false;
  }
  for (int32_t i = 0; i < GetLineCount(); ++i)
    if (IsLowercaseIf(i))
      return true;
  return false;
}

std::string CFunctionSyntax::GetDefine(const std::string& key) {
  const auto found = m_defines.find(m_charMap.Encode(key, false));
  return found == m_defines.end() ? std::string() : Decode(found->second);
}

// ===========================================================================
// Arguments
// ===========================================================================

namespace {

int32_t Signed(int32_t value, bool minus) {
  // Wraps as the 32-bit product with -1 does: the lowest int stays itself.
  return minus ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

float Signed(float value, bool minus) { return minus ? -value : value; }

// Toward zero; NaN gives 0 and values beyond the int range its nearest end.
int32_t Truncate(float value) {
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
  const float value = std::strtof(begin, &end);
  if (end == begin)
    return false;
  out = value;
  return true;
}

// The value kind a variable name resolves to: constants first, then globals.
int32_t ResolvedKind(const std::string& name, IDebugFile* constants) {
  if (constants) {
    if (constants->HasIntConstant(name.c_str()))
      return kValueInteger;
    if (constants->HasFloatConstant(name.c_str()))
      return kValueReal;
    if (constants->HasStringConstant(name.c_str()))
      return kValueString;
    if (constants->HasBoolConstant(name.c_str()))
      return kValueBool;
  }
  switch (qeb43vm::GetGlobalType(name)) {
    case qeb43vm::kTypeInt:
      return kValueInteger;
    case qeb43vm::kTypeFloat:
      return kValueReal;
    case qeb43vm::kTypeString:
      return kValueString;
    case qeb43vm::kTypeBool:
      return kValueBool;
    default:
      return kValueOmitted;
  }
}

}  // namespace

const CValueSyntax* CFunctionSyntax::ArgumentAt(int32_t line, int32_t argument) const {
  const auto* call = LineOf<CFunctionCallSyntax>(line, kLineCall);
  if (!call || argument < 0 || static_cast<size_t>(argument) >= call->arguments.size())
    return nullptr;
  return &call->arguments[static_cast<size_t>(argument)];
}

int32_t CFunctionSyntax::IsArgumentGiven(int32_t line, int32_t argument, IDebugFile* constants) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return kValueOmitted;
  if (value->kind == kValueVariable)
    return ResolvedKind(Decode(value->text), constants);
  return value->kind >= kValueInteger && value->kind <= kValueString ? value->kind : kValueOmitted;
}

bool CFunctionSyntax::GetArgInt(int32_t line, int32_t argument, IDebugFile* constants, int32_t& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return false;
  const std::string text = Decode(value->text);
  const bool minus = value->minus;
  int number = 0;
  float real = 0;
  bool flag = false;
  switch (value->kind) {
    case kValueInteger:
      if (!common::ParseInt(text, number))
        return false;
      out = Signed(number, minus);
      return true;
    case kValueReal:
      if (!ParseReal(text, real))
        return false;
      out = Truncate(Signed(real, minus));
      return true;
    case kValueBool:
      out = Signed(text == "true" ? 1 : 0, minus);
      return true;
    case kValueVariable:
      break;
    default:
      return false;
  }
  const char* name = text.c_str();
  if (constants && constants->HasIntConstant(name)) {
    out = Signed(constants->GetIntConstant(name), minus);
  } else if (constants && constants->HasFloatConstant(name)) {
    out = Truncate(Signed(constants->GetFloatConstant(name), minus));
  } else if (constants && constants->HasBoolConstant(name)) {
    out = Signed(constants->GetBoolConstant(name) ? 1 : 0, minus);
  } else if (qeb43vm::GetGlobalInt(text, number)) {
    out = Signed(number, minus);
  } else if (qeb43vm::GetGlobalFloat(text, real)) {
    out = Truncate(Signed(real, minus));
  } else if (qeb43vm::GetScriptGlobalBool(text, flag)) {
    out = Signed(flag ? 1 : 0, minus);
  } else {
    return false;
  }
  return true;
}

bool CFunctionSyntax::GetArgFloat(int32_t line, int32_t argument, IDebugFile* constants, float& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return false;
  const std::string text = Decode(value->text);
  const bool minus = value->minus;
  int number = 0;
  float real = 0;
  switch (value->kind) {
    case kValueInteger:
      if (!common::ParseInt(text, number))
        return false;
      out = Signed(static_cast<float>(number), minus);
      return true;
    case kValueReal:
      if (!ParseReal(text, real))
        return false;
      out = Signed(real, minus);
      return true;
    case kValueVariable:
      break;
    default:
      return false;
  }
  const char* name = text.c_str();
  if (constants && constants->HasIntConstant(name)) {
    out = Signed(static_cast<float>(constants->GetIntConstant(name)), minus);
  } else if (constants && constants->HasFloatConstant(name)) {
    out = Signed(constants->GetFloatConstant(name), minus);
  } else if (qeb43vm::GetGlobalFloat(text, real)) {
    out = Signed(real, minus);
  } else if (qeb43vm::GetGlobalInt(text, number)) {
    out = Signed(static_cast<float>(number), minus);
  } else {
    return false;
  }
  return true;
}

bool CFunctionSyntax::GetArgBool(int32_t line, int32_t argument, IDebugFile* constants, bool& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return false;
  // The minus sign does not count here.
  const std::string text = Decode(value->text);
  int number = 0;
  float real = 0;
  bool flag = false;
  switch (value->kind) {
    case kValueInteger:
      if (!common::ParseInt(text, number))
        return false;
      out = number != 0;
      return true;
    case kValueReal:
      if (!ParseReal(text, real))
        return false;
      out = real != 0.0f;
      return true;
    case kValueBool:
      out = text == "true";
      return true;
    case kValueVariable:
      break;
    default:
      return false;
  }
  const char* name = text.c_str();
  if (constants && constants->HasIntConstant(name)) {
    out = constants->GetIntConstant(name) != 0;
  } else if (constants && constants->HasFloatConstant(name)) {
    out = constants->GetFloatConstant(name) != 0.0f;
  } else if (constants && constants->HasBoolConstant(name)) {
    out = constants->GetBoolConstant(name);
  } else if (qeb43vm::GetScriptGlobalBool(text, flag)) {
    out = flag;
  } else if (qeb43vm::GetGlobalInt(text, number)) {
    out = number != 0;
  } else if (qeb43vm::GetGlobalFloat(text, real)) {
    out = real != 0.0f;
  } else {
    return false;
  }
  return true;
}

bool CFunctionSyntax::GetArgString(int32_t line, int32_t argument, IDebugFile* constants, std::string& out) const {
  const CValueSyntax* value = ArgumentAt(line, argument);
  if (!value)
    return false;
  const std::string text = Decode(value->text);
  if (value->kind == kValueString) {
    out = text;
    return true;
  }
  if (value->kind != kValueVariable)
    return false;
  if (constants && constants->HasStringConstant(text.c_str())) {
    const char* constant = constants->GetStringConstant(text.c_str());
    out = constant ? constant : "";
    return true;
  }
  common::CStringWrapper global;
  if (!qeb43vm::GetGlobalString(text, &global))
    return false;
  out = global.str();
  return true;
}

}  // namespace advengine
