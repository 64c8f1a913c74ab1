#pragma once
// Sorts a list in place by named properties of its element type, most significant first, each
// ascending (true) or descending (false); an insertion sort, stable, meant for short lists.
//
// Element types make properties known by name through SortProperties<T>::Register, either from a
// data member (its type gives the comparison: int32, int16, uint32, double, string, bool, a
// system_clock time point, or std::optional of one of them, empty meaning no value) or from a
// getter returning std::any with an explicit SortPropertyType. Properties of any other type
// compare as equal.
//
//   SortProperties<Item>::Register("Level", &Item::level);
//   ListSortUtil<Item>(items, {"Level", "Name"}, {false, true}).Sort();
//
// A missing or empty name fails at the first comparison with ArgumentMissingError (paramName()
// "没有指字对象的排序字段属性名!" or "在对象中没有找到指定属性!"); a value that does not convert to its
// property's type fails with std::invalid_argument or std::out_of_range.
#include <any>
#include <chrono>
#include <functional>
#include <locale>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Common::Base {

enum class SortPropertyType { Int32, Int16, UInt32, Double, String, Boolean, DateTime, Other };

class ArgumentMissingError : public std::invalid_argument {
public:
    explicit ArgumentMissingError(const std::string& paramName)
        : std::invalid_argument("Value cannot be null. (Parameter '" + paramName + "')"), mParamName(paramName) {}
    const std::string& paramName() const { return mParamName; }

private:
    std::string mParamName;
};

namespace SortDetail {
template <class M>
struct Unwrap {
    using type = M;
};
template <class M>
struct Unwrap<std::optional<M>> {
    using type = M;
};

template <class M>
constexpr SortPropertyType TypeOf() {
    using V = typename Unwrap<M>::type;
    if constexpr (std::is_same_v<V, int32_t>)
        return SortPropertyType::Int32;
    else if constexpr (std::is_same_v<V, int16_t>)
        return SortPropertyType::Int16;
    else if constexpr (std::is_same_v<V, uint32_t>)
        return SortPropertyType::UInt32;
    else if constexpr (std::is_same_v<V, double>)
        return SortPropertyType::Double;
    else if constexpr (std::is_same_v<V, std::string>)
        return SortPropertyType::String;
    else if constexpr (std::is_same_v<V, bool>)
        return SortPropertyType::Boolean;
    else if constexpr (std::is_same_v<V, std::chrono::system_clock::time_point>)
        return SortPropertyType::DateTime;
    else
        return SortPropertyType::Other;
}

template <class M>
std::any Boxed(const M& value) {
    if constexpr (std::is_same_v<M, typename Unwrap<M>::type>) {
        return value;
    } else {
        return value ? std::any(*value) : std::any();
    }
}

// Compares two property values in the form of their declared type: negative, 0 or positive.
std::locale UserCollation();
int CompareValues(SortPropertyType type, const std::any& x, const std::any& y, const std::locale& collation);
}  // namespace SortDetail

template <class T>
class SortProperties {
public:
    struct Property {
        SortPropertyType type;
        std::function<std::any(const T&)> get;
    };

    static void Register(const std::string& name, SortPropertyType type, std::function<std::any(const T&)> getter) {
        Table()[name] = Property{type, std::move(getter)};
    }
    template <class M>
    static void Register(const std::string& name, M T::*member) {
        Register(name, SortDetail::TypeOf<M>(), [member](const T& item) { return SortDetail::Boxed(item.*member); });
    }
    static const Property* Find(const std::string& name) {
        auto it = Table().find(name);
        return it == Table().end() ? nullptr : &it->second;
    }

private:
    static std::map<std::string, Property>& Table() {
        static std::map<std::string, Property> table;
        return table;
    }
};

template <class T>
class ListSortUtil {
public:
    ListSortUtil(std::vector<T>& list, std::vector<std::string> propertyName, std::vector<bool> sortBy)
        : _propertyName(std::move(propertyName)), _sortBy(std::move(sortBy)), _list(&list) {}
    ListSortUtil(std::vector<T>& list, std::vector<std::string> propertyName)
        : _propertyName(std::move(propertyName)), _sortBy(_propertyName.size(), true), _list(&list) {}

    std::vector<T>& List() const { return *_list; }
    void SetList(std::vector<T>& list) { _list = &list; }
    const std::vector<std::string>& PropertyName() const { return _propertyName; }
    void SetPropertyName(std::vector<std::string> names) { _propertyName = std::move(names); }
    const std::vector<bool>& SortBy() const { return _sortBy; }
    void SetSortBy(std::vector<bool> sortBy) { _sortBy = std::move(sortBy); }

    std::vector<T>& Sort() {
        std::vector<T>& list = *_list;
        if (list.empty()) return list;
        const std::locale collation = list.size() > 1 ? SortDetail::UserCollation() : std::locale::classic();
        for (size_t i = 1; i < list.size(); ++i) {
            T item = list[i];
            size_t j = i;
            while (j > 0 && Compare(list[j - 1], item, collation) < 0) {
                list[j] = list[j - 1];
                --j;
            }
            list[j] = std::move(item);
        }
        return list;
    }

private:
    int Compare(const T& x, const T& y, const std::locale& collation) const {
        for (const auto& name : _propertyName)
            if (name.empty()) throw ArgumentMissingError("没有指字对象的排序字段属性名!");
        std::vector<const typename SortProperties<T>::Property*> properties;
        properties.reserve(_propertyName.size());
        for (const auto& name : _propertyName) {
            const auto* property = SortProperties<T>::Find(name);
            if (!property) throw ArgumentMissingError("在对象中没有找到指定属性!");
            properties.push_back(property);
        }
        for (size_t k = 0; k < properties.size(); ++k) {
            const int r = CompareOne(x, y, *properties[k], _sortBy.at(k), collation);
            if (r != 0) return r;
        }
        return 0;
    }

    static int CompareOne(const T& x, const T& y, const typename SortProperties<T>::Property& property, bool sortBy,
                          const std::locale& collation) {
        const std::any vx = property.get(x);
        const std::any vy = property.get(y);
        return sortBy ? SortDetail::CompareValues(property.type, vy, vx, collation)
                      : SortDetail::CompareValues(property.type, vx, vy, collation);
    }

    std::vector<std::string> _propertyName;
    std::vector<bool> _sortBy;
    std::vector<T>* _list;
};

}  // namespace Common::Base
