// Affine 4x3 matrix of the host: rows 0..2 are the axes, row 3 the translation. Points are row
// vectors (p * M) and A * B applies A first. Translate, RotateZ and Scale act after the matrix.
// Everything is inline: these run several times per face in the plug-in's passes.
#pragma once
#include "Point3.h"

#include <cmath>

// Matrix flags telling which kinds of transform a matrix may hold.
enum : unsigned { POS_IDENT = 1, ROT_IDENT = 2, SCL_IDENT = 4, MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT };

class Matrix3 {
public:
    // A default matrix is the identity.
    Matrix3() { IdentityMatrix(); }
    explicit Matrix3(bool identity) {
        if (identity) IdentityMatrix(); else Zero();
    }
    Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) {
        m[0] = r0; m[1] = r1; m[2] = r2; m[3] = r3;
        ValidateFlags();
    }

    void IdentityMatrix() {
        m[0] = Point3(1.0f, 0.0f, 0.0f);
        m[1] = Point3(0.0f, 1.0f, 0.0f);
        m[2] = Point3(0.0f, 0.0f, 1.0f);
        m[3] = Point3(0.0f, 0.0f, 0.0f);
        flags = MAT_IDENT;
    }
    void Zero() {
        for (auto& r : m) r = Point3(0.0f, 0.0f, 0.0f);
        flags = 0;
    }
    void SetRow(int i, const Point3& p) { m[i] = p; flags = 0; }
    Point3 GetRow(int i) const { return m[i]; }
    // Writing through a row drops the identity flags until ValidateFlags runs again.
    Point3& operator[](int i) {
        flags = 0;
        return m[i];
    }
    const Point3& operator[](int i) const { return m[i]; }
    Point3 GetTrans() const { return m[3]; }
    void SetTrans(const Point3& p) { m[3] = p; flags = 0; }
    void NoTrans() { m[3] = Point3(0.0f, 0.0f, 0.0f); ValidateFlags(); }
    // Recomputes the identity flags from the stored rows.
    void ValidateFlags() {
        flags = 0;
        if (m[3] == Point3(0.0f, 0.0f, 0.0f)) flags |= POS_IDENT;
        if (m[0] == Point3(1.0f, 0.0f, 0.0f) && m[1] == Point3(0.0f, 1.0f, 0.0f) && m[2] == Point3(0.0f, 0.0f, 1.0f))
            flags |= ROT_IDENT | SCL_IDENT;
    }
    unsigned GetIdentFlags() const { return flags; }
    bool IsIdentity() const { return (flags & MAT_IDENT) == MAT_IDENT; }

    void Translate(const Point3& p) {
        m[3] += p;
        ValidateFlags();
    }
    void RotateZ(float angle);
    // Scales the axes, and the translation too when scaleTrans is set.
    void Scale(const Point3& s, bool scaleTrans = false) {
        for (int i = 0; i < 3; ++i) m[i] = Point3(m[i].x * s.x, m[i].y * s.y, m[i].z * s.z);
        if (scaleTrans) m[3] = Point3(m[3].x * s.x, m[3].y * s.y, m[3].z * s.z);
        ValidateFlags();
    }

    Matrix3 operator*(const Matrix3& b) const {
        Matrix3 r(false);
        for (int i = 0; i < 3; ++i) r.m[i] = b.VectorTransform(m[i]);
        r.m[3] = b.PointTransform(m[3]);
        r.ValidateFlags();
        return r;
    }
    Matrix3& operator*=(const Matrix3& b) { *this = *this * b; return *this; }
    bool operator==(const Matrix3& b) const {
        for (int i = 0; i < 4; ++i)
            if (m[i] != b.m[i]) return false;
        return true;
    }

    Point3 PointTransform(const Point3& p) const {
        return {p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x,
                p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
                p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z};
    }
    Point3 VectorTransform(const Point3& p) const {
        return {p.x * m[0].x + p.y * m[1].x + p.z * m[2].x,
                p.x * m[0].y + p.y * m[1].y + p.z * m[2].y,
                p.x * m[0].z + p.y * m[1].z + p.z * m[2].z};
    }

private:
    Point3 m[4];
    unsigned flags = MAT_IDENT;
};

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }

inline Matrix3 TransMatrix(const Point3& p) {
    Matrix3 r;
    r.Translate(p);
    return r;
}

inline Matrix3 RotateZMatrix(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // (x, y) goes to (x c - y s, x s + y c).
    return Matrix3(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 0.0f, 0.0f));
}

inline Matrix3 ScaleMatrix(const Point3& s) {
    return Matrix3(Point3(s.x, 0.0f, 0.0f), Point3(0.0f, s.y, 0.0f), Point3(0.0f, 0.0f, s.z), Point3(0.0f, 0.0f, 0.0f));
}

inline void Matrix3::RotateZ(float angle) { *this = *this * RotateZMatrix(angle); }

// Inverse of an affine matrix. A singular or non-finite matrix has no inverse: the result is then
// the all-zero matrix, so callers never meet a value that is not finite.
inline Matrix3 Inverse(const Matrix3& a) {
    // Inverse of the 3x3 part by cofactors in double precision, then the translation undone.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][j];
    const double c00 = r[1][1] * r[2][2] - r[1][2] * r[2][1];
    const double c01 = r[1][2] * r[2][0] - r[1][0] * r[2][2];
    const double c02 = r[1][0] * r[2][1] - r[1][1] * r[2][0];
    const double det = r[0][0] * c00 + r[0][1] * c01 + r[0][2] * c02;
    double inv[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    if (std::isfinite(det) && det != 0.0) {
        const double d = 1.0 / det;
        inv[0][0] = c00 * d;
        inv[1][0] = c01 * d;
        inv[2][0] = c02 * d;
        inv[0][1] = (r[0][2] * r[2][1] - r[0][1] * r[2][2]) * d;
        inv[1][1] = (r[0][0] * r[2][2] - r[0][2] * r[2][0]) * d;
        inv[2][1] = (r[0][1] * r[2][0] - r[0][0] * r[2][1]) * d;
        inv[0][2] = (r[0][1] * r[1][2] - r[0][2] * r[1][1]) * d;
        inv[1][2] = (r[0][2] * r[1][0] - r[0][0] * r[1][2]) * d;
        inv[2][2] = (r[0][0] * r[1][1] - r[0][1] * r[1][0]) * d;
        for (auto& row : inv)
            for (double& v : row)
                if (!std::isfinite(v) || std::fabs(v) > 3.0e38) v = 0.0;  // stays a finite float
    }
    Matrix3 out(false);
    for (int i = 0; i < 3; ++i) out[i] = Point3(inv[i][0], inv[i][1], inv[i][2]);
    const Point3 t = a[3];
    Point3 nt;
    for (int j = 0; j < 3; ++j) {
        const double v = -(double(t.x) * inv[0][j] + double(t.y) * inv[1][j] + double(t.z) * inv[2][j]);
        nt[j] = std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f;
    }
    out[3] = nt;
    out.ValidateFlags();
    return out;
}
