// A new unit as an exact copy of a live one: the unit goes through the save
// archive into memory and back into a fresh unit of its class, which joins
// the roster under the next free id.
#pragma once

class CUnit;

// The copy, with a unique identifier when asked (the given name, else the
// source's identifier with the first free "_n"); with none asked the copy
// answers to the source's identifier. Null (logged) while a file is open in
// the archive, when the roster is full or when the copy cannot be read back.
CUnit* CloneUnit(CUnit& source, bool uniqueName, const char* givenName);
