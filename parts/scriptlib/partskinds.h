// The kind folders of the parts engine (parts/core/kindtable.h): whoever
// starts the parts engine hands their rows to core before it makes the
// engine (the component table's CreateComponent; the test, fuzz and bench
// programs that make engines or parts of their own).
#pragma once

namespace partsengine {

class CPartsKindTable;

// Adds every kind folder's rows and services to the table.
void RegisterPartsKinds(CPartsKindTable& table);
// Gathers the rows into a new table and hands it to core (SetPartsKinds).
// Main thread, before any parts exists; calling it again changes nothing.
void StartPartsKinds();

}  // namespace partsengine
