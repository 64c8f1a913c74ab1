/*
 * Composes, multiplies, applies and inverts 4x4 transforms that act on column vectors, with the
 * translation in the last column. TRS builds such a matrix, and the point, vector and inverse
 * functions use just its upper three rows, so they hold for affine matrices and not for
 * projections.
 */
#include "engine/core/math.h"

#include <numbers>

namespace Engine {

Mat4 Mat4::TRS(Vec3 t, Vec3 e, Vec3 s) {
    // Angles come in degrees.
    const float k = std::numbers::pi_v<float> / 180.f;
    const float cx = std::cos(e.x * k), sx = std::sin(e.x * k);
    const float cy = std::cos(e.y * k), sy = std::sin(e.y * k);
    const float cz = std::cos(e.z * k), sz = std::sin(e.z * k);
    // R = Ry * Rx * Rz
    const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
    const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
    const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
    Mat4 r;
    // Scale multiplies whole columns, so it acts before rotation and translation: with no
    // rotation, scale 2 and translation 10, x = 3 becomes 16.
    r.at(0, 0) = r00 * s.x;
    r.at(0, 1) = r01 * s.y;
    r.at(0, 2) = r02 * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 0) = r10 * s.x;
    r.at(1, 1) = r11 * s.y;
    r.at(1, 2) = r12 * s.z;
    r.at(1, 3) = t.y;
    r.at(2, 0) = r20 * s.x;
    r.at(2, 1) = r21 * s.y;
    r.at(2, 2) = r22 * s.z;
    r.at(2, 3) = t.z;
    return r;
}

// In a * b, b is applied to a point first.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float v = 0;
            for (int i = 0; i < 4; ++i) v += at(row, i) * o.at(i, col);
            r.at(row, col) = v;
        }
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation, as directions and offsets need.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
    // Affine inverse: invert the 3x3 part, then the translation.
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    // Cofactors of the first row serve twice: for the determinant and as the first column of the
    // inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Mat4 r;
    // A singular matrix, such as one with a zero scale, yields a default-constructed Mat4 rather
    // than a division by zero.
    if (det == 0) return r;
    const float inv = 1.f / det;
    r.at(0, 0) = A * inv;
    r.at(0, 1) = -(b * i - c * h) * inv;
    r.at(0, 2) = (b * f - c * e) * inv;
    r.at(1, 0) = B * inv;
    r.at(1, 1) = (a * i - c * g) * inv;
    r.at(1, 2) = -(a * f - c * d) * inv;
    r.at(2, 0) = C * inv;
    r.at(2, 1) = -(a * h - b * g) * inv;
    r.at(2, 2) = (a * e - b * d) * inv;
    const Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
    // Undoing p * M + t needs the offset passed through the inverted 3x3 part and negated: scale 2
    // with translation 6 gives scale 0.5 and translation -3.
    const Vec3 it = r.MultiplyVector(t);
    r.at(0, 3) = -it.x;
    r.at(1, 3) = -it.y;
    r.at(2, 3) = -it.z;
    return r;
}

}  // namespace Engine
