#pragma once
// The material of an image: how its texture is mapped. The renderer multiplies the sprite's
// texture coordinates by the scale and adds the offset (sprite sheets, scrolling backgrounds).
#include <string>

#include "engine/core/math.h"

namespace Engine {

class Material {
public:
    Vec2 mainTextureScale() const { return mScale; }
    void SetMainTextureScale(Vec2 scale) { mScale = scale; }
    Vec2 mainTextureOffset() const { return mOffset; }
    void SetMainTextureOffset(Vec2 offset) { mOffset = offset; }

    // "_MainTex_ST": scale x, scale y, offset x, offset y in one vector. Other names are ignored.
    void SetVector(const std::string& name, Vec4 value) {
        if (name == "_MainTex_ST") {
            mScale = {value.x, value.y};
            mOffset = {value.z, value.w};
        }
    }
    Vec4 GetVector(const std::string& name) const {
        if (name == "_MainTex_ST") return {mScale.x, mScale.y, mOffset.x, mOffset.y};
        return {};
    }

private:
    Vec2 mScale{1, 1};
    Vec2 mOffset{0, 0};
};

}  // namespace Engine
