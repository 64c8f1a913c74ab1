#pragma once
// The bridge to the Android host's Java classes: class handles by fully qualified name, static
// fields, static method calls with object arguments. A desktop build has none (Current() is
// null); a phone backend or a test installs one.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// A reference to a Java class or object held by the bridge.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(uint64_t id) : mId(id) {}
    uint64_t id() const { return mId; }
    bool operator==(const JavaObject&) const = default;

private:
    uint64_t mId = 0;
};

using JavaArgument = std::variant<std::string, int32_t, JavaObject>;

// What a Java call gave back: a string (none for null or a void method), or the text of the
// exception it threw.
struct JavaResult {
    std::optional<std::string> value;
    std::optional<std::string> exception;
    bool threw() const { return exception.has_value(); }
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // None when the class is not there.
    virtual std::optional<JavaObject> FindClass(const std::string& qualifiedName) = 0;
    // None when the field is missing or null.
    virtual std::optional<JavaObject> GetStaticObjectField(const JavaObject& javaClass, const std::string& field) = 0;
    virtual JavaResult CallStaticString(const JavaObject& javaClass, const std::string& method,
                                        const std::vector<JavaArgument>& arguments) = 0;
    virtual JavaResult CallStaticVoid(const JavaObject& javaClass, const std::string& method,
                                      const std::vector<JavaArgument>& arguments) = 0;

    // The host's bridge, or none (desktop).
    static JavaBridge* Current();
    static void SetCurrent(JavaBridge* bridge);
};

// The engine's own Java-side player class and its static field holding the running activity.
inline constexpr const char* kJavaPlayerClass = "org.libsdl.app.SDLActivity";
inline constexpr const char* kJavaPlayerActivityField = "mSingleton";

}  // namespace Engine
