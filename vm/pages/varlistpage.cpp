/*
 * Gives global pages and call pages their variable lists and the work on their slots. CGlobalPage
 * gets its list from BindVariables, or after loading from the host's globals. CheckIndex guards
 * every slot access and reports any index outside a bound list to the user. CFuncPage looks up its
 * list through the host by m_function, so its slot layout follows that function, and a load finds
 * the number again from the saved signature. Both page kinds hand slot release to ReleaseLocals
 * and clear their bindings in ResetForReuse, so a reused page starts unbound.
 */
#include "vm/pages/varlistpage.h"

#include <cstring>

#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"

namespace qeb43vm {

const CObjType* CVarListPage::GetVarType(int32_t index) {
  const HeapVariables* variables = GetVariables();
  if (!variables || index < 0 || size_t(index) >= variables->size())
    return nullptr;
  return &(*variables)[size_t(index)].type;
}

// ---------------------------------------------------------------- globals

bool CGlobalPage::ReleaseContents() {
  // Releases the page the table currently names as its global page, which may not be this object;
  // when there is no such page there is nothing to release and the call succeeds.
  CGlobalPage* current = m_table->GetGlobalPage(m_table->GetGlobalPageNumber());
  if (!current)
    return true;
  m_table->SetGlobalPageNumber(-1);
  if (!current->m_globals)
    return false;
  return ReleaseLocals(current->m_data, *current->m_globals, *m_table);
}

bool CGlobalPage::CheckIndex(int32_t index) {
  if (m_globals && index >= 0 && size_t(index) < m_globals->size())
    return true;
  m_table->Report("データ範囲外のアクセス【 CGlobalPage 】");
  return false;
}

const char* CGlobalPage::GetVariableName(int32_t index) {
  if (!CheckIndex(index))
    return nullptr;
  return (*m_globals)[size_t(index)].name.c_str();
}

int32_t CGlobalPage::GetVariableType(int32_t index) {
  if (!CheckIndex(index))
    return -1;
  return (*m_globals)[size_t(index)].type.GetType();
}

void* CGlobalPage::GetVariablePointer(int32_t index) {
  if (!CheckIndex(index))
    return nullptr;
  const int32_t code = (*m_globals)[size_t(index)].type.GetType();
  if (index >= GetWordCapacity())
    return nullptr;
  const int32_t word = Words()[index];
  // For these four codes the answer is a pointer to the slot itself; for 12, 13 and 79 the slot is
  // a page number, and the answer is that page's interface, or null when the table has no page of
  // that kind there.
  switch (code) {
    case 10:
    case 11:
    case 47:
    case 92:
      return Words() + index;
    case 12: {
      CStringPage* page = m_table->GetStringPage(word);
      return page ? static_cast<void*>(static_cast<IString*>(page)) : nullptr;
    }
    case 13: {
      CStructPage* page = m_table->GetStructPage(word);
      return page ? static_cast<void*>(static_cast<IVMStruct*>(page)) : nullptr;
    }
    case 79: {
      CArrayPage* page = m_table->GetArrayPage(word);
      return page ? static_cast<void*>(static_cast<IVMArray*>(page)) : nullptr;
    }
    default:
      return nullptr;
  }
}

bool CGlobalPage::SetVariable(int32_t index, const void* value) {
  if (!CheckIndex(index))
    return false;
  const int32_t code = (*m_globals)[size_t(index)].type.GetType();
  if (code == 13 || code == 79) {
    m_table->Report("このメンバには設定できない【 CGlobalPage 】");
    return false;
  }
  if (!value || index >= GetWordCapacity())
    return false;
  if (code == 12) {
    CStringPage* page = m_table->GetStringPage(Words()[index]);
    return page && page->AssignText(static_cast<const char*>(value));
  }
  // Every other code takes the first four bytes at value as the new slot word, and no count is
  // kept for any page that word names.
  int32_t word = 0;
  std::memcpy(&word, value, 4);
  return SetDataWord(index, word);
}

bool CGlobalPage::LoadBody(memory::CMemoryStream& stream) {
  if (!LoadDataBytes(stream))
    return false;
  // The machine's globals describe the loaded slots as well.
  IPageHeapHost* host = m_table->GetHost();
  // The page binds to the host's globals only when their count, at four bytes a slot, matches the
  // loaded bytes; otherwise it stays unbound and later accesses report out of range, yet the load
  // still succeeds.
  m_globals = host ? host->GetGlobals() : nullptr;
  if (m_globals && m_globals->size() * 4 != size_t(int32_t(m_data.Size())))
    m_globals = nullptr;
  return true;
}

void CGlobalPage::ResetForReuse() {
  CVarListPage::ResetForReuse();
  m_globals = nullptr;
}

// ---------------------------------------------------------------- calls

const SHeapFunction* CFuncPage::Record() {
  IPageHeapHost* host = m_table->GetHost();
  return host && m_function >= 0 ? host->GetFunction(m_function) : nullptr;
}

const HeapVariables* CFuncPage::GetVariables() {
  const SHeapFunction* record = Record();
  return record ? &record->variables : nullptr;
}

bool CFuncPage::ReleaseContents() {
  const SHeapFunction* record = Record();
  if (!record)
    return false;
  return ReleaseLocals(m_data, record->variables, *m_table);
}

bool CFuncPage::SetArguments(const int32_t* values, int32_t count) {
  const SHeapFunction* record = Record();
  if (!record)
    return false;
  if (count < 0 || size_t(count) > record->variables.size())
    return false;
  // values[c] goes into slot count-1-c: with count 3, values[0] fills slot 2 and values[2] fills
  // slot 0.
  for (int32_t c = 0; c < count; ++c) {
    const int32_t i = count - 1 - c;
    const CObjType& type = record->variables[size_t(i)].type;
    int32_t code = type.GetType();
    // For code 86 the deciding word is the one wordCount-1 places earlier on the stack, which
    // belongs to a later slot; with word count 2 at c 1 that is values[0]. Only when that word is
    // 0 does the base code apply; at c 0 the word is stored as a plain code-0 word.
    if (code == 86) {
      const int32_t level = c - type.GetWordCount() + 1;
      if (c == 0 || level < 0 || values[level] != 0)
        code = 0;
      else
        code = type.GetBaseCode();
    }
    switch (code) {
      case 0:
      case 10:
      case 11:
      case 12:
      case 13:
      case 47:
      case 63:
      case 79:
      case 92:
        break;
      case 18:
      case 19:
      case 20:
      case 21:
      case 51:
      case 67:
      case 80:
      case 82:
      case 87:
      case 89:
      case 93:
        m_table->PageInc(values[c]);
        break;
      default:
        // An unknown code ends the call with false; slots written before it keep their words, and
        // their counts stay raised.
        return false;
    }
    SetDataWord(i, values[c]);
  }
  return true;
}

bool CFuncPage::SaveBody(memory::CMemoryStream& stream) {
  const SHeapFunction* record = Record();
  // The function is saved by its signature rather than its number, so a load can find it again; an
  // unbound page writes an empty signature.
  return stream.WriteString(record ? record->signature : std::string()) && stream.WriteInt(m_objectPage) &&
         stream.WriteInt(m_parentPage) && SaveDataBytes(stream);
}

bool CFuncPage::LoadBody(memory::CMemoryStream& stream) {
  std::string signature;
  if (!stream.ReadString(signature) || !stream.ReadInt(m_objectPage) || !stream.ReadInt(m_parentPage))
    return false;
  m_function = -1;
  if (!signature.empty()) {
    IPageHeapHost* host = m_table->GetHost();
    m_function = host ? host->FindFunctionBySignature(signature) : -1;
    if (m_function < 0)
      return false;
  }
  if (!LoadDataBytes(stream))
    return false;
  // The slots must be the ones the function describes.
  const HeapVariables* variables = GetVariables();
  // An unbound page accepts any data size; a bound one needs exactly four bytes per variable of
  // its function.
  return !variables || variables->size() * 4 == size_t(int32_t(m_data.Size()));
}

void CFuncPage::ResetForReuse() {
  CVarListPage::ResetForReuse();
  m_function = -1;
  m_objectPage = -1;
  m_parentPage = -1;
}

}  // namespace qeb43vm
