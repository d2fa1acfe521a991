/*
 * Parses the statements of a function body into line objects, and writes and reads those lines in
 * the compiled bit format. ParseStatement tries the message, block, if and call forms in turn,
 * each from a saved cursor. A form that fails without setting an error is undone and the next form
 * is tried, while one that sets an error ends the search. Each parsed line takes its place from
 * its first token and gets an encoded display text rebuilt from the source. Save and Load of each
 * line type handle the same fields in the same order, and MakeLine picks the type for a kind read
 * back.
 */
#include "scriptlibs/scenario/linesyntax.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "scriptlibs/scenario/sfformat.h"

namespace advengine {

// ===========================================================================
// Compiled fields
// ===========================================================================

bool ReadBitField(fileimage::CFileImageBitAnalyser& reader, int count, int32_t& out) {
  // The field is read into a uint8_t and then widened, so it comes back unsigned; out is untouched
  // on failure.
  uint8_t bits = 0;
  if (!reader.ReadBits(bits, count))
    return false;
  out = bits;
  return true;
}

bool CFunctionCallSyntax::Save(fileimage::CFileImageBitMaker& writer) {
  // Writes the display, the name and the count, then the minus bit, text and kind of each
  // argument; Load reads this same sequence.
  WriteRandomWidthInts(writer, m_display);
  WriteRandomWidthInts(writer, name);
  writer.WriteInt32(static_cast<int32_t>(arguments.size()));
  for (const CValueSyntax& value : arguments) {
    writer.WriteBit(value.minus);
    WriteRandomWidthInts(writer, value.text);
    writer.WriteBits(value.kind, sf::kValueKindBits);
  }
  return true;
}

bool CFunctionCallSyntax::Load(fileimage::CFileImageBitAnalyser& reader) {
  int32_t count = 0;
  if (!ReadRandomWidthInts(reader, m_display) || !ReadRandomWidthInts(reader, name) || !reader.ReadInt32(count))
    return false;
  // Every argument must be read before the next is made, so the count never
  // reserves more than the data holds.
  arguments.clear();
  for (int32_t i = 0; i < count; ++i) {
    CValueSyntax value;
    // Any short read stops with false, and the arguments read so far stay in place.
    if (!reader.ReadBool(value.minus) || !ReadRandomWidthInts(reader, value.text) ||
        !ReadBitField(reader, sf::kValueKindBits, value.kind))
      return false;
    arguments.push_back(std::move(value));
  }
  return true;
}

bool CMessageSyntax::Save(fileimage::CFileImageBitMaker& writer) {
  WriteRandomWidthInts(writer, m_display);
  WriteRandomWidthInts(writer, message);
  return true;
}

bool CMessageSyntax::Load(fileimage::CFileImageBitAnalyser& reader) {
  return ReadRandomWidthInts(reader, m_display) && ReadRandomWidthInts(reader, message);
}

bool CIFSyntax::Save(fileimage::CFileImageBitMaker& writer) {
  WriteRandomWidthInts(writer, m_display);
  WriteRandomWidthInts(writer, functionName);
  WriteRandomWidthInts(writer, argument);
  writer.WriteInt32(value);
  // lowercase is written last, as a single bit after the int value, and Load reads it in the same
  // place.
  writer.WriteBit(lowercase);
  return true;
}

bool CIFSyntax::Load(fileimage::CFileImageBitAnalyser& reader) {
  return ReadRandomWidthInts(reader, m_display) && ReadRandomWidthInts(reader, functionName) &&
         ReadRandomWidthInts(reader, argument) && reader.ReadInt32(value) && reader.ReadBool(lowercase);
}

bool CBlockSyntax::Save(fileimage::CFileImageBitMaker& writer) {
  WriteRandomWidthInts(writer, m_display);
  // The same CBlockSyntax serves both kLineBlockOpen and kLineBlockClose, and the open bit tells
  // them apart.
  writer.WriteBit(open);
  return true;
}

bool CBlockSyntax::Load(fileimage::CFileImageBitAnalyser& reader) {
  return ReadRandomWidthInts(reader, m_display) && reader.ReadBool(open);
}

// An unknown kind gives a pointer holding null. AdoptRef takes over the reference of a newly made
// line.
common::CInterfacePtr<ILineSyntax> MakeLine(int32_t kind) {
  ILineSyntax* line = nullptr;
  switch (kind) {
    case kLineCall:
      line = new CFunctionCallSyntax;
      break;
    case kLineMessage:
      line = new CMessageSyntax;
      break;
    case kLineIf:
      line = new CIFSyntax;
      break;
    case kLineBlockOpen:
    case kLineBlockClose:
      line = new CBlockSyntax;
      break;
    default:
      break;
  }
  return common::CInterfacePtr<ILineSyntax>(line, common::AdoptRef);
}

// ===========================================================================
// Statements
// ===========================================================================

namespace {

using LinePtr = common::CInterfacePtr<ILineSyntax>;

// A value as parsed, before its texts are encoded.
struct SParsedValue {
  bool minus = false;
  std::string text;
  int32_t kind = kValueOmitted;
};

// The error ParseStatement gives when none of the four forms matches.
const std::string& UnsupportedFormError() {
  return SJIS(
      "非対応の書式です。対応している書式は「メッセージ【'～～'】／ブロック【{}】／if【if(関数()){}"
      "】／関数呼び出し【関数();"
      "】」です。");
}

// Sets the error and returns false in one statement. A non-empty error tells ParseStatement to
// stop trying forms.
bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

bool NextIs(CTokenList& tokens, int kind) { return tokens.Next().kind == kind; }

// Looks at the token under the cursor without moving it; false past the end.
bool CurrentIs(const CTokenList& tokens, int kind) {
  const CToken* token = tokens.Current();
  return token && token->kind == kind;
}

template <class Line>
LinePtr Adopt(Line* line, const CToken& place, CCharMap& map, const std::string& display) {
  line->SetPlace(place);
  line->SetDisplay(map.Encode(display, true));
  return LinePtr(line, common::AdoptRef);
}

bool ParseMessage(CTokenList& tokens, CCharMap& map, LinePtr& line, std::string&) {
  const CToken& token = tokens.Next();
  // A token that is not a message returns false with no error, so the next form is tried.
  if (token.kind != kTokenMessage)
    return false;
  auto* message = new CMessageSyntax;
  message->message = map.Encode(token.text, true);
  line = Adopt(message, token, map, "'" + token.text + "'");
  return true;
}

bool ParseBlock(CTokenList& tokens, CCharMap& map, LinePtr& line, std::string&) {
  const CToken& token = tokens.Next();
  if (token.kind != kTokenOpenBrace && token.kind != kTokenCloseBrace)
    return false;
  auto* block = new CBlockSyntax;
  // Braces inside the body become lines of their own, which is why ReadBody keeps the inner
  // braces.
  block->open = token.kind == kTokenOpenBrace;
  line = Adopt(block, token, map, token.text);
  return true;
}

bool ParseIf(CTokenList& tokens, CCharMap& map, LinePtr& line, std::string& error) {
  const CToken& keyword = tokens.Next();
  // Only "if" and "IF" count as keywords, and any other word fails quietly so that the call form
  // can take it. After the keyword, every mismatch sets an error and ends the statement.
  if (keyword.kind != kTokenWord || (keyword.text != "if" && keyword.text != "IF"))
    return false;
  if (!NextIs(tokens, kTokenOpenParen))
    return Fail(error, SJIS("ifの後に(が存在しませんでした。"));
  const CToken& name = tokens.Next();
  if (name.kind != kTokenWord)
    return Fail(error, SJIS("if条件に関数名が存在しませんでした。"));
  if (!NextIs(tokens, kTokenOpenParen))
    return Fail(error, SJIS("if条件の関数の後に(が存在しませんでした。"));
  std::string argument;
  // The string argument is optional, so if(F()==1) leaves it empty.
  if (CurrentIs(tokens, kTokenString))
    argument = tokens.Next().text;
  if (!NextIs(tokens, kTokenCloseParen))
    return Fail(error, SJIS("if条件の関数の後に)が存在しませんでした。"));
  // "==" is read as two separate equals tokens, so a single "=" is rejected.
  if (!NextIs(tokens, kTokenEquals) || !NextIs(tokens, kTokenEquals))
    return Fail(error, SJIS("if条件は==のみ有効です。"));
  const CToken& number = tokens.Next();
  int value = 0;
  if (number.kind != kTokenInteger || !common::ParseInt(number.text, value))
    return Fail(error, SJIS("if条件は関数の戻り値と数値の比較のみ有効です。"));
  if (!NextIs(tokens, kTokenCloseParen))
    return Fail(error, SJIS("if条件の後に)が存在しませんでした。"));

  auto* condition = new CIFSyntax;
  condition->functionName = map.Encode(name.text, true);
  condition->argument = map.Encode(argument, true);
  condition->value = value;
  condition->lowercase = keyword.text == "if";
  // The display is rebuilt from the pieces, so if(F()==2) shows as "if (F() == 2)".
  line = Adopt(condition, keyword, map, keyword.text + " (" + name.text + "(" + argument + ") == " + number.text + ")");
  return true;
}

// A value at the cursor; on failure the cursor stays.
bool ParseValue(CTokenList& tokens, SParsedValue& value) {
  // A string takes no minus. After "-" the next token must be an integer, real or word, otherwise
  // the cursor goes back to before the minus.
  tokens.Push();
  const CToken* token = &tokens.Next();
  if (token->kind == kTokenString) {
    tokens.Drop();
    value = {false, token->text, kValueString};
    return true;
  }
  value = SParsedValue();
  if (token->kind == kTokenMinus) {
    value.minus = true;
    token = &tokens.Next();
  }
  switch (token->kind) {
    case kTokenInteger:
      value.kind = kValueInteger;
      break;
    case kTokenReal:
      value.kind = kValueReal;
      break;
    case kTokenWord:
      // true and false are bool literals, and every other word is a variable name.
      value.kind = token->text == "true" || token->text == "false" ? kValueBool : kValueVariable;
      break;
    default:
      tokens.Restore();
      return false;
  }
  value.text = token->text;
  tokens.Drop();
  return true;
}

bool ParseArguments(CTokenList& tokens, std::vector<SParsedValue>& values, std::string& error) {
  if (!NextIs(tokens, kTokenOpenParen))
    return Fail(error, SJIS("関数名の後に(が存在しませんでした。"));
  // f() gives no arguments. A leading comma, as in f(,1), records an omitted first argument
  // followed by 1.
  if (CurrentIs(tokens, kTokenCloseParen)) {
    tokens.Next();
    return true;
  }
  SParsedValue value;
  if (CurrentIs(tokens, kTokenComma)) {
    values.emplace_back();
  } else if (ParseValue(tokens, value)) {
    values.push_back(value);
  } else {
    return Fail(error,
                SJIS("値に使える書式は「数値／実数値／変数名／文字列／true／false」です。「数値／実数値／変数名」"
                     "の先頭にマイナスが使用できます。"));
  }
  // Running out of tokens ends the list as ")" would.
  while (!tokens.AtEnd()) {
    const CToken& token = tokens.Next();
    if (token.kind == kTokenCloseParen)
      return true;
    if (token.kind != kTokenComma)
      return Fail(error, SJIS("関数呼び出しの引数の後がカンマでも)でもありませんでした。"));
    // After a comma, a failed value is recorded as omitted and its token is read on the next pass,
    // so f(1, ;) fails there because ";" is neither a comma nor ")".
    if (ParseValue(tokens, value))
      values.push_back(value);
    else
      values.emplace_back();
  }
  return true;
}

bool ParseCall(CTokenList& tokens, CCharMap& map, LinePtr& line, std::string& error) {
  const CToken& name = tokens.Next();
  if (name.kind != kTokenWord)
    return false;
  std::vector<SParsedValue> values;
  // A bare name followed by ";" is a call with no arguments, the same as name();.
  if (CurrentIs(tokens, kTokenSemicolon)) {
    tokens.Next();
  } else {
    if (!ParseArguments(tokens, values, error))
      return false;
    if (!NextIs(tokens, kTokenSemicolon))
      return Fail(error, SJIS("関数呼び出しの末尾にセミコロンが存在しませんでした。"));
  }

  auto* call = new CFunctionCallSyntax;
  call->name = map.Encode(name.text, true);
  std::string display = name.text + "(";
  for (size_t i = 0; i < values.size(); ++i) {
    const SParsedValue& value = values[i];
    CValueSyntax argument;
    argument.minus = value.minus;
    argument.text = map.Encode(value.text, true);
    argument.kind = value.kind;
    call->arguments.push_back(std::move(argument));
    // The display joins arguments with ", " and restores each minus, so f(-x,,2) shows as "f(-x, ,
    // 2);".
    display += (i ? ", " : "") + std::string(value.minus ? "-" : "") + value.text;
  }
  line = Adopt(call, name, map, display + ");");
  return true;
}

}  // namespace

bool ParseStatement(CTokenList& tokens, CCharMap& map, LinePtr& line, std::string& error) {
  using Form = bool (*)(CTokenList&, CCharMap&, LinePtr&, std::string&);
  // The order matters: call comes last because it accepts any word, including "if", as a function
  // name.
  static constexpr Form kForms[] = {&ParseMessage, &ParseBlock, &ParseIf, &ParseCall};
  // line and error are reset, so the caller never sees the result of an earlier statement.
  line.Release();
  error.clear();
  for (Form form : kForms) {
    tokens.Push();
    if (form(tokens, map, line, error)) {
      tokens.Drop();
      return true;
    }
    // Restore undoes what a failed form read. A set error means the form recognised its statement,
    // so no later form is tried.
    tokens.Restore();
    if (!error.empty())
      return false;
  }
  error = UnsupportedFormError();
  return false;
}

}  // namespace advengine
