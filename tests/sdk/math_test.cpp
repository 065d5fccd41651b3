// Vectors, affine matrices and validity intervals of the SDK.
#include "sdk/Interval.h"
#include "sdk/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// True only when all three coordinates are neither infinite nor NaN.
bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

::testing::AssertionResult Near(const Point3& actual, const Point3& expected, float eps = 1e-5f) {
    // Passes when every coordinate is within eps; on failure it prints both points so the message
    // shows which coordinate is off.
    if (actual.Equals(expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult NearIdentity(const Matrix3& m, float eps) {
    // Compares the four rows of m with a default Matrix3, which is the identity, and names the
    // first row that differs.
    const Matrix3 id;
    for (int r = 0; r < 4; ++r)
        if (!m[r].Equals(id[r], eps))
            return ::testing::AssertionFailure() << "row " << r << " is (" << m[r].x << ", " << m[r].y << ", "
                                                 << m[r].z << ")";
    return ::testing::AssertionSuccess();
}

// Checks all four rows, translation included.
bool AllFinite(const Matrix3& m) {
    for (int r = 0; r < 4; ++r)
        if (!Finite(m[r])) return false;
    return true;
}

}  // namespace

TEST(SdkPoint3, EqualsComparesEachCoordinateWithinEps) {
    const Point3 p(1.0f, 1.0f, 1.0f);
    // Every coordinate within eps, although the distance is larger than eps.
    EXPECT_TRUE(p.Equals(Point3(1.09f, 0.91f, 1.09f), 0.1f));
    // Only z is 0.2 away, and that single coordinate is enough to fail the comparison.
    EXPECT_FALSE(p.Equals(Point3(1.0f, 1.0f, 1.2f), 0.1f));
    EXPECT_FALSE(p.Equals(Point3(0.8f, 1.0f, 1.0f), 0.1f));
    // With eps 0 a point still equals itself, so a difference equal to eps counts as within.
    EXPECT_TRUE(p.Equals(p, 0.0f));
}

TEST(SdkPoint3, CrossDotAndLength) {
    // ^ is the cross product: x cross y gives +z, and swapping the operands flips the sign.
    EXPECT_EQ(Point3(1, 0, 0) ^ Point3(0, 1, 0), Point3(0, 0, 1));
    EXPECT_EQ(Point3(0, 1, 0) ^ Point3(1, 0, 0), Point3(0, 0, -1));
    // % is the dot product: 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(Point3(1, 2, 3) % Point3(4, -5, 6), 12.0f);
    // sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(Length(Point3(3, 4, 12)), 13.0f);
}

TEST(SdkNormalize, GivesUnitVectorsAtEveryScaleAndZeroForZero) {
    struct Case {
        const char* name;
        Point3 in;
        Point3 expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 3e30 squared is past float's range and 3e-30 squared is below it, so the huge and tiny cases
    // need a result that avoids plain squaring; zero and infinite input must come back as the zero
    // vector.
    const std::vector<Case> cases = {
        {"plain", {3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {"huge", {3e30f, 0.0f, -4e30f}, {0.6f, 0.0f, -0.8f}},
        {"huge on one axis", {0.0f, 1e30f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"tiny", {0.0f, -3e-30f, 4e-30f}, {0.0f, -0.6f, 0.8f}},
        {"tiny on one axis", {1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"zero", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"infinite", {inf, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3 n = Normalize(c.in);
        EXPECT_TRUE(Finite(n));
        EXPECT_TRUE(Near(n, c.expected));
    }
}

TEST(SdkMatrix3, DefaultIsIdentityAndRowsHoldAxesAndTranslation) {
    const Matrix3 id;
    EXPECT_TRUE(id.IsIdentity());
    // A point multiplied by the identity comes back unchanged.
    EXPECT_EQ(Point3(1, 2, 3) * id, Point3(1, 2, 3));

    const Matrix3 m(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 2), Point3(10, 20, 30));
    EXPECT_FALSE(m.IsIdentity());
    // p * M = x row0 + y row1 + z row2 + row3.
    EXPECT_EQ(Point3(1, 0, 0) * m, Point3(10, 21, 30));
    // (0, 1, 0) picks row 1, (-1, 0, 0), and adds row 3, giving (9, 20, 30).
    EXPECT_EQ(Point3(0, 1, 0) * m, Point3(9, 20, 30));
    EXPECT_EQ(Point3(0, 0, 1) * m, Point3(10, 20, 32));
    EXPECT_EQ(m.GetTrans(), Point3(10, 20, 30));
    // VectorTransform leaves out row 3, so (1, 0, 0) maps to row 0 alone.
    EXPECT_EQ(m.VectorTransform(Point3(1, 0, 0)), Point3(0, 1, 0));
}

TEST(SdkMatrix3, IdentityFlagsFollowTheRows) {
    Matrix3 m;
    // IsIdentity follows flags: writing the zero row back does not restore it until ValidateFlags
    // works them out again.
    m.SetRow(3, Point3(1, 0, 0));
    EXPECT_FALSE(m.IsIdentity());
    m.SetRow(3, Point3(0, 0, 0));
    m.ValidateFlags();
    EXPECT_TRUE(m.IsIdentity());
    // Scale clears the identity flag again.
    m.Scale(Point3(2, 2, 2));
    EXPECT_FALSE(m.IsIdentity());
    // A translation times the identity keeps the translation, so the product is not the identity.
    EXPECT_FALSE((TransMatrix(Point3(0, 0, 1)) * Matrix3()).IsIdentity());
}

// Translate, RotateZ and Scale act after what the matrix already does; A * B applies A first.
TEST(SdkMatrix3, OperationsComposeInRowVectorOrder) {
    struct Case {
        const char* name;
        Matrix3 m;
        Point3 in;
        Point3 expected;
    };
    auto rotated = [](float a) { Matrix3 m; m.RotateZ(a); return m; };
    // Rotating first turns (1, 0, 0) into (0, 1, 0) and then moves it to (5, 1, 0); the other
    // order moves it to (6, 0, 0) and turns it to (0, 6, 0).
    auto rotThenMove = [] { Matrix3 m; m.RotateZ(kHalfPi); m.Translate(Point3(5, 0, 0)); return m; };
    auto moveThenRot = [] { Matrix3 m; m.Translate(Point3(5, 0, 0)); m.RotateZ(kHalfPi); return m; };
    // With scaleTrans the translation is scaled too: (1, 1, 1) moves to (2, 3, 4) and scaling by
    // (2, 3, 4) gives (4, 9, 16); without it only the axes scale, giving (2, 3, 4) + (1, 2, 3) =
    // (3, 5, 7).
    auto moveThenScale = [](bool scaleTrans) {
        Matrix3 m;
        m.Translate(Point3(1, 2, 3));
        m.Scale(Point3(2, 3, 4), scaleTrans);
        return m;
    };
    // The scale acts along fixed axes after the turn: (1, 0, 0) turns to (0, 1, 0), and its y is
    // then scaled by 3.
    auto rotThenScale = [] { Matrix3 m; m.RotateZ(kHalfPi); m.Scale(Point3(2, 3, 1)); return m; };
    // The 0.3 case expects the usual turn about z: (x cos - y sin, x sin + y cos).
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const std::vector<Case> cases = {
        {"rotate +x a quarter turn", rotated(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"rotate +y a quarter turn", rotated(kHalfPi), {0, 1, 0}, {-1, 0, 0}},
        {"rotate keeps z", rotated(kHalfPi), {0, 0, 7}, {0, 0, 7}},
        {"rotate 0.3", rotated(0.3f), {2, 1, 0}, {2 * c - 1 * s, 2 * s + 1 * c, 0.0f}},
        {"rotate then translate", rotThenMove(), {1, 0, 0}, {5, 1, 0}},
        {"translate then rotate", moveThenRot(), {1, 0, 0}, {0, 6, 0}},
        {"translate then scale with translation", moveThenScale(true), {1, 1, 1}, {4, 9, 16}},
        {"translate then scale axes only", moveThenScale(false), {1, 1, 1}, {3, 5, 7}},
        {"rotate then scale along fixed axes", rotThenScale(), {1, 0, 0}, {0, 3, 0}},
        {"A * B: translate first", TransMatrix(Point3(1, 0, 0)) * RotateZMatrix(kHalfPi), {0, 0, 0}, {0, 1, 0}},
        {"A * B: rotate first", RotateZMatrix(kHalfPi) * TransMatrix(Point3(1, 0, 0)), {0, 0, 0}, {1, 0, 0}},
        {"A * B: scale then rotate", ScaleMatrix(Point3(2, 1, 1)) * RotateZMatrix(kHalfPi), {1, 0, 0}, {0, 2, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The point is a row vector on the left of the matrix, so the matrix's operations apply in
        // the order they were added.
        EXPECT_TRUE(Near(k.in * k.m, k.expected));
    }
}

TEST(SdkMatrix3, InverseUndoesInvertibleMatrices) {
    // Rotating, scaling with translation, then translating gives a matrix in which every row
    // differs from the identity.
    Matrix3 composite;
    composite.RotateZ(0.7f);
    composite.Scale(Point3(2.0f, 0.5f, 3.0f), true);
    composite.Translate(Point3(-4.0f, 9.0f, 1.5f));
    const std::vector<std::pair<const char*, Matrix3>> cases = {
        {"identity", Matrix3()},
        {"translation", TransMatrix(Point3(3, -2, 5))},
        {"rotation", RotateZMatrix(1.1f)},
        {"non-uniform scale", ScaleMatrix(Point3(4.0f, 0.25f, -2.0f))},
        {"shear", Matrix3(Point3(1, 0, 0), Point3(0.5f, 1, 0), Point3(0.2f, 0.3f, 1), Point3(1, 2, 3))},
        {"general", Matrix3(Point3(2, 1, 0), Point3(-1, 3, 1), Point3(0.5f, 0, 4), Point3(7, -8, 9))},
        {"rotate, scale, translate", composite},
        {"tiny scale", ScaleMatrix(Point3(1e-6f, 1e-6f, 1e-6f)) * TransMatrix(Point3(1e-6f, 0, 0))},
    };
    for (const auto& [name, m] : cases) {
        SCOPED_TRACE(name);
        const Matrix3 inv = Inverse(m);
        // Both orders must give the identity within 1e-4, so the result has to undo m from either
        // side.
        EXPECT_TRUE(NearIdentity(inv * m, 1e-4f));
        EXPECT_TRUE(NearIdentity(m * inv, 1e-4f));
    }
}

TEST(SdkMatrix3, InverseIsFiniteForSingularAndNonFiniteInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Singular, NaN, infinite and extreme-range inputs either have no inverse or have one that
    // float cannot hold, yet the result must still be finite.
    const std::vector<std::pair<const char*, Matrix3>> cases = {
        {"all zero", Matrix3(false)},
        {"flat axis", Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 0), Point3(1, 2, 3))},
        {"equal axes", Matrix3(Point3(1, 2, 3), Point3(1, 2, 3), Point3(0, 0, 1), Point3(0, 0, 0))},
        {"NaN axis", Matrix3(Point3(nan, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, 0))},
        {"NaN translation", Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(nan, 0, 0))},
        {"infinite axis", Matrix3(Point3(inf, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, 0))},
        {"denormal scale", ScaleMatrix(Point3(1e-40f, 1e-40f, 1e-40f)) * TransMatrix(Point3(1e30f, 0, 0))},
        {"huge translation over tiny scale", ScaleMatrix(Point3(1e-20f, 1, 1)) * TransMatrix(Point3(3e38f, 0, 0))},
    };
    for (const auto& [name, m] : cases) {
        SCOPED_TRACE(name);
        const Matrix3 inv = Inverse(m);
        // Every row must be finite, and so must a point passed through the result.
        EXPECT_TRUE(AllFinite(inv));
        EXPECT_TRUE(Finite(Point3(1, 1, 1) * inv));
    }
}

TEST(SdkInterval, ForeverNeverAndIntersection) {
    EXPECT_TRUE(NEVER.Empty());
    EXPECT_FALSE(FOREVER.Empty());
    EXPECT_TRUE(FOREVER.InInterval(TIME_NegInfinity + 1));
    EXPECT_TRUE(FOREVER.InInterval(TIME_PosInfinity));
    EXPECT_FALSE(NEVER.InInterval(0));

    struct Case {
        Interval a, b, expected;
    };
    // Intervals include their ends: [0, 10] & [10, 20] meets at the single time 10, while [0, 10]
    // & [11, 20] is empty.
    const std::vector<Case> cases = {
        {FOREVER, FOREVER, FOREVER},
        {FOREVER, Interval(0, 10), Interval(0, 10)},
        {Interval(0, 10), FOREVER, Interval(0, 10)},
        {Interval(0, 10), Interval(5, 20), Interval(5, 10)},
        {Interval(0, 10), Interval(10, 20), Interval(10, 10)},
        {Interval(0, 10), Interval(11, 20), NEVER},
        {NEVER, FOREVER, NEVER},
        {FOREVER, NEVER, NEVER},
        {NEVER, Interval(0, 10), NEVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.Start()) + ".." + std::to_string(c.a.End()) + " & " +
                     std::to_string(c.b.Start()) + ".." + std::to_string(c.b.End()));
        const Interval r = c.a & c.b;
        // Bounds are compared only for non-empty results; an empty result only has to report
        // Empty.
        EXPECT_EQ(r.Empty(), c.expected.Empty());
        if (!c.expected.Empty()) {
            EXPECT_EQ(r, c.expected);
        }
        // &= must give the same interval as &.
        Interval acc = c.a;
        acc &= c.b;
        EXPECT_EQ(acc, r);
    }
}
