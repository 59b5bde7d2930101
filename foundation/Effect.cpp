#include "foundation/Effect.h"

Effect::Effect() : zeroVector(0.0, 0.0, 0.0), origin(0.0, 0.0, 0.0, 1.0) {}

Effect::~Effect()
{
    // The models in the slots belong to the node; only the records are the engine's.
    while (records) {
        recordCursor = records;
        records = records->next;
        delete recordCursor;
    }
    recordCursor = nullptr;
}

void Effect::addRecord(EffectRecord* record)
{
    record->next = records;
    records = record;
}
