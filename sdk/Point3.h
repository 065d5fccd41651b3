// Single-precision vectors of the host: Point3 (with the host's operators) and integer points.
#pragma once
#include <cmath>

class Point3 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Point3() = default;
    // Any arithmetic arguments, converted to single precision.
    template <class X, class Y, class Z>
    Point3(X X_, Y Y_, Z Z_) : x(static_cast<float>(X_)), y(static_cast<float>(Y_)), z(static_cast<float>(Z_)) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
    Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    Point3& operator+=(const Point3& p) { x += p.x; y += p.y; z += p.z; return *this; }
    Point3& operator-=(const Point3& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    Point3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    Point3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
    bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3& p) const { return !(*this == p); }

    // Cross product.
    Point3 operator^(const Point3& p) const { return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x}; }
    // Dot product.
    float operator%(const Point3& p) const { return x * p.x + y * p.y + z * p.z; }

    // Equal within eps in every coordinate.
    bool Equals(const Point3& p, float eps = 1e-6f) const {
        return std::fabs(x - p.x) <= eps && std::fabs(y - p.y) <= eps && std::fabs(z - p.z) <= eps;
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Point3 operator*(float f, const Point3& p) { return p * f; }
inline float Length(const Point3& p) { return p.Length(); }
inline float DotProd(const Point3& a, const Point3& b) { return a % b; }
inline Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
// Unit vector; a zero or non-finite-length vector gives (0, 0, 0) so results stay finite. Double
// precision keeps very large and very small vectors from overflowing or vanishing.
inline Point3 Normalize(const Point3& p) {
    const double len = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (!(len > 0.0) || !std::isfinite(len)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(p.x / len), static_cast<float>(p.y / len), static_cast<float>(p.z / len)};
}

using UVVert = Point3;

struct Point2 {
    float x = 0.0f, y = 0.0f;
};

struct IPoint2 {
    int x = 0, y = 0;
    IPoint2() = default;
    IPoint2(int X, int Y) : x(X), y(Y) {}
    bool operator==(const IPoint2& p) const { return x == p.x && y == p.y; }
};

struct IPoint3 {
    int x = 0, y = 0, z = 0;
    IPoint3() = default;
    IPoint3(int X, int Y, int Z) : x(X), y(Y), z(Z) {}
};
