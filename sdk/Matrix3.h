// Affine 4x3 matrix of the host: rows 0..2 are the axes, row 3 the translation. Points are row
// vectors (p * M) and A * B applies A first. Translate, RotateZ and Scale act after the matrix.
#pragma once
#include "Point3.h"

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

    void IdentityMatrix();
    void Zero();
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
    void ValidateFlags();
    unsigned GetIdentFlags() const { return flags; }
    bool IsIdentity() const { return (flags & MAT_IDENT) == MAT_IDENT; }

    void Translate(const Point3& p);
    void RotateZ(float angle);
    // Scales the axes, and the translation too when scaleTrans is set.
    void Scale(const Point3& s, bool scaleTrans = false);

    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b) { *this = *this * b; return *this; }
    bool operator==(const Matrix3& b) const;

    Point3 PointTransform(const Point3& p) const;
    Point3 VectorTransform(const Point3& p) const;

private:
    Point3 m[4];
    unsigned flags = MAT_IDENT;
};

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
// Inverse of an affine matrix. A singular or non-finite matrix has no inverse: the result is then
// the all-zero matrix, so callers never meet a value that is not finite.
Matrix3 Inverse(const Matrix3& m);
Matrix3 TransMatrix(const Point3& p);
Matrix3 RotateZMatrix(float angle);
Matrix3 ScaleMatrix(const Point3& s);
