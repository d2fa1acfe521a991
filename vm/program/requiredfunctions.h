// Script functions the engine itself calls: each is found by its expected
// signature when the program loads, checked word by word, and given a small
// function ID (its position in the registration order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {

class CAinFile;
class INoticeSink;
struct SFunction;
struct SVariable;

class CRequiredFunctions {
public:
  // Empties the table at the start of a registration pass.
  void Clear() { m_functions.clear(); }

  // Finds and checks the function; appends it and answers true, or reports
  // the first mismatch to `errors` and answers false.
  bool Register(const CAinFile& image, const std::string& name, int32_t returnType,
                const std::vector<int32_t>& parameterTypes, INoticeSink& errors);

  // The function of an ID, or null.
  const SFunction* Get(int32_t id) const;
  int32_t Count() const { return static_cast<int32_t>(m_functions.size()); }

private:
  std::vector<const SFunction*> m_functions;
};

// The expected parameter codes expanded to argument words: a two-word
// reference parameter (18, 19, 51, 82, 87, 89, 93) is followed by a 0.
std::vector<int32_t> ExpandParameterWords(const std::vector<int32_t>& parameterTypes);

// Type codes of a function's parameters, one per parameter, a wrap given as
// the reference code of its target.  False when the name finds no function
// or its variable list is shorter than its argument words.
bool GetParameterTypes(const CAinFile& image, const std::string& name, std::vector<int32_t>& out);

// The variable of the function's n-th parameter (counting parameters, not
// words), or null.
const SVariable* GetParameter(const CAinFile& image, const std::string& name, int32_t n);

}  // namespace qeb43vm
