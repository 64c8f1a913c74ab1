#pragma once
// A scripted Java host for tests: it knows the classes, static fields and method answers it is
// given, records every request in order, and answers the rest as Java would (missing class,
// null field, NoSuchMethodError).
#include <map>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace Engine {

class FakeJavaBridge final : public JavaBridge {
public:
    FakeJavaBridge& AddClass(const std::string& qualifiedName);
    // Adds the class too. The field holds a fresh object.
    FakeJavaBridge& AddStaticObject(const std::string& qualifiedName, const std::string& field);
    // The static method answers `value` (none: null). Adds the class too.
    FakeJavaBridge& Answer(const std::string& qualifiedName, const std::string& method,
                           std::optional<std::string> value);
    FakeJavaBridge& Throw(const std::string& qualifiedName, const std::string& method, std::string exception);

    // Every request, one line each: "class C", "field C.f", "call C.m(arg, ...)"; string arguments
    // quoted, objects as the class or field they came from.
    const std::vector<std::string>& calls() const { return mCalls; }
    void ClearCalls() { mCalls.clear(); }

    std::optional<JavaObject> FindClass(const std::string& qualifiedName) override;
    std::optional<JavaObject> GetStaticObjectField(const JavaObject& javaClass, const std::string& field) override;
    JavaResult CallStaticString(const JavaObject& javaClass, const std::string& method,
                                const std::vector<JavaArgument>& arguments) override;
    JavaResult CallStaticVoid(const JavaObject& javaClass, const std::string& method,
                              const std::vector<JavaArgument>& arguments) override;

private:
    struct Reply {
        std::optional<std::string> value;
        std::optional<std::string> exception;
    };
    JavaObject NewObject(const std::string& label);
    std::string Label(const JavaObject& object) const;
    std::string Describe(const JavaArgument& argument) const;
    JavaResult Call(const JavaObject& javaClass, const std::string& method, const std::vector<JavaArgument>& arguments);

    uint64_t mNextId = 1;
    std::map<std::string, JavaObject> mClasses;
    std::map<uint64_t, std::string> mLabels;
    std::map<std::string, JavaObject> mFields;  // "C.f"
    std::map<std::string, Reply> mReplies;      // "C.m"
    std::vector<std::string> mCalls;
};

// Installs a bridge for its lifetime and puts the previous one back after.
class ScopedJavaBridge {
public:
    explicit ScopedJavaBridge(JavaBridge* bridge) : mPrevious(JavaBridge::Current()) { JavaBridge::SetCurrent(bridge); }
    ~ScopedJavaBridge() { JavaBridge::SetCurrent(mPrevious); }
    ScopedJavaBridge(const ScopedJavaBridge&) = delete;
    ScopedJavaBridge& operator=(const ScopedJavaBridge&) = delete;

private:
    JavaBridge* mPrevious;
};

}  // namespace Engine
