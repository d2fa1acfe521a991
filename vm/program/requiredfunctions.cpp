// Required script functions and parameter queries.
#include "vm/program/requiredfunctions.h"

#include "base/format/format.h"
#include "base/sjis.h"
#include "vm/program/ainfile.h"
#include "vm/program/noticesink.h"

namespace qeb43vm {
namespace {

// The listed codes take two argument words. ExpandParameterWords follows each of them with
// kTypeVoid so that the expected list lines up word for word with the function's variables.
bool IsTwoWordReference(int32_t code) {
  switch (code) {
    case 18:
    case 19:
    case 51:
    case 82:
    case 87:
    case 89:
    case 93:
      return true;
    default:
      return false;
  }
}

// Calls `visit(variable)` for each parameter of the function, in order;
// false when the variable list cannot hold the argument words.
template <class Visit>
bool ForEachParameter(const SFunction& f, Visit visit) {
  // argumentCount counts argument words, not parameters. A negative count, or a variable list too
  // short to hold that many words, fails before any variable is visited.
  if (f.argumentCount < 0 || f.variables.size() < static_cast<size_t>(f.argumentCount))
    return false;
  int32_t word = 0;
  while (word < f.argumentCount) {
    const SVariable& v = f.variables[word];
    if (!visit(v))
      break;
    // A malformed variable of no words still moves on, so the walk ends.
    const int32_t words = v.type.GetWordCount();
    // For example, a parameter taking two words at word 0 is visited, and the next parameter is
    // visited at word 2. The variable at word 1 is never passed to `visit`.
    word += words > 0 ? words : 1;
  }
  return true;
}

}  // namespace

// Example: {18, 51} becomes {18, kTypeVoid, 51, kTypeVoid}, and a code outside the list stays a
// single word.
std::vector<int32_t> ExpandParameterWords(const std::vector<int32_t>& parameterTypes) {
  std::vector<int32_t> words;
  for (int32_t code : parameterTypes) {
    words.push_back(code);
    if (IsTwoWordReference(code))
      words.push_back(kTypeVoid);
  }
  return words;
}

bool CRequiredFunctions::Register(const CAinFile& image, const std::string& name, int32_t returnType,
                                  const std::vector<int32_t>& parameterTypes, INoticeSink& errors) {
  const char* cname = name.c_str();
  int32_t number = -1;
  // The function is found by a signature built from the name and the expected codes. The checks
  // below then run in order, and only the first mismatch is reported.
  if (!image.FindFunctionBySignature(BuildSignatureText(name, parameterTypes), number)) {
    errors.Error(common::FormatString(SJIS("関数【 %s 】の情報取得に失敗しました"), cname));
    return false;
  }
  const SFunction* f = image.GetFunction(number);
  if (!f) {
    errors.Error(common::FormatString(SJIS("関数【 %s 】の情報取得に失敗しました\n関数番号 = %d"), cname, number));
    return false;
  }
  if (f->returnType.GetCode() != returnType) {
    errors.Error(common::FormatString(SJIS("関数【 %s 】の戻り値の型が一致しません\n要求型 = %d, 実装型 = %d"), cname,
                                      returnType, f->returnType.GetCode()));
    return false;
  }
  // An option code is refused even when the signature matched.
  for (int32_t code : parameterTypes)
    if (code == kTypeOption) {
      errors.Error(SJIS("関数【 ") + name +
                   SJIS(" 】の引数の型にnull許容型が指定されましたが、この型は利用できません"));
      return false;
    }
  const std::vector<int32_t> words = ExpandParameterWords(parameterTypes);
  // The expanded word count must equal the function's argument word count. For example, {18}
  // expands to 2 words and needs argumentCount 2.
  if (static_cast<int32_t>(words.size()) != f->argumentCount) {
    errors.Error(common::FormatString(SJIS("関数【 %s 】の引数の数が一致しません\n要求数 = %d, 実装数 = %d"), cname,
                                      static_cast<int>(words.size()), f->argumentCount));
    return false;
  }
  for (size_t j = 0; j < words.size(); ++j) {
    // The verifier guarantees argumentCount <= variables.size().
    const int32_t actual = f->variables[j].type.GetCode();
    if (words[j] != actual) {
      errors.Error(common::FormatString(SJIS("関数【 %s 】の第%d引数の型が一致しません\n要求型 = %d, 実装型 = %d"),
                                        cname, static_cast<int>(j + 1), words[j], actual));
      return false;
    }
  }
  // The new ID is the Count() from before this push. A failed Register appends nothing, so every
  // later function takes the next lower ID than it would otherwise.
  m_functions.push_back(f);
  return true;
}

const SFunction* CRequiredFunctions::Get(int32_t id) const {
  // A negative ID or one at or past Count() gives null rather than indexing out of range.
  if (id < 0 || static_cast<size_t>(id) >= m_functions.size())
    return nullptr;
  return m_functions[id];
}

bool GetParameterTypes(const CAinFile& image, const std::string& name, std::vector<int32_t>& out) {
  out.clear();
  const SFunction* f = image.FindFunction(name);
  if (!f)
    return false;
  return ForEachParameter(*f, [&](const SVariable& v) {
    const int32_t code = v.type.GetCode();
    // A wrap is reported as the reference code of its target. Every other code is passed through
    // as it is, one entry per parameter.
    out.push_back(code == kTypeWrap ? v.type.GetRefCode() : code);
    return true;
  });
}

const SVariable* GetParameter(const CAinFile& image, const std::string& name, int32_t n) {
  const SFunction* f = image.FindFunction(name);
  if (!f || n < 0)
    return nullptr;
  const SVariable* found = nullptr;
  int32_t index = 0;
  if (!ForEachParameter(*f, [&](const SVariable& v) {
        // `index` counts parameters, not words. Returning false ends the walk at the wanted one,
        // and an n past the last parameter leaves `found` null.
        if (index++ == n) {
          found = &v;
          return false;
        }
        return true;
      }))
    return nullptr;
  return found;
}

}  // namespace qeb43vm
