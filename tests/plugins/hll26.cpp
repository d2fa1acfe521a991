// A plug-in module serving the script library "hll26": exports of every
// result kind and of the largest argument count, written to the convention
// of system/pluginabi.h.  Each export records the words it received, so a
// test can check what the engine passed.
#include <cstdint>
#include <cstring>

#include "base/istring.h"
#include "system/pluginabi.h"

namespace {
TazreWord g_lastWords[TAZRE_PLUGIN_MAX_ARGS];
int g_lastCount = -1;
int g_calls = 0;
char g_text[256];

void Record(int count, const TazreWord* words) {
  ++g_calls;
  g_lastCount = count;
  std::memset(g_lastWords, 0, sizeof(g_lastWords));
  for (int i = 0; i < count; ++i)
    g_lastWords[i] = words[i];
}
}  // namespace

#define W TazreWord
#define ARGS26                                                                                                        \
  W a0, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9, W a10, W a11, W a12, W a13, W a14, W a15, W a16, W a17, \
      W a18, W a19, W a20, W a21, W a22, W a23, W a24, W a25
#define LIST26 \
  a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25

extern "C" {

// --- inspection, for the tests themselves ---------------------------------
int Hll26CallCount() { return g_calls; }
int Hll26LastCount() { return g_lastCount; }
TazreWord Hll26LastWord(int index) { return index >= 0 && index < TAZRE_PLUGIN_MAX_ARGS ? g_lastWords[index] : 0; }

// --- exports of the library -----------------------------------------------
// int: sum of (i + 1) * argument i over 26 int arguments.
TazreWord Sum26(ARGS26) {
  const TazreWord words[] = {LIST26};
  Record(26, words);
  int32_t sum = 0;
  for (int i = 0; i < 26; ++i)
    sum += (i + 1) * TazreWordToInt(words[i]);
  return TazreIntToWord(sum);
}

// float: the first float argument plus 0.25, over 26 arguments.
float Float26(ARGS26) {
  const TazreWord words[] = {LIST26};
  Record(26, words);
  return TazreWordToFloat(a0) + 0.25f;
}

// bool over 26 arguments: whether the last one is non-zero.
TazreWord Bool26(ARGS26) {
  const TazreWord words[] = {LIST26};
  Record(26, words);
  return TazreWordToInt(a25) != 0 ? 1 : 0;
}

// string over 26 arguments: the text of the string argument a0 with "!" added
// (a null string pointer reads as "").
const char* String26(ARGS26) {
  const TazreWord words[] = {LIST26};
  Record(26, words);
  IString* text = reinterpret_cast<IString*>(static_cast<uintptr_t>(a0));
  std::strncpy(g_text, text ? text->c_str() : "", sizeof(g_text) - 2);
  g_text[sizeof(g_text) - 2] = 0;
  std::strcat(g_text, "!");
  return g_text;
}

// void over 26 arguments.
void Void26(ARGS26) {
  const TazreWord words[] = {LIST26};
  Record(26, words);
}

// void, no arguments.
void Nothing() { Record(0, nullptr); }

// int of (int, float, bool): records its three words; returns -7.
TazreWord Mixed(W a, W b, W c) {
  const TazreWord words[] = {a, b, c};
  Record(3, words);
  return TazreIntToWord(-7);
}

// int of (ref int): writes 5 through the pointer; 1 when it could, 0 for null.
TazreWord SetFive(W ref) {
  Record(1, &ref);
  int32_t* slot = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(ref));
  if (!slot)
    return 0;
  *slot = 5;
  return 1;
}

// string, no arguments: a null text.
const char* NullText() {
  Record(0, nullptr);
  return nullptr;
}

}  // extern "C"
