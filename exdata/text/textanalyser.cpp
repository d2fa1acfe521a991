/*
 * Reads one EX text, from a file or a memory image, into the records of a CDefineDataFactory.
 * Analyse runs the token-list passes and then ParseDefinitions, which sets m_list and m_set for
 * the helpers and walks the shared list cursor. Each definition is a name, optionally after '@',
 * followed by '=' (a value or an array), '(' (a two-dimensional table) or '*' (a tree). Every
 * helper leaves the list's current token on the last token it consumed. Single values, array
 * elements, table cells and column defaults all pass through ReadValue, which evaluates
 * parenthesised expressions with CReversePolishNotation. Failures are logged through Fail and
 * returned as false up to the caller.
 */
#include "exdata/text/textanalyser.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exlog.h"
#include "exdata/text/calcvalue.h"
#include "exdata/text/tokenlist.h"

namespace exfile {

namespace {

// Safe on null. A line-break token is the kind the lexer gives each LF inside braces.
bool IsRowEnd(const CToken* token) { return token && (token->Is(kTokenSemicolon) || token->Is(kTokenLineBreak)); }

int ColumnTypeOf(const std::string& word) {
  if (word == "int")
    return kTypeInt;
  if (word == "float")
    return kTypeFloat;
  if (word == "string")
    return kTypeString;
  return kTypeNone;
}

// A decibel value as a linear factor: 0 dB and above 1.0, -100 dB and below
// 0.0.
float DecibelToFactor(float decibels) {
  if (decibels >= 0.0f)
    return 1.0f;
  if (decibels <= -100.0f)
    return 0.0f;
  // Converts dB to 10^(dB/20): -6 dB gives about 0.501, and -20 dB gives 0.1.
  return std::pow(10.0f, decibels * 0.05f);
}

}  // namespace

void CEXTextAnalyser::Fail(const std::string& message, const CToken* token) {
  AppendTokenError(*m_log, message, token);
}

// ===========================================================================
// Analysis of one text
// ===========================================================================

bool CEXTextAnalyser::AnalyseFile(const std::string& path, CDefineDataFactory& set, IDebugFile* constants) {
  CTokenList list(m_log);
  // Analysis runs only when tokenizing succeeded.
  return list.TokenizeFile(path) && Analyse(list, set, constants);
}

bool CEXTextAnalyser::AnalyseImage(const uint8_t* data, size_t size, CDefineDataFactory& set, IDebugFile* constants) {
  CTokenList list(m_log);
  list.SetFileName(std::string());
  return list.TokenizeImage(data, size) && Analyse(list, set, constants);
}

bool CEXTextAnalyser::Analyse(CTokenList& list, CDefineDataFactory& set, IDebugFile* constants) {
  std::vector<std::string> seen;
  // The passes run in this order, each only if the previous one succeeded. Includes are expanded
  // starting from an empty list, number tokens are checked, and constants and script constants are
  // replaced, all before any definition is parsed.
  return list.ExpandIncludes(seen) && list.CheckNumbers() && list.ExpandConstants() &&
         list.ResolveScriptConstants(constants) && ParseDefinitions(list, set);
}

// ===========================================================================
// Definitions
// ===========================================================================

bool CEXTextAnalyser::ParseDefinitions(CTokenList& list, CDefineDataFactory& set) {
  // Set here before any helper runs, because the helpers reach the list and the set only through
  // these members.
  m_list = &list;
  m_set = &set;
  list.Rewind();
  // Each helper leaves the current token on the last token of its definition, so this Advance
  // reaches the next definition.
  for (CToken* token = list.Current(); token; token = list.Advance()) {
    if (token->Is(kTokenDirective)) {
      // "#gamename" also skips its argument token; other directives are passed over alone.
      if (token->IsText("#gamename") && !list.Advance())
        break;
      continue;
    }
    const bool partial = token->Is(kTokenAt);
    if (partial)
      token = list.Advance();
    if (!token || !token->IsNameLike()) {
      Fail(SJIS("定義データは 必ず定義名から記述してください"), token);
      return false;
    }
    const CToken* name = token;
    if (name->Text().find('.') != std::string::npos) {
      Fail(SJIS("定義名にはドット【.】を含めないでください"), name);
      return false;
    }
    const CToken* next = list.PeekNext();
    if (!next) {
      Fail(SJIS("定義名の後が書かれていません"), name);
      return false;
    }
    const bool tree = next->Is(kTokenAsterisk);
    const bool table = next->Is(kTokenOpenParen);
    if (partial && !tree && !table) {
      Fail(SJIS("@属性を付加できるのはツリー定義と２次元配列定義のみです"), name);
      return false;
    }
    CDefineData* record = set.Find(name->Text());
    // A name met again is allowed only when the earlier definition was partial and of the same
    // kind. The new '@' flag then replaces the old one, so a table repeated without '@' fails in
    // ParseTwoDimArray.
    if (record) {
      if (!record->IsPartial()) {
        Fail(SJIS("定義名が重複しています"), name);
        return false;
      }
      if ((record->GetType() == kTypeTree && !tree) || (record->GetType() == kTypeTable && !table)) {
        Fail(SJIS("@属性の同名定義がありますが定義タイプが異なっています"), name);
        return false;
      }
    } else {
      record = set.GetOrCreate(name->Text(), next->Line());
    }
    record->SetPartial(partial);

    // This cannot be null, because PeekNext above found the token.
    token = list.Advance();
    if (token->Is(kTokenAssign)) {
      if (!ParseValueDefinition(*record)) {
        Fail(SJIS("定義の解析に失敗しました"), name);
        return false;
      }
    } else if (table) {
      if (!ParseTwoDimArray(*record)) {
        Fail(SJIS("２次元配列定義の解析に失敗しました"), name);
        return false;
      }
    } else if (tree) {
      if (!ParseTree(*record)) {
        Fail(SJIS("ツリー定義の解析に失敗しました"), name);
        return false;
      }
    } else {
      Fail(SJIS("定義名の後は【=】【(】【*】のみ有効です"), name);
      return false;
    }
  }
  return true;
}

bool CEXTextAnalyser::ParseValueDefinition(CDefineData& definition) {
  const CToken* value = m_list->Advance();
  if (!value) {
    Fail(SJIS("ファイルが=で終了しています"), nullptr);
    return false;
  }
  // '[' starts an array; anything else is one value, read with no declared type.
  return value->Is(kTokenOpenBracket) ? ParseArray(definition) : ParseDefinitionValue(definition);
}

bool CEXTextAnalyser::ParseArray(CDefineData& definition) {
  const CToken* bracket = m_list->Current();
  CDefineDataArray& array = *definition.GetOrCreateArray();
  // A ',' before ']' is accepted, so "[1, 2,]" holds two elements; "[]" reaches the empty check
  // below.
  for (;;) {
    const CToken* token = m_list->Advance();
    if (!token) {
      Fail(SJIS("配列定義が不正です"), bracket);
      return false;
    }
    if (token->Is(kTokenCloseBracket))
      break;
    if (!ParseArrayElement(*array.AddElement(token->Line())))
      return false;
    token = m_list->Advance();
    if (!token) {
      Fail(SJIS("配列定義が不正です"), bracket);
      return false;
    }
    if (token->Is(kTokenCloseBracket))
      break;
    if (!token->Is(kTokenComma)) {
      Fail(SJIS("配列定義の最後は]で終わらせてください"), bracket);
      return false;
    }
  }
  if (array.Size() == 0) {
    Fail(SJIS("配列にデータが記入されていません"), bracket);
    return false;
  }
  definition.SetType(kTypeArray);
  return true;
}

// ===========================================================================
// Two-dimensional arrays
// ===========================================================================

bool CEXTextAnalyser::ParseTwoDimArray(CDefineData& definition) {
  definition.SetType(kTypeTable);
  CDefineDataTable& table = *definition.GetOrCreateTable();
  // Columns already present mean an earlier partial table of this name. The new table must be
  // partial as well and repeat the same format, and its rows are appended.
  const bool continued = table.Columns().Size() > 0;
  if (continued && !definition.IsPartial()) {
    Fail(SJIS("パーシャルでない２次元配列が重複しています"), nullptr);
    return false;
  }
  if (continued) {
    CFormatDataList columns;
    if (!ParseFormat(columns))
      return false;
    if (!columns.Equals(table.Columns())) {
      Fail(SJIS("パーシャル２次元配列のフォーマットが一致していません"), nullptr);
      return false;
    }
  } else if (!ParseFormat(table.Columns())) {
    return false;
  }
  return ParseTableRows(table) && table.Finish(*m_log);
}

bool CEXTextAnalyser::ParseFormat(CFormatDataList& columns) {
  // Each entry is "type name" or "key type name", either one optionally followed by "= default".
  // Entries are separated by ',' and ended by ')', which stays current.
  for (;;) {
    const CToken* token = m_list->Advance();
    if (!token) {
      Fail(SJIS("フォーマットの構文解析中にファイル終端に到達しました"), nullptr);
      return false;
    }
    if (!token->Is(kTokenTypeWord)) {
      Fail(SJIS("フォーマットの宣言が不正です"), token);
      return false;
    }
    const bool key = token->IsText("key");
    if (key && !(token = m_list->Advance())) {
      Fail(SJIS("２次元配列のkeyに型を割り当ててください"), nullptr);
      return false;
    }
    // After 'key' this is the following word. Any word other than int, float or string gives no
    // type.
    const int type = ColumnTypeOf(token->Text());

    const CToken* name = m_list->Advance();
    if (!name) {
      Fail(SJIS("フォーマットに定義名がありませんでした"), nullptr);
      return false;
    }
    if (!name->IsNameLike()) {
      Fail(SJIS("フォーマット名がありませんでした"), name);
      return false;
    }
    if (columns.Contains(name->Text())) {
      Fail(SJIS("２次元配列のフォーマット名が重複しています"), name);
      return false;
    }
    if (key && columns.HasKeyColumn()) {
      Fail(SJIS("２次元配列のフォーマットに２つ目のキーが出現しました"), name);
      return false;
    }
    CFormatData& column = *columns.GetOrAdd(name->Text());
    column.SetKey(key);

    token = m_list->Advance();
    if (!token) {
      Fail(SJIS("フォーマット名の後は初期値か区切り【,】のみ有効です"), nullptr);
      return false;
    }
    if (token->Is(kTokenAssign)) {
      if (key) {
        Fail(SJIS("キーに初期値を与えることはできません"), token);
        return false;
      }
      if (!m_list->Advance()) {
        Fail(SJIS("初期値がありません"), nullptr);
        return false;
      }
      // With a default, ReadValue sets the column's type from the declared type or from the value;
      // without one, the column takes the declared type.
      column.SetHasDefault(true);
      if (!ParseFormatDefault(column, type))
        return false;
      token = m_list->Advance();
      if (!token || !(token->Is(kTokenComma) || token->Is(kTokenCloseParen))) {
        Fail(SJIS("フォーマット定義の構文が正しくありません【,】【)】のみ有効です"), token);
        return false;
      }
    } else if (token->Is(kTokenComma) || token->Is(kTokenCloseParen)) {
      column.SetType(type);
    } else {
      Fail(SJIS("フォーマットの宣言が不正です"), token);
      return false;
    }
    if (token->Is(kTokenCloseParen))
      break;
  }

  // At least one column must lack a default; the error points at the closing ')'.
  for (size_t i = 0; i < columns.Size(); ++i)
    if (!columns.At(static_cast<int>(i))->HasDefault())
      return true;
  Fail(SJIS("テーブル定義のフォーマット全てにデフォルト値を設定することはできません"), m_list->Current());
  return false;
}

// Rows: values separated by ","; a row ends at ";" or at its line's end
// (kind 32), and no two rows may begin on one line.  An empty position takes
// the column's default, as do the columns after a row that ends early.
bool CEXTextAnalyser::ParseTableRows(CDefineDataTable& table) {
  const CToken* token = m_list->Advance();
  if (!token) {
    Fail(SJIS("テーブル定義のデータがありませんでした"), nullptr);
    return false;
  }
  if (!token->Is(kTokenOpenBrace))
    return true;  // a table without rows; the token is its last

  const CFormatDataList& columns = table.Columns();
  const int columnCount = static_cast<int>(columns.Size());
  const auto omitted = [&](int column, CDefineData& cell, const CToken* at) {
    const CFormatData& format = *columns.At(column);
    if (!format.HasDefault()) {
      Fail(
          common::FormatString(
              SJIS(
                  "%d列目が省略されていますが、デフォルト値が設定されていません。値／デフォルト値を設定してください。"),
              column + 1),
          at);
      return false;
    }
    cell.SetType(format.GetType());
    cell.SetInt(format.GetIntDefault());
    cell.SetFloat(format.GetFloatDefault());
    cell.SetString(format.GetStringDefault());
    return true;
  };

  int previousRowLine = -1;
  for (;;) {
    token = m_list->Advance();
    // Skips the '{', blank lines (line-break tokens) and stray ';' before a row.
    while (token && (token->Is(kTokenOpenBrace) || IsRowEnd(token)))
      token = m_list->Advance();
    if (!token) {
      Fail(SJIS("テーブル定義が途中で終了しています"), nullptr);
      return false;
    }
    // A row starting on the same line as the previous row means that row had more values than
    // columns. With two columns, "1, 2, 3" leaves '3' as the next row's start. '}' is tested after
    // this check, so it must stand on a later line than the last row's first value.
    if (token->Line() == previousRowLine) {
      Fail(SJIS("指定されたフォーマット数以上の値が１行に記述されています。テーブル定義は１行に１フォーマット列単位で記"
                "述して下さい。"),
           token);
      return false;
    }
    previousRowLine = token->Line();

    CDefineDataArray* row = nullptr;
    bool rowEnded = false;
    for (int c = 0; c < columnCount; ++c) {
      if (c > 0 && !(token = m_list->Advance())) {
        Fail(SJIS("テーブル定義が途中で終了しています"), nullptr);
        return false;
      }
      // '}' where a value would start ends the table. The row is created lazily, so '}' in the
      // first column adds no empty row, and at least one row must exist.
      if (token->Is(kTokenCloseBrace)) {
        if (table.RowCount() == 0) {
          Fail(SJIS("テーブル定義のデータがありませんでした"), nullptr);
          return false;
        }
        return true;
      }
      if (!row)
        row = table.AddRow();
      CDefineData& cell = *row->AddElement(token->Line());
      const CToken* separator = token;
      // An empty position (a ',' or a row end where a value would be) takes the column default,
      // and that token is also its separator.
      if (token->Is(kTokenComma) || IsRowEnd(token)) {
        if (!omitted(c, cell, token))
          return false;
      } else {
        if (token->Is(kTokenString) && columns.At(c)->GetType() != kTypeString) {
          Fail(SJIS("stringにstring以外の型を代入しようとしています"), token);
          return false;
        }
        if (!ParseTableCell(cell, columns.At(c)->GetType()))
          return false;
        separator = m_list->Advance();
        if (!separator) {
          Fail(SJIS("テーブル定義の構文が正しくありません"), nullptr);
          return false;
        }
      }
      if (IsRowEnd(separator)) {
        rowEnded = true;
      } else if (separator->Is(kTokenComma)) {
        // A trailing ',' before the row end also ends the row and consumes the row end, so "1, 2,"
        // at a line's end is a full row.
        const CToken* after = m_list->PeekNext();
        if (!after) {
          Fail(SJIS("テーブル定義が途中で終了しています"), nullptr);
          return false;
        }
        if (IsRowEnd(after)) {
          m_list->Advance();
          rowEnded = true;
        }
      } else {
        Fail(SJIS("テーブル定義の構文が正しくありません"), separator);
        return false;
      }
      // A row that ended early takes the remaining columns' defaults.
      if (rowEnded) {
        // Example: with columns (int a, int b = 5), the row "1;" gives a = 1 and b = 5, while a
        // row starting ", 2" fails because a has no default.
        for (int rest = c + 1; rest < columnCount; ++rest)
          if (!omitted(rest, *row->AddElement(m_list->Current()->Line()), m_list->Current()))
            return false;
        break;
      }
    }
  }
}

// ===========================================================================
// Trees
// ===========================================================================

bool CEXTextAnalyser::ParseTree(CDefineData& definition) {
  definition.SetType(kTypeTree);
  CDefineDataTree& tree = *definition.GetTree();
  if (!definition.IsPartial())
    return ParseTreeNodes(tree);
  // A partial tree reads into a tree of its own, then merges.
  CDefineDataTree part(definition.GetName());
  if (!ParseTreeNodes(part))
    return false;
  if (!tree.Merge(&part, *m_log)) {
    AppendLogLine(*m_log,
                  common::FormatString(SJIS("ツリー定義【%s】のマージに失敗しました"), definition.GetName().c_str()));
    return false;
  }
  return true;
}

bool CEXTextAnalyser::ParseTreeNodes(CDefineDataTree& root) {
  std::vector<CDefineDataTree*> path{&root};  // path[d]: the latest node at depth d
  for (;;) {
    int depth = 0;
    const CToken* token = m_list->Current();
    // The first node's stars start at the current token, which ParseDefinitions left on the first
    // '*'. Later nodes start after the Advance at the end of the loop.
    while (token && token->Is(kTokenAsterisk)) {
      ++depth;
      token = m_list->Advance();
    }
    if (!token) {
      Fail(SJIS("ツリー定義の階層計算に失敗しました"), nullptr);
      return false;
    }
    const int previousDepth = static_cast<int>(path.size()) - 1;
    // A node may go at most one level deeper than the previous one. The depth is at least 1, so
    // path[depth - 1] always exists.
    if (depth > previousDepth + 1) {
      Fail(SJIS("ツリー定義は一度に２階層以上深く設定できません"), token);
      return false;
    }
    if (depth > kMaxTreeDepth) {
      Fail(SJIS("ツリー定義の階層計算に失敗しました"), token);
      return false;
    }
    CDefineDataTree& parent = *path[static_cast<size_t>(depth - 1)];
    // Only a new child is checked: a node that holds a value or a table cannot get children.
    if (depth == previousDepth + 1 && parent.GetDefinition()) {
      Fail(SJIS("ツリー定義のノードは定義データを宣言することができません"), token);
      return false;
    }
    if (!token->IsNameLike()) {
      Fail(SJIS("ツリー定義のノードは 必ず【定義名】【文字列】にしてください"), token);
      return false;
    }
    if (parent.FindChild(token->Text())) {
      Fail(SJIS("ツリー定義のノードは、同階層で同じ名前を使用することができません。"), token);
      return false;
    }
    CDefineDataTree& node = *parent.AddChild(token->Text());
    // Entries deeper than the new node are dropped. For "*a **b *c", path becomes [root, a], then
    // [root, a, b], then [root, c].
    path.resize(static_cast<size_t>(depth));
    path.push_back(&node);

    const CToken* next = m_list->PeekNext();
    // After the name, '=' gives the node a value and '(' gives it a table; otherwise the node has
    // no definition.
    if (next && next->Is(kTokenAssign)) {
      const CToken* assign = m_list->Advance();
      if (!ParseValueDefinition(*node.GetOrCreateDefinition(assign->Line()))) {
        Fail(SJIS("右辺の取得に失敗しました"), assign);
        return false;
      }
    } else if (next && next->Is(kTokenOpenParen)) {
      const CToken* open = m_list->Advance();
      if (!ParseTwoDimArray(*node.GetOrCreateDefinition(open->Line()))) {
        Fail(SJIS("２次元配列定義の解析に失敗しました"), open);
        return false;
      }
    }
    next = m_list->PeekNext();
    // The tree ends at the first node not followed by '*', leaving the current token on that
    // node's last token.
    if (!next || !next->Is(kTokenAsterisk))
      return true;
    m_list->Advance();
  }
}

// ===========================================================================
// Values
// ===========================================================================

bool CEXTextAnalyser::ParseDefinitionValue(CDefineData& definition) {
  // The four readers differ only in their target, their declared type and the message given for a
  // bad operand.
  return ReadValue({&definition, nullptr}, kTypeNone, SJIS("定義の右辺が不正です"));
}

bool CEXTextAnalyser::ParseFormatDefault(CFormatData& column, int declaredType) {
  return ReadValue({nullptr, &column}, declaredType, SJIS("初期値は【数値】【文字列】【式】のみ有効です"));
}

bool CEXTextAnalyser::ParseTableCell(CDefineData& cell, int columnType) {
  return ReadValue({&cell, nullptr}, columnType, SJIS("２次元配列のデータとして扱えない型です"));
}

bool CEXTextAnalyser::ParseArrayElement(CDefineData& element) {
  return ReadValue({&element, nullptr}, kTypeNone, SJIS("配列にデータが記入されていません"));
}

bool CEXTextAnalyser::ReadCast(std::string& cast) {
  const CToken* token = m_list->Current();
  if (!token || !token->Is(kTokenTypeWord))
    return true;
  if (token->IsText("string") || token->IsText("key")) {
    Fail(SJIS("【string】【key】への明示的型変換は行えません"), token);
    return false;
  }
  cast = token->Text();
  if (!m_list->Advance()) {
    Fail(SJIS("型のみは定義できません"), token);
    return false;
  }
  return true;
}

bool CEXTextAnalyser::EvaluateExpression(CCalcValue& out) {
  std::vector<CToken> tokens;
  int open = 0;
  // Collects tokens from the current '(' until the parentheses balance, so "(1 + (2 * 3))" is
  // taken whole and the current token ends on its last ')'. Running out of tokens fails and leaves
  // the current token null.
  for (const CToken* token = m_list->Current();; token = m_list->Advance()) {
    if (!token)
      return false;
    tokens.push_back(*token);
    if (token->Is(kTokenOpenParen))
      ++open;
    else if (token->Is(kTokenCloseParen))
      --open;
    if (open == 0)
      break;
  }
  CReversePolishNotation expression;
  return expression.Convert(tokens) && expression.Evaluate(out);
}

bool CEXTextAnalyser::ReadValue(const STarget& target, int declaredType, const std::string& badOperand) {
  const CToken* token = m_list->Current();
  if (!token)
    return false;
  // A token whose text differs from its written text came from a script constant, so its written
  // form is kept as the source text.
  if (token->Text() != token->WrittenText()) {  // a script constant stood here
    if (target.record)
      target.record->SetSourceText(token->WrittenText());
    else
      target.column->SetDefaultSourceText(token->WrittenText());
  }
  // A string takes no sign, no cast and no declared type.
  if (token->Is(kTokenString)) {
    if (target.record) {
      target.record->SetType(kTypeString);
      target.record->SetString(token->Text());
    } else {
      target.column->SetType(kTypeString);
      target.column->SetStringDefault(token->Text());
    }
    return true;
  }

  bool negate = false;
  if (token->Is(kTokenPlus) || token->Is(kTokenMinus)) {
    negate = token->Is(kTokenMinus);
    if (!(token = m_list->Advance())) {
      Fail(SJIS("符号のみは定義できません"), nullptr);
      return false;
    }
  }
  std::string cast;
  if (!ReadCast(cast))
    return false;
  // The current token is fetched again because ReadCast may have advanced past a type word.
  token = m_list->Current();

  CCalcValue value;
  bool decibels = false;
  if (token->Is(kTokenNumber)) {
    value = CCalcValue::Parse(*token);
    if (value.Type() == CCalcValue::kNone) {
      Fail(SJIS("【int】【float】への型変換が行えませんでした"), token);
      return false;
    }
    const CToken* next = m_list->PeekNext();
    // A "db" word after a number marks a decibel value; in "-20db" the lexer splits "20" from
    // "db".
    if (next && next->IsText("db")) {
      m_list->Advance();
      decibels = true;
    }
  } else if (token->Is(kTokenOpenParen)) {
    if (!EvaluateExpression(value)) {
      const CToken* at = m_list->Current();
      // A null current token means the expression ran off the end of the list.
      Fail(at ? SJIS("式の計算に失敗しました") : SJIS("式の構文が正しくありません"), at);
      return false;
    }
  } else {
    Fail(badOperand, token);
    return false;
  }

  // The order is sign, then cast, then decibels. "-int 2.5" gives -2.5 and then the int -2;
  // "-20db" gives -20 and then the float 0.1.
  if (negate)
    value = value.Negated();
  value.ApplyCast(cast);
  if (decibels)
    value = CCalcValue::FromFloat(DecibelToFactor(value.Real()));

  int type = value.Type();
  // A declared int or float column overrides the value's type: 2.7 in an int column stores 2 (the
  // truncated integer form), and 3 in a float column stores 3.0.
  if (declaredType == kTypeInt || declaredType == kTypeFloat)
    type = declaredType;
  // A value with no type fails here without a message of its own.
  if (type == CCalcValue::kNone)
    return false;
  if (target.record) {
    target.record->SetType(type);
    if (type == kTypeInt)
      target.record->SetInt(value.Int());
    else
      target.record->SetFloat(value.Real());
  } else {
    target.column->SetType(type);
    if (type == kTypeInt)
      target.column->SetIntDefault(value.Int());
    else
      target.column->SetFloatDefault(value.Real());
  }
  return true;
}

}  // namespace exfile
