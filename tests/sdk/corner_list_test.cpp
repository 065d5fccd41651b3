// The corner list keeps up to four entries inline and more on the heap: growing across that
// limit, copying and moving either kind must keep every entry.
#include "sdk/CornerList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(CornerList, InlineAndHeapListsCopyMoveAndGrowLikeAVector) {
    for (int n : {0, 3, 4, 5, 9}) {
        SCOPED_TRACE(n);
        std::vector<int> expected;
        CornerList l;
        for (int i = 0; i < n; ++i) {
            l.push_back(10 * i + 1);
            expected.push_back(10 * i + 1);
        }
        EXPECT_EQ(l, expected);
        CornerList copy(l);
        CornerList assigned;
        assigned = l;
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(assigned, expected);
        copy.push_back(7);  // a copy owns its entries
        EXPECT_EQ(l, expected);
        CornerList moved(std::move(assigned));
        EXPECT_EQ(moved, expected);
        EXPECT_TRUE(assigned.empty());
        assigned = std::move(moved);
        EXPECT_EQ(assigned, expected);
        assigned.resize(static_cast<size_t>(n) + 3, -1);
        expected.resize(static_cast<size_t>(n) + 3, -1);
        EXPECT_EQ(assigned, expected);
        assigned.assign(2, 5);
        EXPECT_EQ(assigned, (std::vector<int>{5, 5}));
        assigned = expected;
        EXPECT_EQ(std::vector<int>(assigned), expected);
    }
}

}  // namespace
