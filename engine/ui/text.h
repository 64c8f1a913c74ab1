/*
 * Stores the string, font size and alignment of a text element, which start as empty, 28 and
 * centred; the setters only replace the stored value.
 */
#pragma once
// A text element: a UTF-8 string drawn inside its rectangle.
#include <string>

#include "engine/ui/graphic.h"

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    // Runs after the Graphic base is constructed, so black replaces whatever colour the base
    // starts with.
    Text() { SetColor(Color::Black()); }

    const std::string& text() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }
    int fontSize() const { return mFontSize; }
    void SetFontSize(int size) { mFontSize = size; }
    TextAnchor alignment() const { return mAlignment; }
    void SetAlignment(TextAnchor a) { mAlignment = a; }

private:
    std::string mText;
    int mFontSize = 28;
    TextAnchor mAlignment = TextAnchor::MiddleCenter;
};

}  // namespace Engine
