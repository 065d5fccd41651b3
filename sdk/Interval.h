// Time values and validity intervals. Ticks are 32-bit signed; FOREVER covers all time and
// NEVER is the empty interval.
#pragma once
#include <algorithm>
#include <climits>

using TimeValue = int;
constexpr TimeValue TIME_NegInfinity = INT_MIN;
constexpr TimeValue TIME_PosInfinity = INT_MAX;

// A default interval is empty, equal to NEVER. Empty() matches only that exact pair, so
// Interval(5, 2) is not Empty, yet InInterval is false for every t.
class Interval {
public:
    Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) { start = s; end = e; }
    void SetInfinite() { start = TIME_NegInfinity; end = TIME_PosInfinity; }
    void SetEmpty() { start = end = TIME_NegInfinity; }
    bool Empty() const { return start == TIME_NegInfinity && end == TIME_NegInfinity; }
    // NEVER contains nothing, not even TIME_NegInfinity itself.
    bool InInterval(TimeValue t) const { return !Empty() && t >= start && t <= end; }
    bool operator==(const Interval& i) const { return start == i.start && end == i.end; }
    bool operator!=(const Interval& i) const { return !(*this == i); }
    // Intersection; empty when the two do not overlap.
    Interval operator&(const Interval& i) const {
        // For example, (0, 100) & (50, 200) gives (50, 100). (0, 10) & (20, 30) gives s = 20 > e =
        // 10, which is empty.
        if (Empty() || i.Empty()) return Interval();
        const TimeValue s = std::max(start, i.start), e = std::min(end, i.end);
        return s > e ? Interval() : Interval(s, e);
    }
    Interval& operator&=(const Interval& i) { return *this = *this & i; }

private:
    TimeValue start, end;
};

// Contains every TimeValue, since the ends are inclusive.
const Interval FOREVER(TIME_NegInfinity, TIME_PosInfinity);
const Interval NEVER(TIME_NegInfinity, TIME_NegInfinity);
