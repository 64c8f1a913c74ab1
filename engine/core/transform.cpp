/*
 * Computes world-space values by walking the parent chain on every call; nothing is cached, so a
 * change to a parent shows at once and each read costs the depth of the chain.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"

namespace Engine {

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = localMatrix();
    // Ancestors multiply from the left, so a point goes through the object's own matrix first and
    // the root's last.
    for (const GameObject* p = mOwner.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    const GameObject* parent = mOwner.parent();
    return parent ? parent->transform().TransformPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(Vec3 world) {
    const GameObject* parent = mOwner.parent();
    mLocalPosition = parent ? parent->transform().InverseTransformPoint(world) : world;
}

Vec3 Transform::eulerAngles() const {
    Vec3 e = mLocalEuler;
    for (const GameObject* p = mOwner.parent(); p; p = p->parent()) e = e + p->transform().localEulerAngles();
    return e;
}

void Transform::SetEulerAngles(Vec3 world) {
    const GameObject* parent = mOwner.parent();
    // Inverse of the sum in eulerAngles(): world 90 under parents that add up to 30 stores 60.
    mLocalEuler = parent ? world - parent->transform().eulerAngles() : world;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = mLocalScale;
    for (const GameObject* p = mOwner.parent(); p; p = p->parent()) {
        const Vec3 ps = p->transform().localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

}  // namespace Engine
