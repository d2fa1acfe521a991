// Writing a definition set as EX text (Shift-JIS, CR LF line ends), in the
// language the text analyser reads:
//
//   Count = 5                    values, each followed by an empty line
//   List = [1, 2.500000, "s"]    arrays
//   @Table(key int id, string name)
//   {
//   	1, "one";                  one row per line, after a TAB
//   }
//   Tree                         trees: "*" and a TAB per level
//   *	group
//   *	*	leaf = 1
//
// Definitions come in four groups (values, arrays, two-dimensional arrays,
// trees), each in the set's listing order.  Names are written bare when the
// lexer reads them back as one name, otherwise in double quotes with the
// string escapes (\n, \", \\).
//
// What the writer writes, the analyser reads back into the same values,
// arrays, rows and tree shapes.  The text does not carry column defaults,
// lines, source texts or the partial flag of values and arrays, and it has
// no form for some content; the writer handles each so that the rest of the
// text still reads:
//   - empty arrays, tables without columns and trees without nodes are left
//     out (a tree node holding one is written as a node without a value);
//     a table without rows is closed with ";" in place of braces;
//   - a last row shorter than the columns is closed with ", }" (the rows
//     before it end with ";", which would ask the columns' defaults);
//   - a string loses its CR bytes and a last lone lead byte;
//   - NaN is written as 0.0 and the infinities as the largest finite floats;
//     any other float whose "%f" form would read back as another float is
//     written with as many decimals as it takes;
//   - a definition named "db" is written first: after a number, the name
//     would be read as the number's decibel suffix.
// What the text cannot hold is written as it is, and the analysis then
// refuses the text: a short row before the last, a string cell in a number
// column, a repeated key, array elements that are not single values.  A
// number cell takes its column's type when read (an int in a float column
// reads as a float).  A name holding a double quote reads back unless
// another definition (or sibling node) has the same name without its
// quotes: the analyser's duplicate check compares names unquoted.
#pragma once

#include <string>

class IString;

namespace exfile {

class CDefineDataFactory;

std::string WriteEXText(const CDefineDataFactory& set);
// Writes the text to the file (a file that lands in the save folder goes
// through the save-data store), confined as every write a script names is
// (base/file.h); false when it cannot be written or is refused.
[[nodiscard]] bool WriteEXTextFile(const CDefineDataFactory& set, const std::string& path);
// Stores the text into the string; nothing without one.
void WriteEXTextToString(const CDefineDataFactory& set, IString* out);

// A name as the text writes it: bare, or quoted with the string escapes.
std::string WriteEXName(const std::string& name);

}  // namespace exfile
