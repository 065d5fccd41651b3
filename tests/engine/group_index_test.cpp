// The grouping lists must never miss a frame that passes the exact test: every direction within
// the tolerance (either sense) and every smoothing mask that matches comes back from a query.
#include "engine/Geometry.h"
#include "engine/GroupIndex.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Point3 RandomDirection(kvtest::Rng& rng) {
    // Half of the draws are the fixed edge cases below; the other half are random directions.
    switch (rng.Below(8)) {
    case 0: return Point3(0.0f, 0.0f, 0.0f);                      // a degenerate face's normal
    case 1: return Point3(1.0f, 0.0f, 0.0f);                      // on cell boundaries
    case 2: return Point3(0.0f, -1.0f, 0.0f);
    case 3: return Normalize(Point3(1e-21f, 2e-21f, 0.0f)) * 0.9f;  // far from unit length
    default:
        // Each component lies in a cube before normalising, so the directions are not spread
        // evenly over the sphere.
        return Normalize(Point3(rng.Unit() * 2 - 1, rng.Unit() * 2 - 1, rng.Unit() * 2 - 1));
    }
}

TEST(GroupIndex, DirectionQueriesReturnEveryParallelDirection) {
    // A fixed seed makes a failing round and query reproducible.
    kvtest::Rng rng(3);
    // round % 8 cycles through the tolerances, so each one is used in 5 of the 40 rounds.
    const float tolerances[] = {0.0f, 1e-6f, 0.0017f, 0.01f, 0.05f, 0.2f, 0.5f, 0.99f};
    // Nothing counts as taken, so every candidate in the lists must be offered.
    const auto never = [](int) { return false; };
    std::vector<int> out, runs;
    for (int round = 0; round < 40; ++round) {
        std::vector<Point3> dirs;
        for (int i = 0; i < 300; ++i) {
            // Some exact repeats and opposites of earlier directions.
            if (!dirs.empty() && rng.Below(4) == 0) dirs.push_back(dirs[rng.Below(static_cast<int>(dirs.size()))] * -1.0f);
            else dirs.push_back(RandomDirection(rng));
        }
        const float t = tolerances[round % 8];
        DirectionBuckets buckets;
        // When Build returns false for a set of directions, that round is skipped, not failed.
        if (!buckets.Build(dirs, t)) continue;
        for (size_t q = 0; q < dirs.size(); ++q)
            for (bool either : {false, true}) {
                if (!DirectionBuckets::Answers(dirs[q])) continue;
                // Every frame offered, none accepted: the lists keep them all.
                std::vector<int> got;
                // The comma expression records k and returns false, so no frame is accepted and
                // out must stay empty.
                buckets.Collect(dirs[q], either, never, [&](int k) { return got.push_back(k), false; }, out, runs);
                ASSERT_TRUE(out.empty());
                std::sort(got.begin(), got.end());
                ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "a frame offered twice";
                for (int j = 0; j < static_cast<int>(dirs.size()); ++j) {
                    // IsParallel gets the opposite of either. The check only demands that every
                    // exact match was offered; extra candidates are allowed.
                    if (IsParallel(dirs[q], dirs[j], t, !either)) {
                        ASSERT_TRUE(std::binary_search(got.begin(), got.end(), j))
                            << "round " << round << " query " << q << " misses " << j;
                    }
                }
            }
    }
}

TEST(GroupIndex, SmoothQueriesReturnEveryMatchingMaskAndDropTakenFrames) {
    kvtest::Rng rng(9);
    std::vector<DWORD> masks;
    // About a third of the masks are 0; the rest have one or two of the low five bits set (one
    // when both draws pick the same bit).
    for (int i = 0; i < 200; ++i) masks.push_back(rng.Below(3) == 0 ? 0u : (1u << rng.Below(5)) | (1u << rng.Below(5)));
    // Per the check below, type 0 matches masks sharing a bit and type 1 matches masks sharing
    // none.
    for (int type : {0, 1}) {
        SmoothBuckets buckets;
        ASSERT_TRUE(buckets.Build(masks, type));
        std::vector<bool> taken(masks.size(), false);
        std::vector<int> runs, buffer;
        for (size_t q = 0; q < masks.size(); ++q) {
            // Every third frame offered is accepted (and taken); the rest stay in the lists.
            std::vector<int> got, accepted;
            int offered = 0;
            // offered restarts at 0 for each query, so the 3rd, 6th and 9th frames offered in that
            // query are accepted.
            const auto accept = [&](int k) {
                got.push_back(k);
                if (++offered % 3 != 0) return false;
                taken[k] = true;
                return true;
            };
            runs.clear();
            buckets.Collect(masks[q], [&](int i) { return taken[i]; }, accept, accepted, runs);
            MergeRuns(accepted, runs, buffer);
            ASSERT_TRUE(std::is_sorted(accepted.begin(), accepted.end()));
            std::sort(got.begin(), got.end());
            got.erase(std::unique(got.begin(), got.end()), got.end());
            for (int j = 0; j < static_cast<int>(masks.size()); ++j) {
                const DWORD s = masks[q] & masks[j];
                const bool matches = type == 0 ? s != 0 : s == 0;
                const bool wasAccepted = std::binary_search(accepted.begin(), accepted.end(), j);
                // A frame is offered only if its mask matches and it was not taken before this
                // query; frames taken by being accepted in this query still count as offered.
                EXPECT_EQ(std::binary_search(got.begin(), got.end(), j), matches && (!taken[j] || wasAccepted))
                    << q << " " << j;
            }
            // Taking the query frame afterwards means no later query may offer it.
            taken[q] = true;
        }
    }
}

}  // namespace
