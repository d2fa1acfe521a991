// The tables the interpreter's fast paths run from, built once per program:
// the execution copy of the code (vm/machine/predecode.h) and, per script
// function, whether its calls can take the plain-value fast path and the
// words a fresh local page of it starts with.
#include "vm/machine/jaffavm.h"
#include "vm/machine/predecode.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/valueops.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

void CJaffaVM::BuildExecutionTables() {
  m_calls.AllocateArea();
  m_execCode = BuildExecutionCode(m_image->GetCodeData(), m_image->GetCodeSize(), &m_codeStarts);
  m_fastCalls.assign(m_heapFunctions.size(), SFastCall{});
  m_fastInitialWords.clear();
  const std::vector<SFunction>& functions = m_image->GetFunctions();
  for (size_t n = 0; n < m_heapFunctions.size() && n < functions.size(); ++n) {
    const SFunction& f = functions[n];
    const HeapVariables& variables = m_heapFunctions[n].variables;
    SFastCall& call = m_fastCalls[n];
    call.codeOffset = f.codeOffset;
    bool plain =
        !f.lambda && f.argumentCount >= 0 && size_t(f.argumentCount) <= variables.size() && variables.size() <= 1024;
    for (const SHeapVariable& v : variables) {
      const int32_t code = v.type.GetType();
      if (code != 0 && !IsValueType(code))
        plain = false;
    }
    if (!plain)
      continue;
    // The fresh slots are made once by the page heap's own initialisation,
    // so a fast call starts from exactly what a slow one would.
    memory::CFastMemory fresh;
    if (!InitLocals(variables, fresh, *m_pages) || fresh.Size() != variables.size() * 4)
      continue;
    call.argumentCount = f.argumentCount;
    call.wordCount = int32_t(variables.size());
    call.initialIndex = int32_t(m_fastInitialWords.size());
    const int32_t* words = reinterpret_cast<const int32_t*>(fresh.Data());
    m_fastInitialWords.insert(m_fastInitialWords.end(), words, words + variables.size());
    call.plain = true;
  }
}

bool CJaffaVM::IsInstructionStart(int32_t offset) const {
  return offset >= 0 && size_t(offset) < m_codeStarts.size() && m_codeStarts[size_t(offset)];
}

}  // namespace qeb43vm
