/* How the engine calls the script-library functions of a plug-in module.
 *
 * A plug-in module "X.so" (named "X.dll" in the game's settings) serves the
 * script library "X": for every function the script program declares in
 * that library, the module exports a C function of exactly the declared
 * name.  The engine binds the exports by name when the program loads and
 * calls them on the thread that runs the script, one call at a time.
 *
 * Calling convention
 * ------------------
 * - Every export is an `extern "C"` function of the platform's C calling
 *   convention that takes one TazreWord per declared parameter, in the
 *   declared order, and nothing else: 0 to 26 parameters.  Never declare a
 *   parameter narrower than TazreWord (int32_t, float, bool): each argument
 *   is passed as a full 64-bit word.
 * - The return type follows the declared result:
 *
 *     declared result   C return type    what the script receives
 *     void              void             nothing
 *     int               TazreWord        the low 32 bits, as a signed int
 *     bool              TazreWord        the low 32 bits (return 0 or 1)
 *     float             float            the value, bit for bit
 *     string            const char*      a copy of the zero-terminated
 *                                        Shift-JIS text (null reads as "");
 *                                        the module keeps the storage, which
 *                                        must stay valid until it returns
 *                                        to the engine again
 *
 *   Functions declared with any other result are not called.
 *
 * Argument words by declared parameter type
 * -----------------------------------------
 *     int, enum         the value sign-extended to 64 bits
 *                       (TazreWordToInt reads it back)
 *     float             the float's 32 bits in the low half, high half 0
 *                       (TazreWordToFloat reads it back)
 *     bool              1 or 0
 *     string, ref string        IString*   of the script's string
 *     struct, ref struct        IVMStruct* of the script's struct
 *     array, ref array          IVMArray*  of the script's array
 *     ref int, ref enum, ref bool   int32_t* of the script's variable
 *     ref float                     float*   of the script's variable
 *
 *   Pointers are borrowed: no reference is added, and they are valid only
 *   until the export returns.  A pointer argument is null when the script
 *   passed nothing usable (a reference naming no variable, a missing page):
 *   every export must test pointer arguments before using them.  A write
 *   through a variable pointer is seen by the script as soon as the call
 *   returns.  Functions declared with any other parameter type (delegates,
 *   options, generic parameters ...) are refused: the script stops with an
 *   error and the export is not called.
 *
 * IString, IVMStruct and IVMArray are the engine's C++ interfaces
 * (base/istring.h, vm/pages/vminterfaces.h); a module written in C treats
 * them as opaque pointers.
 */
#ifndef TAZRE_SYSTEM_PLUGINABI_H
#define TAZRE_SYSTEM_PLUGINABI_H

#include <stdint.h>
#include <string.h>

typedef uint64_t TazreWord;

/* The most parameters an export may take. */
#define TAZRE_PLUGIN_MAX_ARGS 26

static inline int32_t TazreWordToInt(TazreWord word) { return (int32_t)(uint32_t)word; }

static inline float TazreWordToFloat(TazreWord word) {
  uint32_t bits = (uint32_t)word;
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

static inline TazreWord TazreIntToWord(int32_t value) { return (TazreWord)(uint32_t)value; }

#endif /* TAZRE_SYSTEM_PLUGINABI_H */
