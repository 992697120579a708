#pragma once
// The builders' writer: a record's own chunk form, except that no value is
// lost. The runtime's writer leaves out a value equal to the field's writer
// default, and a reader gives an absent chunk the reset value; where the two
// differ (condition 1's colour 6 and priority 50, a map's room height 1, an
// event condition's hero 0, an encounter's group 0) the plain form cannot hold
// that value. This writer writes such a value, and otherwise writes exactly
// the bytes of the plain form, so every value a builder sets loads back as set.
#include "VORN_RT/data/Catalog.h"

// Saves Object. A list is written row by row, each against a fresh row of its
// row class; a record against Fresh, a record of the same class in its reset
// state (nullptr: the record's plain form). Records and lists inside are
// written the same way, against the matching parts of the fresh record.
void SaveExpressive(TCatalogPersistent& object, TCatalogPersistent* fresh, TStream& stream);
