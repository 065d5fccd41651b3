// Splitting bytes into lines as they arrive: the lines found must not depend on where the bytes
// were cut into pieces (a CR at the end of a piece, a line across pieces, a last line without end).
#include "host/ObjLineSplit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Lines = std::vector<std::tuple<std::size_t, std::size_t, kvhost::ObjLineEnd>>;

// The lines of text from `start`, its bytes handed out up to each cut in turn, then the rest.
Lines Split(const std::string& text, std::size_t start, const std::vector<std::size_t>& cuts) {
    Lines out;
    std::size_t nextCut = 0;
    auto more = [&](std::size_t have) {
        while (nextCut < cuts.size() && cuts[nextCut] <= have) ++nextCut;
        return nextCut < cuts.size() ? cuts[nextCut++] : text.size();
    };
    kvhost::SplitObjLines(text.data(), start, more, [&](std::size_t from, std::size_t to, kvhost::ObjLineEnd end) {
        out.emplace_back(from, to, end);
    });
    return out;
}

}  // namespace

TEST(ObjLineSplit, LinesDoNotDependOnWhereTheBytesWereCut) {
    using E = kvhost::ObjLineEnd;
    const std::string hand = "ab\r\ncd\ref\n\ng";
    const Lines expected = {{0, 2, E::CRLF}, {4, 6, E::CR}, {7, 9, E::LF}, {10, 10, E::LF}, {11, 12, E::None}};
    EXPECT_EQ(Split(hand, 0, {}), expected);
    for (std::size_t cut = 1; cut < hand.size(); ++cut) EXPECT_EQ(Split(hand, 0, {cut}), expected) << cut;
    EXPECT_EQ(Split("\xEF\xBB\xBFv\r", 3, {4}), (Lines{{3, 4, E::CR}}));
    EXPECT_EQ(Split("", 0, {}), Lines{});

    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 24, 'a');
        for (char& c : text) c = "aa\r\n"[rng() % 4];
        std::vector<std::size_t> cuts;
        for (std::size_t at = 1; at < text.size(); ++at)
            if (rng() % 3 == 0) cuts.push_back(at);
        EXPECT_EQ(Split(text, 0, cuts), Split(text, 0, {})) << round;
    }
}
