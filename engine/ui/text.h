#pragma once
// A text element.
#include <string>

#include "engine/core/component.h"

namespace Engine {

class Text : public Behaviour {
public:
    const std::string& text() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }

private:
    std::string mText;
};

}  // namespace Engine
