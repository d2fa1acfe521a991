// Table-driven program assembler.
#include "tests/support/ainassembler.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace ainassembler {
namespace {

using qeb43vm::CObjType;
using qeb43vm::EOperand;

// A token from one source line. `quoted` marks a string literal, which Lookup and most operand
// kinds refuse to read as a number, so a quoted "12" never becomes the integer 12.
struct SToken {
  std::string text;
  bool quoted = false;
};

// `number` is the 1-based source line used in error messages. Split keeps only lines with at least
// one token, so every stored line has tokens[0].
struct SLine {
  int number = 0;
  std::vector<SToken> tokens;
};

// Appends one hex digit to `value`; false for any other character.
bool HexDigit(char c, int& value) {
  int digit;
  if (c >= '0' && c <= '9')
    digit = c - '0';
  else if (c >= 'a' && c <= 'f')
    digit = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    digit = c - 'A' + 10;
  else
    return false;
  // Digits accumulate left to right: for "4F" the value goes 0, then 4, then 79.
  value = value * 16 + digit;
  return true;
}

// Splits a line into words and quoted literals; ';' and '#' outside quotes
// start a comment.
bool Tokenize(const std::string& line, std::vector<SToken>& out, std::string& error) {
  // A ';' or '#' starts a comment only at the start of a token, so "a;b" stays one word; a word
  // also takes in any '"' inside it.
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == ';' || c == '#')
      break;
    if (c != '"') {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
        ++j;
      out.push_back({line.substr(i, j - i), false});
      i = j;
      continue;
    }
    std::string text;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char d = line[i++];
      if (d == '"') {
        closed = true;
        break;
      }
      if (d != '\\' || i >= line.size()) {
        text.push_back(d);
        continue;
      }
      const char e = line[i++];
      if (e == 'n')
        text.push_back('\n');
      else if (e == 't')
        text.push_back('\t');
      else if (e == '0')
        text.push_back('\0');
      else if (e == 'x') {
        int value = 0;
        // \x needs exactly two hex digits, so "\x4" at the end of the line fails.
        if (i + 2 > line.size() || !HexDigit(line[i], value) || !HexDigit(line[i + 1], value)) {
          error = "bad \\x escape";
          return false;
        }
        text.push_back(static_cast<char>(value));
        i += 2;
      } else
        text.push_back(e);
    }
    if (!closed) {
      error = "unterminated string literal";
      return false;
    }
    out.push_back({text, true});
  }
  return true;
}

bool ParseInt(const std::string& text, int32_t& out) {
  // The empty check matters because strtoll on "" consumes nothing, yet it leaves *end at the
  // terminator and returns 0.
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  // Base 0 accepts 0x hex and leading-zero octal. Values from INT32_MIN up to 0xFFFFFFFF pass, and
  // those above INT32_MAX wrap, so "0xFFFFFFFF" yields -1.
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > 0xFFFFFFFFLL)
    return false;
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

class CAssembler {
public:
  // The passes must run in this order: Declare numbers every name so Build can refer forward, and
  // Resolve patches label references once all labels are known. Since m_program is moved out, one
  // assembler serves one Run, and `out` is only written on success.
  bool Run(const std::string& source, ainwriter::SProgram& out, std::string& error) {
    if (!Split(source))
      return Error(error);
    if (!Declare() || !Build() || !Resolve())
      return Error(error);
    out = std::move(m_program);
    return true;
  }
  // Maps label names to the code offsets taken where each label is defined. The map spans all
  // functions, so a label name must be unique across the whole source.
  const std::map<std::string, uint32_t>& Labels() const { return m_labels; }

private:
  struct SFixup {
    int line;
    uint32_t at;
    std::string label;
  };

  bool Error(std::string& error) {
    error = m_error;
    return false;
  }

  bool Fail(int line, const std::string& what) {
    m_error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  bool Split(const std::string& source) {
    std::istringstream in(source);
    std::string text;
    // Line numbers count every line read, including blank and comment-only lines that are dropped;
    // a '\r' before the newline is treated as whitespace by Tokenize.
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      SLine line;
      line.number = number;
      std::string error;
      if (!Tokenize(text, line.tokens, error))
        return Fail(number, error);
      if (!line.tokens.empty())
        m_lines.push_back(std::move(line));
    }
    return true;
  }

  // First pass: numbers every named declaration, so that names may be used
  // before they are declared.
  bool Declare() {
    // Name of the open block. "end" closes whichever block is open, so blocks do not nest. Lines
    // inside struct, delegate and switch blocks are skipped, inside a library only function lines
    // are numbered, and inside func lines are still checked for declarations.
    std::string block;
    int32_t library = -1;
    for (const SLine& line : m_lines) {
      const std::string& word = line.tokens[0].text;
      // Numbers the names of one kind from 0 in source order, so struct A then struct B give A = 0
      // and B = 1; a repeated or missing name fails.
      auto add = [&](std::map<std::string, int32_t>& names, const char* what) {
        if (line.tokens.size() < 2)
          return Fail(line.number, std::string(what) + " needs a name");
        const std::string& name = line.tokens[1].text;
        if (names.count(name))
          return Fail(line.number, std::string(what) + " " + name + " declared twice");
        const int32_t n = static_cast<int32_t>(names.size());
        names[name] = n;
        return true;
      };
      if (word == "end") {
        block.clear();
        continue;
      }
      if (block == "library" && word == "function") {
        if (line.tokens.size() < 2)
          return Fail(line.number, "function needs a name");
        // Library functions are numbered in the order listed, within the map of the library
        // currently open.
        auto& functions = m_libraryFunctions[library];
        const int32_t n = static_cast<int32_t>(functions.size());
        functions.emplace(line.tokens[1].text, n);
        continue;
      }
      if (!block.empty() && block != "func")
        continue;
      bool ok = true;
      if (word == "struct")
        ok = add(m_structs, "struct"), block = word;
      else if (word == "delegate")
        ok = add(m_delegates, "delegate"), block = word;
      else if (word == "enum")
        ok = add(m_enums, "enum");
      else if (word == "group")
        ok = add(m_groups, "group");
      else if (word == "func")
        ok = add(m_functions, "func"), block = word;
      else if (word == "switch")
        ok = add(m_switches, "switch"), block = word;
      else if (word == "library") {
        ok = add(m_libraries, "library");
        block = word;
        library = ok ? m_libraries[line.tokens[1].text] : -1;
      }
      if (!ok)
        return false;
    }
    return true;
  }

  // A declared name wins over a numeric reading, and an unquoted number is accepted as a raw
  // index.
  bool Lookup(const std::map<std::string, int32_t>& names, const SToken& token, int32_t& out) {
    auto it = names.find(token.text);
    if (it != names.end()) {
      out = it->second;
      return true;
    }
    return !token.quoted && ParseInt(token.text, out);
  }

  // One type from tokens[i...]; advances i past it.
  bool ParseType(const SLine& line, size_t& i, CObjType& out) {
    if (i >= line.tokens.size())
      return Fail(line.number, "type expected");
    const std::string word = line.tokens[i++].text;
    // "ref" and "refslot" take the next token as their target, so these forms consume two tokens.
    if (word == "ref" || word == "refslot") {
      if (i >= line.tokens.size())
        return Fail(line.number, "type expected after " + word);
      CObjType target;
      if (!ParseTypeText(line, line.tokens[i++].text, target))
        return false;
      if (word == "refslot") {
        if (target.GetCode() != qeb43vm::kTypeStruct)
          return Fail(line.number, "refslot needs a struct");
        out = CObjType(qeb43vm::kTypeRefStructSlot, target.GetIndex());
        return true;
      }
      // Wrap types have no reference form. For other types the code comes from RefCodeOf and the
      // target's subtypes are copied, so "ref array<int>" keeps its element type.
      const int32_t code = target.GetCode() == qeb43vm::kTypeWrap ? -1 : qeb43vm::RefCodeOf(target.GetCode());
      if (code < 0 || code == qeb43vm::kTypeRefStructSlot)
        return Fail(line.number, "no reference form of " + word);
      out = CObjType(code, target.GetIndex());
      for (const CObjType& sub : target.GetSubTypes())
        out.AddSubType(sub);
      return true;
    }
    return ParseTypeText(line, word, out);
  }

  bool ParseTypeText(const SLine& line, const std::string& text, CObjType& out) {
    if (text.empty())
      return Fail(line.number, "type expected");
    const char last = text.back();
    // Suffixes peel off from the right, so "int?&" becomes a wrap around an option of int.
    if (last == '&' || last == '?') {
      CObjType inner;
      if (!ParseTypeText(line, text.substr(0, text.size() - 1), inner))
        return false;
      if (last == '&') {
        out = CObjType::MakeWrap(inner);
      } else {
        out = CObjType(qeb43vm::kTypeOption);
        out.AddSubType(inner);
      }
      return true;
    }
    if (text.rfind("array<", 0) == 0 && last == '>') {
      CObjType element;
      // Strips "array<" and the final ">": for "array<int>" (size 10) this is substr(6, 3), giving
      // "int". Nested arrays work because only the outermost brackets are removed.
      if (!ParseTypeText(line, text.substr(6, text.size() - 7), element))
        return false;
      out = CObjType(qeb43vm::kTypeArray);
      out.AddSubType(element);
      return true;
    }
    // Lookups try built-in names, then structs, delegates and enums, then "type:N" with a raw
    // code, so a struct named like a built-in is never reached by name.
    static const std::map<std::string, int32_t> simple = {
        {"void", 0}, {"int", 10}, {"float", 11}, {"string", 12}, {"bool", 47}};
    if (auto it = simple.find(text); it != simple.end()) {
      out = CObjType(it->second);
      return true;
    }
    if (auto it = m_structs.find(text); it != m_structs.end()) {
      out = CObjType(qeb43vm::kTypeStruct, it->second);
      return true;
    }
    if (auto it = m_delegates.find(text); it != m_delegates.end()) {
      out = CObjType(qeb43vm::kTypeDelegate, it->second);
      return true;
    }
    if (auto it = m_enums.find(text); it != m_enums.end()) {
      out = CObjType(qeb43vm::kTypeEnum, it->second);
      return true;
    }
    int32_t code;
    if (text.rfind("type:", 0) == 0 && ParseInt(text.substr(5), code)) {
      out = CObjType(code);
      return true;
    }
    return Fail(line.number, "unknown type " + text);
  }

  // "arg TYPE NAME" / "local TYPE NAME" / "member TYPE NAME": the variable
  // plus the placeholders of a value of more than one word.
  bool ParseVariable(const SLine& line, std::vector<qeb43vm::SVariable>& out) {
    size_t i = 1;
    CObjType type;
    if (!ParseType(line, i, type))
      return false;
    if (i >= line.tokens.size())
      return Fail(line.number, "variable name expected");
    qeb43vm::SVariable v = ainwriter::MakeVariable(line.tokens[i].text, type);
    // A token after the name is the initial value. It is kept as text for strings, read with
    // strtof for floats without an error check, and otherwise must be an integer.
    if (i + 1 < line.tokens.size()) {
      const SToken& init = line.tokens[i + 1];
      v.hasInitialValue = true;
      if (type.GetCode() == qeb43vm::kTypeString)
        v.initialString = init.text;
      else if (type.GetCode() == qeb43vm::kTypeFloat)
        v.initialFloat = std::strtof(init.text.c_str(), nullptr);
      else if (!ParseInt(init.text, v.initialInt))
        return Fail(line.number, "bad initial value " + init.text);
    }
    out.push_back(std::move(v));
    // A type of several words gets one "<void>" placeholder variable per extra word, so a word
    // count of 3 adds two placeholders.
    for (int32_t w = 1; w < type.GetWordCount(); ++w)
      out.push_back(ainwriter::MakeVariable("<void>", CObjType(0)));
    return true;
  }

  int32_t InternString(const std::string& text) {
    // The linear search returns the first equal string, so interned literals share one index with
    // earlier "string" lines of the same text.
    for (size_t i = 0; i < m_program.strings.size(); ++i)
      if (m_program.strings[i] == text)
        return static_cast<int32_t>(i);
    m_program.strings.push_back(text);
    return static_cast<int32_t>(m_program.strings.size() - 1);
  }

  bool ParseOperand(const SLine& line, EOperand kind, const SToken& token, int32_t& library, uint32_t at) {
    int32_t value = 0;
    bool ok = false;
    switch (kind) {
      case EOperand::Off:
        if (!token.quoted && ParseInt(token.text, value)) {
          ok = true;
          break;
        }
        // A non-numeric offset is recorded at `at`, the position this operand's word is about to
        // occupy. 0 is written now, and Resolve patches in the label's offset.
        m_fixups.push_back({line.number, at, token.text});
        ok = true;
        break;
      case EOperand::Fn:
        ok = Lookup(m_functions, token, value);
        break;
      case EOperand::St:
        ok = Lookup(m_structs, token, value);
        break;
      case EOperand::Tab:
        ok = Lookup(m_switches, token, value);
        break;
      case EOperand::Dt:
        ok = Lookup(m_delegates, token, value);
        break;
      case EOperand::Lib:
        ok = Lookup(m_libraries, token, value);
        // The library chosen here is the one a later Hfn operand of the same instruction looks up
        // in. An Hfn with no preceding Lib uses the map under -1, which holds no names, so only a
        // number works there.
        library = value;
        break;
      case EOperand::Hfn:
        ok = Lookup(m_libraryFunctions[library], token, value);
        break;
      case EOperand::Str:
        if (token.quoted) {
          value = InternString(token.text);
          ok = true;
        } else
          ok = ParseInt(token.text, value);
        break;
      case EOperand::Msg:
        if (token.quoted) {
          // Each quoted message is appended as a new entry; unlike strings, messages are not
          // interned.
          m_program.messages.push_back(token.text);
          value = static_cast<int32_t>(m_program.messages.size() - 1);
          ok = true;
        } else {
          ok = ParseInt(token.text, value);
        }
        break;
      case EOperand::Type: {
        if (ParseInt(token.text, value)) {
          ok = true;
          break;
        }
        size_t i = 0;
        SLine one{line.number, {token}};
        CObjType type;
        if (!ParseType(one, i, type))
          return false;
        // Only the type's code is written; any struct index or subtypes parsed here are dropped.
        value = type.GetCode();
        ok = true;
        break;
      }
      case EOperand::Imm:
        // An unquoted token with a '.' is written as the bits of a float, so "1.0" becomes
        // 0x3F800000; anything else falls through to integer parsing.
        if (token.text.find('.') != std::string::npos && !token.quoted) {
          const float f = std::strtof(token.text.c_str(), nullptr);
          std::memcpy(&value, &f, 4);
          ok = true;
          break;
        }
        [[fallthrough]];
      default:
        ok = !token.quoted && ParseInt(token.text, value);
        break;
    }
    if (!ok)
      return Fail(line.number, "bad " + std::string(qeb43vm::GetOperandKindName(kind)) + " operand " + token.text);
    m_code.Raw32(value);
    return true;
  }

  bool Instruction(const SLine& line) {
    const std::string& word = line.tokens[0].text;
    // raw16 and raw32 write one number directly, for code the opcode table cannot express.
    if (word == "raw16" || word == "raw32") {
      int32_t v;
      if (line.tokens.size() != 2 || !ParseInt(line.tokens[1].text, v))
        return Fail(line.number, word + " needs a number");
      if (word == "raw16")
        m_code.Raw16(static_cast<uint16_t>(v));
      else
        m_code.Raw32(v);
      return true;
    }
    const qeb43vm::SOpcodeInfo* info = qeb43vm::FindOpcodeByName(word);
    if (!info)
      return Fail(line.number, "unknown instruction " + word);
    if (line.tokens.size() != 1u + info->operandCount)
      return Fail(line.number, word + " takes " + std::to_string(info->operandCount) + " operands");
    m_code.Raw16(info->number);
    // Reset for each instruction, so a Lib operand only affects the Hfn operands of its own
    // instruction.
    int32_t library = -1;
    for (int k = 0; k < info->operandCount; ++k)
      if (!ParseOperand(line, info->operands[k], line.tokens[k + 1], library, m_code.Here()))
        return false;
    return true;
  }

  bool Build() {
    size_t i = 0;
    // Second pass. Block handlers advance i past their "end", so this loop only sees top-level
    // lines.
    while (i < m_lines.size()) {
      const SLine& line = m_lines[i++];
      const std::string& word = line.tokens[0].text;
      const size_t n = line.tokens.size();
      int32_t value;
      if (word == "version" || word == "gameversion") {
        if (n != 2 || !ParseInt(line.tokens[1].text, value))
          return Fail(line.number, word + " needs a number");
        if (word == "version")
          m_program.version = value;
        else
          m_program.gameVersion = value;
      } else if (word == "noversion") {
        m_program.version.reset();
      } else if (word == "main") {
        if (n != 2)
          return Fail(line.number, "main needs a function");
        // The function is looked up only in Resolve; the line number is kept for that error
        // message.
        m_mainLine = line.number;
        m_mainName = line.tokens[1].text;
      } else if (word == "enum" || word == "group") {
        (word == "enum" ? m_program.enums : m_program.groups).push_back(line.tokens[1].text);
      } else if (word == "string") {
        if (n != 2)
          return Fail(line.number, "string needs a literal");
        m_program.strings.push_back(line.tokens[1].text);
      } else if (word == "message") {
        if (n != 2)
          return Fail(line.number, "message needs a literal");
        m_program.messages.push_back(line.tokens[1].text);
      } else if (word == "global") {
        if (!Global(line))
          return false;
      } else if (word == "struct") {
        if (!Struct(line, i))
          return false;
      } else if (word == "delegate") {
        if (!Delegate(line, i))
          return false;
      } else if (word == "library") {
        if (!Library(line, i))
          return false;
      } else if (word == "switch") {
        if (!Switch(line, i))
          return false;
      } else if (word == "func") {
        if (!Function(line, i))
          return false;
      } else {
        return Fail(line.number, "unexpected " + word + " outside a function");
      }
    }
    return true;
  }

  bool Global(const SLine& line) {
    std::vector<qeb43vm::SVariable> vars;
    SLine head = line;
    int32_t group = -1;
    const size_t n = head.tokens.size();
    // A trailing "group NAME" is removed before the type is parsed, so the remaining tokens must
    // be exactly "global TYPE NAME"; without it the group stays -1.
    if (n >= 2 && head.tokens[n - 2].text == "group") {
      if (!Lookup(m_groups, head.tokens[n - 1], group))
        return Fail(line.number, "unknown group " + head.tokens[n - 1].text);
      head.tokens.resize(n - 2);
    }
    size_t i = 1;
    CObjType type;
    if (!ParseType(head, i, type))
      return false;
    if (i + 1 != head.tokens.size())
      return Fail(line.number, "global needs a type and a name");
    qeb43vm::SVariable v = ainwriter::MakeVariable(head.tokens[i].text, type);
    v.group = group;
    m_program.globals.push_back(std::move(v));
    return true;
  }

  // Lines of a block up to its "end"; false when the source ends first.
  template <class Each>
  bool Block(const SLine& head, size_t& i, Each each) {
    // Runs `each` on the lines after the head up to the first line starting with "end", and
    // consumes that end line. A missing end is reported at the head's line.
    while (i < m_lines.size()) {
      const SLine& line = m_lines[i++];
      if (line.tokens[0].text == "end")
        return true;
      if (!each(line))
        return false;
    }
    return Fail(head.number, head.tokens[0].text + " without end");
  }

  bool Struct(const SLine& head, size_t& i) {
    qeb43vm::SStruct s;
    s.name = head.tokens[1].text;
    std::string ctor, dtor;
    int ctorLine = 0, dtorLine = 0;
    if (!Block(head, i, [&](const SLine& line) {
          const std::string& w = line.tokens[0].text;
          if (w == "member")
            return ParseVariable(line, s.members);
          if (w == "constructor" && line.tokens.size() == 2) {
            ctor = line.tokens[1].text;
            ctorLine = line.number;
            return true;
          }
          if (w == "destructor" && line.tokens.size() == 2) {
            dtor = line.tokens[1].text;
            dtorLine = line.number;
            return true;
          }
          if (w == "implements" && line.tokens.size() == 3) {
            int32_t number, offset;
            if (!Lookup(m_structs, line.tokens[1], number) || !ParseInt(line.tokens[2].text, offset))
              return Fail(line.number, "implements needs a struct and an offset");
            s.interfaces.emplace_back(number, offset);
            return true;
          }
          return Fail(line.number, "unexpected " + w + " in struct");
        }))
      return false;
    // Constructor and destructor names are resolved after the block against Declare's numbering,
    // so functions declared later in the source are accepted. When absent, these fields keep their
    // defaults.
    if (!ctor.empty() && !Lookup(m_functions, {ctor, false}, s.constructor))
      return Fail(ctorLine, "unknown function " + ctor);
    if (!dtor.empty() && !Lookup(m_functions, {dtor, false}, s.destructor))
      return Fail(dtorLine, "unknown function " + dtor);
    m_program.structs.push_back(std::move(s));
    return true;
  }

  // "func|delegate NAME RETURN ..."; `next` is the token after the return type.
  bool Signature(const SLine& head, qeb43vm::SFunction& f, size_t& next) {
    // The return type starts at token 2 and may take two tokens for ref forms; `next` lands just
    // after it.
    if (head.tokens.size() < 3)
      return Fail(head.number, head.tokens[0].text + " needs a name and a return type");
    f.name = head.tokens[1].text;
    next = 2;
    return ParseType(head, next, f.returnType);
  }

  bool Delegate(const SLine& head, size_t& i) {
    qeb43vm::SFunction d;
    size_t next;
    if (!Signature(head, d, next))
      return false;
    if (next != head.tokens.size())
      return Fail(head.number, "unexpected " + head.tokens[next].text);
    if (!Block(head, i, [&](const SLine& line) {
          if (line.tokens[0].text != "arg")
            return Fail(line.number, "only arg lines in a delegate");
          return ParseVariable(line, d.variables);
        }))
      return false;
    // A delegate has only arguments, so both counts equal the number of arg entries, placeholders
    // included.
    d.argumentCount = d.variableCount = static_cast<int32_t>(d.variables.size());
    m_program.delegateTypes.push_back(std::move(d));
    return true;
  }

  bool Library(const SLine& head, size_t& i) {
    qeb43vm::SHLLLibrary lib;
    lib.name = head.tokens[1].text;
    if (!Block(head, i, [&](const SLine& line) {
          if (line.tokens[0].text != "function" || line.tokens.size() < 3)
            return Fail(line.number, "library lines are: function NAME RETURN [ARGTYPE ...]");
          qeb43vm::SHLLFunction f;
          // Functions are numbered by their position in the library. Argument types follow the
          // return type one after another until the line ends.
          f.number = static_cast<int32_t>(lib.functions.size());
          f.name = line.tokens[1].text;
          size_t k = 2;
          if (!ParseType(line, k, f.returnType))
            return false;
          while (k < line.tokens.size()) {
            CObjType t;
            if (!ParseType(line, k, t))
              return false;
            f.argumentTypes.push_back(std::move(t));
          }
          lib.functions.push_back(std::move(f));
          return true;
        }))
      return false;
    m_program.libraries.push_back(std::move(lib));
    return true;
  }

  bool Switch(const SLine& head, size_t& i) {
    qeb43vm::SSwitchTable s;
    const size_t n = head.tokens.size();
    if (n != 3 && n != 5)
      return Fail(head.number, "switch NAME int|string [default LABEL]");
    const std::string& kind = head.tokens[2].text;
    if (kind != "int" && kind != "string")
      return Fail(head.number, "switch kind is int or string");
    s.caseKind = kind == "int" ? qeb43vm::kSwitchInt : qeb43vm::kSwitchString;
    // The table's index is its position among the switches; the fixups use it to find the table
    // after it has been moved into the program.
    const size_t index = m_program.switches.size();
    if (n == 5) {
      if (head.tokens[3].text != "default")
        return Fail(head.number, "default expected");
      // A caseIndex of -1 marks the default label; each case gets its own fixup with its position.
      m_switchFixups.push_back({head.number, static_cast<uint32_t>(index), head.tokens[4].text, -1});
    }
    if (!Block(head, i, [&](const SLine& line) {
          if (line.tokens[0].text != "case" || line.tokens.size() != 3)
            return Fail(line.number, "case VALUE LABEL expected");
          int32_t value;
          const SToken& v = line.tokens[1];
          if (v.quoted)
            value = InternString(v.text);
          else if (!ParseInt(v.text, value))
            return Fail(line.number, "bad case value " + v.text);
          m_switchFixups.push_back(
              {line.number, static_cast<uint32_t>(index), line.tokens[2].text, static_cast<int32_t>(s.cases.size())});
          // The case's target stays 0 until Resolve fills it in.
          s.cases.emplace_back(value, 0);
          return true;
        }))
      return false;
    m_program.switches.push_back(std::move(s));
    return true;
  }

  bool Function(const SLine& head, size_t& i) {
    qeb43vm::SFunction f;
    size_t k;
    if (!Signature(head, f, k))
      return false;
    for (; k < head.tokens.size(); ++k) {
      const std::string& w = head.tokens[k].text;
      if (w == "lambda")
        f.lambda = true;
      else if (w == "checksum" && k + 1 < head.tokens.size()) {
        int32_t sum;
        // The checksum word consumes the following token; "checksum" as the last token fails as
        // unexpected.
        if (!ParseInt(head.tokens[++k].text, sum))
          return Fail(head.number, "bad checksum");
        f.checksum = static_cast<uint32_t>(sum);
      } else
        return Fail(head.number, "unexpected " + w + " after function signature");
    }
    // The number comes from Declare's numbering, so functions are placed by declaration order, not
    // by the order their bodies are built.
    const int32_t number = m_functions[f.name];
    f.number = number;
    // A checksum of all ones, such as "checksum -1", is stored as 0.
    f.checksum = f.checksum == 0xFFFFFFFFu ? 0 : f.checksum;
    m_code.Raw16(qeb43vm::FunctionBegin).Raw32(number);
    // codeOffset points just past the FunctionBegin opcode and its 32-bit number.
    f.codeOffset = m_code.Here();
    std::vector<qeb43vm::SVariable> args, locals;
    if (!Block(head, i, [&](const SLine& line) {
          const std::string& w = line.tokens[0].text;
          if (w == "arg")
            return ParseVariable(line, args);
          if (w == "local")
            return ParseVariable(line, locals);
          // A single token that ends in ':' and is longer than one character defines a label at
          // the current code offset; a lone ":" goes to Instruction.
          if (line.tokens.size() == 1 && w.size() > 1 && w.back() == ':') {
            const std::string label = w.substr(0, w.size() - 1);
            if (!m_labels.emplace(label, m_code.Here()).second)
              return Fail(line.number, "label " + label + " defined twice");
            return true;
          }
          return Instruction(line);
        }))
      return false;
    m_code.Raw16(qeb43vm::FunctionEnd).Raw32(number);
    // Arguments come first in the variable list, then locals, and argumentCount includes the
    // argument placeholders.
    f.argumentCount = static_cast<int32_t>(args.size());
    f.variables = std::move(args);
    f.variables.insert(f.variables.end(), locals.begin(), locals.end());
    f.variableCount = static_cast<int32_t>(f.variables.size());
    // The vector grows to hold this number, and slots for numbers not yet built stay
    // default-constructed.
    if (m_program.functions.size() <= static_cast<size_t>(number))
      m_program.functions.resize(number + 1);
    m_program.functions[number] = std::move(f);
    return true;
  }

  bool Resolve() {
    // Code fixups are patched first, then switch targets. m_code is copied into the program only
    // after all patching.
    for (const SFixup& fix : m_fixups) {
      auto it = m_labels.find(fix.label);
      if (it == m_labels.end())
        return Fail(fix.line, "unknown label " + fix.label);
      m_code.Patch(fix.at, static_cast<int32_t>(it->second));
    }
    for (const SSwitchFixup& fix : m_switchFixups) {
      auto it = m_labels.find(fix.label);
      if (it == m_labels.end())
        return Fail(fix.line, "unknown label " + fix.label);
      qeb43vm::SSwitchTable& s = m_program.switches[fix.table];
      if (fix.caseIndex < 0)
        s.defaultOffset = static_cast<int32_t>(it->second);
      else
        s.cases[fix.caseIndex].second = static_cast<int32_t>(it->second);
    }
    // Through Lookup, main may be a declared name or a raw function number.
    if (!m_mainName.empty() && !Lookup(m_functions, {m_mainName, false}, m_program.mainFunction))
      return Fail(m_mainLine, "unknown function " + m_mainName);
    m_program.code = m_code.Code();
    return true;
  }

  struct SSwitchFixup {
    int line;
    uint32_t table;
    std::string label;
    int32_t caseIndex;  // -1: the default
  };

  std::vector<SLine> m_lines;
  std::string m_error;
  ainwriter::SProgram m_program;
  ainwriter::CCodeWriter m_code;
  // Declare's numbering, one map per kind of name.
  std::map<std::string, int32_t> m_structs, m_delegates, m_enums, m_groups, m_functions, m_switches, m_libraries;
  // Function numbering for each library index.
  std::map<int32_t, std::map<std::string, int32_t>> m_libraryFunctions;
  std::map<std::string, uint32_t> m_labels;
  std::vector<SFixup> m_fixups;
  std::vector<SSwitchFixup> m_switchFixups;
  std::string m_mainName;
  int m_mainLine = 0;
};

}  // namespace

bool Assemble(const std::string& source, ainwriter::SProgram& out, std::string& error) {
  return CAssembler().Run(source, out, error);
}

// Same as the three-argument form, but it also returns the label offsets; `labels` is only written
// on success.
bool Assemble(const std::string& source, ainwriter::SProgram& out, std::string& error,
              std::map<std::string, uint32_t>& labels) {
  CAssembler assembler;
  if (!assembler.Run(source, out, error))
    return false;
  labels = assembler.Labels();
  return true;
}

}  // namespace ainassembler
