#pragma once
#include "engine/core/math.h"

namespace Engine {

class GameObject;

// Local position, Euler rotation (degrees) and scale of a scene object, relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : mOwner(owner) {}

    GameObject& gameObject() const { return mOwner; }

    Vec3 localPosition() const { return mLocalPosition; }
    void SetLocalPosition(Vec3 p) { mLocalPosition = p; }
    Vec3 localEulerAngles() const { return mLocalEuler; }
    void SetLocalEulerAngles(Vec3 e) { mLocalEuler = e; }
    Vec3 localScale() const { return mLocalScale; }
    void SetLocalScale(Vec3 s) { mLocalScale = s; }

    Mat4 localMatrix() const { return Mat4::TRS(mLocalPosition, mLocalEuler, mLocalScale); }
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    Vec3 position() const;         // world position
    void SetPosition(Vec3 world);  // keeps the parent, moves in world space
    Vec3 eulerAngles() const;      // sum of the Euler angles up the chain (exact for rotations about one axis)
    void SetEulerAngles(Vec3 world);
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }

private:
    GameObject& mOwner;
    Vec3 mLocalPosition{};
    Vec3 mLocalEuler{};
    Vec3 mLocalScale{1, 1, 1};
};

}  // namespace Engine
