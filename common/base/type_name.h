#pragma once
// Readable names of C++ types, for messages that name a class ("Singleton Foo already created!").
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Common::Base {

inline std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

// Namespace and class, e.g. "Common::Base::CacheManager".
template <class T>
std::string FullTypeName() {
    return Demangle(typeid(T).name());
}

// The class alone, without namespace (template arguments kept), e.g. "CacheManager".
inline std::string SimpleName(const std::string& full) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

template <class T>
std::string SimpleTypeName() {
    return SimpleName(FullTypeName<T>());
}

}  // namespace Common::Base
