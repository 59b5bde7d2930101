#include "foundation/RandomStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

float ratio(std::int32_t n)
{
    return static_cast<float>(n) / 714025.0f;
}

std::vector<float> draws(RandomStream& stream, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        out.push_back(stream.next());
    return out;
}

std::vector<float> seededDraws(std::int32_t seed, int count)
{
    RandomStream stream;
    std::vector<float> out{stream.seed(seed)};
    for (int i = 1; i < count; ++i)
        out.push_back(stream.next());
    return out;
}

} // namespace

TEST(RandomStream, SeedSevenGivesTheReferenceSequence)
{
    RandomStream stream;
    EXPECT_EQ(stream.seed(7), ratio(343738));
    EXPECT_EQ(stream.next(), ratio(261419));
    EXPECT_EQ(stream.next(), ratio(671240));
    EXPECT_EQ(stream.next(), ratio(77574));
    EXPECT_FLOAT_EQ(ratio(261419), 0.36612022f);
    EXPECT_FLOAT_EQ(ratio(671240), 0.94007915f);
    EXPECT_FLOAT_EQ(ratio(77574), 0.10864326f);
}

TEST(RandomStream, UnseededStreamFollowsSeedThree)
{
    RandomStream fresh;
    EXPECT_EQ(fresh.next(), ratio(389582));
    EXPECT_EQ(fresh.next(), ratio(501279));

    RandomStream seeded;
    EXPECT_EQ(seeded.seed(3), ratio(389582));
    EXPECT_EQ(seeded.next(), ratio(501279));
}

TEST(RandomStream, ResetRestartsTheDefaultSequence)
{
    RandomStream stream;
    const std::vector<float> first = draws(stream, 20);
    stream.seed(12345);
    draws(stream, 50);
    stream.reset();
    EXPECT_EQ(draws(stream, 20), first);
}

// Seeds whose start states coincide give identical sequences; the start state
// is the absolute value of the truncating remainder of the (wrapping) sum
// seed + 150889 by 714025.
TEST(RandomStream, SeedsWithTheSameStartStateAgree)
{
    struct Case {
        std::int32_t seed;
        std::int32_t sameStart; // a plain seed with the same start state
    };
    const Case cases[] = {
        {0, 714025},            // 150889
        {-150890, -150888},     // 1
        {-150889, 563136},      // 0: a valid state
        {563135, 563135},       // 714024
        {2147483647, 108696},   // wraps to -2147332760, remainder -259585
        {-2147483647 - 1, 108695}, // remainder -259584
    };
    for (const Case& c : cases)
        EXPECT_EQ(seededDraws(c.seed, 200), seededDraws(c.sameStart, 200)) << "seed " << c.seed;

    // Seeds one modulus apart are not alike once the sign differs.
    EXPECT_NE(seededDraws(-150890, 10), seededDraws(563135, 10));
    EXPECT_NE(seededDraws(0, 10), seededDraws(-150889, 10));
}

TEST(RandomStream, ValuesStayInTheUnitInterval)
{
    for (std::int32_t seed : {-2147483647 - 1, -150889, 0, 7, 2147483647}) {
        RandomStream stream;
        stream.seed(seed);
        for (int i = 0; i < 100000; ++i) {
            const float v = stream.next();
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
        }
    }
}

TEST(RandomStream, StreamsAreIndependent)
{
    RandomStream a, b;
    a.seed(42);
    std::vector<float> interleavedA, interleavedB;
    b.seed(42);
    for (int i = 0; i < 30; ++i) {
        interleavedA.push_back(a.next());
        if (i % 3 == 0)
            interleavedB.push_back(b.next());
    }
    while (interleavedB.size() < interleavedA.size())
        interleavedB.push_back(b.next());
    EXPECT_EQ(interleavedA, interleavedB);
}
