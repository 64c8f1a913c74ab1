#pragma once
// Floating-point numbers to and from decimal text. One place for it because the browser's standard
// library has no floating-point std::from_chars or std::to_chars; the text is the same whatever the
// process's locale ('.' as the decimal point, always).
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The whole of `text` as a number, in the grammar of std::from_chars's general format: an optional
// '-', digits with an optional '.', an optional exponent ("-1.5", ".5", "2e-3"), or "inf",
// "infinity", "nan" in any case. No blanks, no '+', no hexadecimal. None for any other text and for
// a value out of the type's range.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// The shortest text that reads back as the same value: "0.1", "2500", "1e+20", "-inf", "nan".
std::string FormatShortest(double value);
std::string FormatShortest(float value);

}  // namespace Engine
