/*
 * Checks that a plain Effect starts empty, that its reset and update succeed without doing work,
 * and that it owns the linked list of records added to it.
 */
#include "foundation/Effect.h"

#include <gtest/gtest.h>

namespace {

TEST(Effect, ABareEngineAnswersResetAndUpdateWithSuccessAndChangesNothing)
{
    Effect e;
    EXPECT_TRUE(e.reset());
    EXPECT_TRUE(e.update(MTime(5.0, MTime::kFilm)));
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.sourceSurface, nullptr);
    for (ZqModel* target : e.targetSurfaces)
        EXPECT_EQ(target, nullptr);
    EXPECT_EQ(e.pointsA.length(), 0u);
    EXPECT_EQ(e.origin, MPoint(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(e.zeroVector, MVector(0.0, 0.0, 0.0));
    EXPECT_TRUE(e.transform.asMatrix().isEquivalent(MMatrix::identity));
    EXPECT_EQ(e.records, nullptr);
}

TEST(Effect, DestroyingAnEngineFreesItsRecordList)
{
    // The sanitizer build reports any record left behind.
    auto* e = new Effect;
    for (int i = 0; i < 3; ++i) {
        // addRecord hands the record over to the Effect, so it must come from new and must not be
        // deleted here.
        auto* r = new EffectRecord;
        r->value = static_cast<std::uint64_t>(i);
        e->addRecord(r);
    }
    // Records go in at the head: added as 0, 1, 2, they read back as 2, 1, 0.
    EXPECT_EQ(e->records->value, 2u);
    EXPECT_EQ(e->records->next->next->value, 0u);
    delete e;
}

} // namespace
