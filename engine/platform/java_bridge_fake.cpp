/*
 * Plays the Java side from scripted tables. AddClass, AddStaticObject, Answer and Throw fill maps
 * keyed by class name or "class.member", and return the bridge for chaining. Requests turn a
 * handle back into its label to build the same key, log a line and look up the reply.
 */
#include "engine/platform/java_bridge_fake.h"

namespace Engine {

JavaObject FakeJavaBridge::NewObject(const std::string& label) {
    // Ids start at 1, so a default JavaObject, with id 0, matches no label.
    JavaObject object(mNextId++);
    mLabels[object.id()] = label;
    return object;
}

std::string FakeJavaBridge::Label(const JavaObject& object) const {
    auto it = mLabels.find(object.id());
    return it == mLabels.end() ? "<unknown object>" : it->second;
}

std::string FakeJavaBridge::Describe(const JavaArgument& argument) const {
    if (auto* s = std::get_if<std::string>(&argument)) return "\"" + *s + "\"";
    if (auto* i = std::get_if<int32_t>(&argument)) return std::to_string(*i);
    return Label(std::get<JavaObject>(argument));
}

FakeJavaBridge& FakeJavaBridge::AddClass(const std::string& qualifiedName) {
    // Adding a class again keeps its handle, so handles given out earlier stay equal to later
    // ones.
    if (!mClasses.count(qualifiedName)) mClasses[qualifiedName] = NewObject(qualifiedName);
    return *this;
}

FakeJavaBridge& FakeJavaBridge::AddStaticObject(const std::string& qualifiedName, const std::string& field) {
    AddClass(qualifiedName);
    const std::string key = qualifiedName + "." + field;
    // Adding a field again replaces its object; the old handle keeps its label.
    mFields[key] = NewObject(key);
    return *this;
}

FakeJavaBridge& FakeJavaBridge::Answer(const std::string& qualifiedName, const std::string& method,
                                       std::optional<std::string> value) {
    AddClass(qualifiedName);
    // The key has no argument types, so overloads share one reply, and the latest Answer or Throw
    // for a method wins.
    mReplies[qualifiedName + "." + method] = Reply{std::move(value), std::nullopt};
    return *this;
}

FakeJavaBridge& FakeJavaBridge::Throw(const std::string& qualifiedName, const std::string& method,
                                      std::string exception) {
    AddClass(qualifiedName);
    mReplies[qualifiedName + "." + method] = Reply{std::nullopt, std::move(exception)};
    return *this;
}

std::optional<JavaObject> FakeJavaBridge::FindClass(const std::string& qualifiedName) {
    // Logged before the lookup, so failed requests show up in calls() too.
    mCalls.push_back("class " + qualifiedName);
    auto it = mClasses.find(qualifiedName);
    if (it == mClasses.end()) return std::nullopt;
    return it->second;
}

std::optional<JavaObject> FakeJavaBridge::GetStaticObjectField(const JavaObject& javaClass, const std::string& field) {
    const std::string key = Label(javaClass) + "." + field;
    mCalls.push_back("field " + key);
    auto it = mFields.find(key);
    if (it == mFields.end()) return std::nullopt;
    return it->second;
}

JavaResult FakeJavaBridge::Call(const JavaObject& javaClass, const std::string& method,
                                const std::vector<JavaArgument>& arguments) {
    const std::string key = Label(javaClass) + "." + method;
    std::string line = "call " + key + "(";
    for (size_t i = 0; i < arguments.size(); ++i) line += (i ? ", " : "") + Describe(arguments[i]);
    mCalls.push_back(line + ")");
    auto it = mReplies.find(key);
    if (it == mReplies.end()) return JavaResult{std::nullopt, "java.lang.NoSuchMethodError: " + method};
    return JavaResult{it->second.value, it->second.exception};
}

JavaResult FakeJavaBridge::CallStaticString(const JavaObject& javaClass, const std::string& method,
                                            const std::vector<JavaArgument>& arguments) {
    return Call(javaClass, method, arguments);
}

JavaResult FakeJavaBridge::CallStaticVoid(const JavaObject& javaClass, const std::string& method,
                                          const std::vector<JavaArgument>& arguments) {
    auto result = Call(javaClass, method, arguments);
    // A void call has no value even if Answer scripted one; a scripted exception stays.
    result.value.reset();
    return result;
}

}  // namespace Engine
