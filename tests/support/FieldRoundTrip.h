#pragma once
// One check over a record's field table: a record without chunks holds every
// reset value, every chunk lands in its own field, and the record saves and
// loads back to the same values.
#include "support/FieldTable.h"
#include "support/RecordIO.h"

template <class R>
void ExpectFieldsRoundTrip(const std::vector<FieldSpec<R>>& fields) {
    R fresh;
    LoadBytes(fresh, {0x00});
    ExpectReset(fresh, fields);
    ChunkBuilder b;
    DistinctChunks(b, fields);
    R loaded;
    LoadBytes(loaded, b.End());
    ExpectDistinct(loaded, fields);
    R back;
    LoadBytes(back, SaveBytes(loaded));
    ExpectDistinct(back, fields);
}
