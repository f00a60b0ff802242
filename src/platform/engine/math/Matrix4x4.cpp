/*
 * Builds, combines, applies and inverts 4x4 matrices acting on column vectors. In a product the
 * right-hand matrix acts first, so a projection goes to the left of a view matrix. TRS and the
 * projection builders produce matrices, the multiply methods apply the upper three rows, and the
 * two inverses differ in what they accept: one needs an affine matrix, the other takes a full one.
 */
#include "platform/engine/math/Matrix4x4.h"

#include <cmath>
#include <numbers>

namespace Engine {

// Each of the first three columns is the image of a scaled axis under the rotation, and the fourth
// is the translation. Scaling the axis before rotating it is what makes scale act first.
Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    const Vector3 cx = r * Vector3{s.x, 0, 0};
    const Vector3 cy = r * Vector3{0, s.y, 0};
    const Vector3 cz = r * Vector3{0, 0, s.z};
    return {{cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1}};
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 result;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += (*this)(r, k) * o(k, c);
            result(r, c) = sum;
        }
    }
    return result;
}

// Takes w as 1 and leaves out the last row, so no perspective divide happens: the result for a
// projection matrix is clip x, y and z before division by w.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    return {(*this)(0, 0) * p.x + (*this)(0, 1) * p.y + (*this)(0, 2) * p.z + (*this)(0, 3),
            (*this)(1, 0) * p.x + (*this)(1, 1) * p.y + (*this)(1, 2) * p.z + (*this)(1, 3),
            (*this)(2, 0) * p.x + (*this)(2, 1) * p.y + (*this)(2, 2) * p.z + (*this)(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {(*this)(0, 0) * v.x + (*this)(0, 1) * v.y + (*this)(0, 2) * v.z,
            (*this)(1, 0) * v.x + (*this)(1, 1) * v.y + (*this)(1, 2) * v.z,
            (*this)(2, 0) * v.x + (*this)(2, 1) * v.y + (*this)(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::InverseAffine() const {
    const Matrix4x4& a = *this;
    // Inverse of the upper 3x3 by cofactors.
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    Matrix4x4 inv;
    // An exact test, made before the division; a tiny non-zero determinant still goes on and gives
    // very large entries.
    if (det == 0) {
        inv.m.fill(0);
        return inv;
    }
    const float d = 1.0f / det;
    inv(0, 0) = c00 * d;
    inv(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * d;
    inv(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * d;
    inv(1, 0) = c01 * d;
    inv(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * d;
    inv(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * d;
    inv(2, 0) = c02 * d;
    inv(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * d;
    inv(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * d;
    const Vector3 t{a(0, 3), a(1, 3), a(2, 3)};
    // Undoing p' = A p + t gives p = A⁻¹ p' - A⁻¹ t, so the inverted 3x3 must be complete here.
    // With scale 2 and translation 6 on x, the inverse has 0.5 and -3.
    const Vector3 it = inv.MultiplyVector(t);
    inv(0, 3) = -it.x;
    inv(1, 3) = -it.y;
    inv(2, 3) = -it.z;
    inv(3, 0) = inv(3, 1) = inv(3, 2) = 0;
    inv(3, 3) = 1;
    return inv;
}

// Maps the box to -1..1 on each axis; the limits of each pair must differ. At z = -zNear the third
// row gives (2 zNear - zFar - zNear) / (zFar - zNear) = -1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m;
    m(0, 0) = 2 / (right - left);
    m(1, 1) = 2 / (top - bottom);
    m(2, 2) = -2 / (zFar - zNear);
    m(0, 3) = -(right + left) / (right - left);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    // Dividing by 360 halves the vertical angle as it turns degrees into radians: 90 degrees gives
    // tan 45 = 1, so f is 1.
    const float f = 1 / std::tan(fieldOfViewDegrees * std::numbers::pi_v<float> / 360);
    Matrix4x4 m;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    m(2, 2) = (zFar + zNear) / (zNear - zFar);
    m(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    // Makes clip w equal to -z, the distance in front of the viewer; the identity's 1 in the
    // corner must be cleared with it.
    m(3, 2) = -1;
    m(3, 3) = 0;
    return m;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m;
    m(0, 0) = 2 * zNear / (right - left);
    // Shifts the centre for an off-axis view; zero when left and right are opposite.
    m(0, 2) = (right + left) / (right - left);
    m(1, 1) = 2 * zNear / (top - bottom);
    m(1, 2) = (top + bottom) / (top - bottom);
    m(2, 2) = -(zFar + zNear) / (zFar - zNear);
    m(2, 3) = -2 * zFar * zNear / (zFar - zNear);
    m(3, 2) = -1;
    m(3, 3) = 0;
    return m;
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan with partial pivoting, in double for the projections'
    // large entries.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Takes the largest entry left in the column, which limits rounding error and avoids
        // dividing by zero when a row swap can help.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        if (a[pivot][col] == 0) {
            Matrix4x4 zero;
            zero.m.fill(0);
            return zero;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        }
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= d;
        // Clears the column above and below the pivot, so the left half ends as the identity and
        // the right half as the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Matrix4x4 inv;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) inv(r, c) = static_cast<float>(a[r][c + 4]);
    }
    return inv;
}

}  // namespace Engine
