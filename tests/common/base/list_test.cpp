/*
 * Exercises three list helpers through their public calls: BetterList, which grows its own buffer;
 * ListData, which wraps a caller's std::any storage and keeps a change flag per item; and
 * ListSortUtil, which orders a caller's vector by property names. The BetterList and ListData
 * tests build their data locally. The sorter tests depend on property getters registered once per
 * suite for Item, because the sorter looks fields up by name. The collation test runs its sorts in
 * forked children, so locale variables never touch the test process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <locale>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base/better_list.h"
#include "common/base/list_data.h"
#include "common/base/list_sort_util.h"

using namespace Common::Base;

namespace {

// Reads through the list's own iteration, so spare and stale slots beyond size stay out, and one
// vector comparison checks content, order and count together.
std::vector<int> Items(BetterList<int>& list) {
    std::vector<int> out;
    for (int v : list) out.push_back(v);
    return out;
}

// Size and capacity are separate here: indexing is checked against the capacity. So list[0] throws
// before the first Add, yet still reads a slot after Clear has set size to 0.
TEST(BetterListTest, GrowthClearAndStaleSlots) {
    BetterList<int> list;
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_THROW(list[0], std::out_of_range);
    EXPECT_TRUE(Items(list).empty());
    list.Add(7);
    EXPECT_EQ(list.capacity(), 32);
    // The first Add made 32 slots. This loop adds 32 more items, 33 in total, so the last one
    // forces a single growth from 32 to 64.
    for (int i = 1; i < 33; ++i) list.Add(i);
    EXPECT_EQ(list.capacity(), 64);
    EXPECT_EQ(list.size, 33);

    list.Clear();
    EXPECT_EQ(list.size, 0);
    EXPECT_EQ(list[0], 7);  // the slot keeps its old value
    // Exactly 64 items fit the 64 slots kept by Clear, so no growth may happen, and index 64 is
    // the first one out of range.
    for (int i = 0; i < 64; ++i) list.Add(i);
    EXPECT_EQ(list.capacity(), 64);  // reused, not grown
    EXPECT_EQ(list[63], 63);
    EXPECT_THROW(list[64], std::out_of_range);
    // Unlike Clear, Release gives up the storage too, so the capacity returns to 0.
    list.Release();
    EXPECT_EQ(list.capacity(), 0);
}

TEST(BetterListTest, InsertRemoveAndPop) {
    struct Case {
        std::vector<int> start;
        // An action may carry its own expectation on a return value; the table then checks only
        // what is left in the list.
        std::function<void(BetterList<int>&)> act;
        std::vector<int> after;
    };
    // Insert appends when the index is -1 or equal to the size, so both turn {1, 2, 3} into {1, 2,
    // 3, 9}. Remove drops only the first match, leaving {2, 1} from {1, 2, 1}. RemoveAt ignores
    // indexes 3 and -1 on three items, and Pop on an empty list returns the default value, 0.
    const std::vector<Case> cases{
        {{1, 2, 3}, [](auto& l) { l.Insert(-1, 9); }, {1, 2, 3, 9}},
        {{1, 2, 3}, [](auto& l) { l.Insert(3, 9); }, {1, 2, 3, 9}},
        {{1, 2, 3}, [](auto& l) { l.Insert(0, 9); }, {9, 1, 2, 3}},
        {{1, 2, 3}, [](auto& l) { l.Insert(1, 9); }, {1, 9, 2, 3}},
        {{1, 2, 1}, [](auto& l) { EXPECT_TRUE(l.Remove(1)); }, {2, 1}},
        {{1, 2}, [](auto& l) { EXPECT_FALSE(l.Remove(5)); }, {1, 2}},
        {{1, 2, 3}, [](auto& l) { l.RemoveAt(1); }, {1, 3}},
        {{1, 2, 3}, [](auto& l) { l.RemoveAt(3); }, {1, 2, 3}},
        {{1, 2, 3}, [](auto& l) { l.RemoveAt(-1); }, {1, 2, 3}},
        {{1, 2, 3}, [](auto& l) { EXPECT_EQ(l.Pop(), 3); }, {1, 2}},
        {{}, [](auto& l) { EXPECT_EQ(l.Pop(), 0); }, {}},
    };
    for (const auto& c : cases) {
        BetterList<int> list;
        for (int v : c.start) list.Add(v);
        c.act(list);
        EXPECT_EQ(Items(list), c.after);
    }
    BetterList<int> list;
    EXPECT_EQ(list.IndexOf(1), -1);
    for (int v : {4, 5, 6}) list.Add(v);
    EXPECT_EQ(list.IndexOf(5), 1);
    EXPECT_TRUE(list.Contains(6));
    // Leaves {5, 6} with size 2. Slot 2 is still inside the capacity, so it can be read, but
    // Contains stops at the size and must not find the 0 there.
    list.RemoveAt(0);
    EXPECT_EQ(list[2], 0);  // the vacated top slot holds the default value
    EXPECT_FALSE(list.Contains(0));
}

// ToArray returns the address of the list's own buffer, not a copy, after cutting the capacity
// down to the size: five strings held in 32 slots become a vector of 5. Later changes to the list
// therefore show through the pointer.
TEST(BetterListTest, ToArrayTrimsAndHandsOutTheStorage) {
    BetterList<std::string> list;
    EXPECT_EQ(list.ToArray(), nullptr);
    for (const char* s : {"a", "b", "c", "d", "e"}) list.Add(s);
    std::vector<std::string>* array = list.ToArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array, &list.buffer);
    EXPECT_EQ(array->size(), 5u);
    EXPECT_EQ((*array)[4], "e");
    list.Clear();
    EXPECT_EQ(list.ToArray(), nullptr);
    EXPECT_EQ(list.capacity(), 0);  // trimming an empty list drops the storage
}

// The tags make ties visible. Keys 1 (b, d) and 3 (a, e) occur twice and must keep their insertion
// order, so the keys 0, 1, 1, 2, 3, 3 read "fbdcae".
TEST(BetterListTest, SortIsStable) {
    struct Tagged {
        int key;
        char tag;
        bool operator==(const Tagged&) const = default;
    };
    BetterList<Tagged> list;
    for (Tagged t : {Tagged{3, 'a'}, Tagged{1, 'b'}, Tagged{2, 'c'}, Tagged{1, 'd'}, Tagged{3, 'e'}, Tagged{0, 'f'}})
        list.Add(t);
    // The comparer follows the negative, zero or positive convention; a difference is enough
    // because these keys are small and cannot overflow.
    list.Sort([](const Tagged& l, const Tagged& r) { return l.key - r.key; });
    std::string tags;
    for (const auto& t : list) tags += t.tag;
    EXPECT_EQ(tags, "fbdcae");

    BetterList<int> numbers;
    for (int v : {3, 1, 2}) numbers.Add(v);
    numbers.Sort([](int l, int r) { return l - r; });
    EXPECT_EQ(Items(numbers), (std::vector<int>{1, 2, 3}));
}

// A range-for evaluates end() once, so the iteration itself has to check the list's size at each
// step. Popping 4 while standing on 2 must end the walk after 3.
TEST(BetterListTest, IterationFollowsTheCurrentSize) {
    BetterList<int> list;
    for (int v : {1, 2, 3, 4}) list.Add(v);
    std::vector<int> seen;
    for (int v : list) {
        seen.push_back(v);
        if (v == 2) list.Pop();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// Follows one wrapper through a chain of edits. Each SetIsDirty(false) resets the flags, so the
// next expectation shows only what the following edit marked.
TEST(ListDataTest, FlagsFollowChanges) {
    std::vector<std::any> raw{std::any(1), std::any(2), std::any(3)};
    ListData data(raw);
    // A new wrapper counts every item as changed until the flags are reset for the first time.
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(data.IsDirty());
    data.SetIsDirty(false);
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(data.IsDirty());

    data.Set(1, std::any(20));
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(data.IsDirty());
    EXPECT_EQ(std::any_cast<int>(raw[1]), 20);  // the caller's list itself

    data.SetIsDirty(false);
    data.SetIsDirty(true);  // leaves the flags alone
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{false, false, false}));
    // Inserting at 1 moves 20 and 3 up one place, so the new slot and those behind it are flagged
    // while slot 0 stays clean.
    data.Insert(1, std::any(std::string("x")));
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{false, true, true, true}));

    data.SetIsDirty(false);
    // Removing the first item shifts the rest, so every remaining position is flagged. The list is
    // now "x", 20, 3; adding 5 returns its index 3, and removing 20 brings the count back to 3.
    data.RemoveAt(0);
    EXPECT_EQ(data.ModifyFlag(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(data.Count(), 3);
    EXPECT_EQ(data.IndexOf(std::any(std::string("x"))), 0);
    EXPECT_EQ(data.Add(std::any(5)), 3);
    data.Remove(std::any(20));
    EXPECT_FALSE(data.Contains(std::any(20)));
    EXPECT_EQ(data.Count(), 3);

    // The vector now has four items while Count still says 3, so the count is the wrapper's own
    // and not read from the vector. Clear empties the vector completely all the same.
    raw.push_back(std::any(9));  // changed behind the wrapper's back
    EXPECT_EQ(data.Count(), 3);
    data.Clear();
    EXPECT_EQ(data.Count(), 0);
    EXPECT_TRUE(raw.empty());
    EXPECT_TRUE(data.ModifyFlag().empty());
}

// A span cannot change its length, so Add, RemoveAt and Insert throw, while Set writes through to
// the array. Clear sets the count to 0 and empties the slots in place.
TEST(ListDataTest, FixedArrayAndMissingMembers) {
    std::any array[2] = {std::any(1), std::any(2)};
    ListData data{std::span<std::any>(array)};
    EXPECT_EQ(data.Count(), 2);
    EXPECT_THROW(data.Add(std::any(3)), ListData::NotSupportedError);
    EXPECT_THROW(data.RemoveAt(0), ListData::NotSupportedError);
    EXPECT_THROW(data.Insert(0, std::any(3)), ListData::NotSupportedError);
    data.Set(0, std::any(10));
    EXPECT_EQ(std::any_cast<int>(array[0]), 10);
    data.Clear();
    EXPECT_EQ(data.Count(), 0);
    EXPECT_FALSE(array[0].has_value());
    EXPECT_FALSE(array[1].has_value());

    EXPECT_FALSE(data.IsFixedSize());
    // NotImplementedError marks members without any behaviour, whereas NotSupportedError above
    // marks operations that work on a vector but not on a fixed array.
    EXPECT_THROW(data.GetEnumerator(), ListData::NotImplementedError);
    EXPECT_THROW(data.SyncRoot(), ListData::NotImplementedError);
    EXPECT_THROW(data.IsSynchronized(), ListData::NotImplementedError);
    EXPECT_THROW(data.IsReadOnly(), ListData::NotImplementedError);
    EXPECT_THROW(data.CopyTo(std::span<std::any>(array), 0), ListData::NotImplementedError);

    // A wrapper without a list behind it can still be asked for its state: dirty, with no items.
    ListData fresh;
    EXPECT_TRUE(fresh.IsDirty());
    EXPECT_EQ(fresh.Count(), 0);
}

struct Outfit {
    int id = 0;
    bool operator==(const Outfit&) const = default;
};
// Has no equality operator and is not registered, in contrast to Outfit, so only the stored object
// itself can match.
struct Plain {
    int id = 0;
};

TEST(ListDataTest, ObjectsEqualThemselvesAndByTheirOwnEquality) {
    // std::any has no comparison of its own, so a value type has to register one to be found by
    // contents. The ints and strings in the test above are found without such a call.
    ListData::RegisterEquality<Outfit>();
    auto shared = std::make_shared<Outfit>(Outfit{7});
    std::vector<std::any> raw{std::any(Plain{1}), std::any(Outfit{2}), std::any(shared), std::any(Plain{1})};
    ListData data(raw);
    // Items 0 and 3 look the same, and this type compares by identity. The answer 3 therefore
    // relies on data[3] handing out the stored element; a copy would not be found.
    EXPECT_EQ(data.IndexOf(data[3]), 3) << "the same stored object is found, not an equal-looking earlier one";
    EXPECT_FALSE(data.Contains(std::any(Plain{1}))) << "a type without equality compares by identity";
    EXPECT_EQ(data.IndexOf(std::any(Outfit{2})), 1);
    EXPECT_EQ(data.IndexOf(std::any(shared)), 2) << "a shared pointer to the same object";
    EXPECT_FALSE(data.Contains(std::any(std::make_shared<Outfit>(Outfit{7})))) << "another object, equal or not";
    // The argument is an element of the list itself, so what it refers to changes as later items
    // move down during the removal.
    data.Remove(data[1]);
    EXPECT_EQ(data.Count(), 3);
    EXPECT_FALSE(data.Contains(std::any(Outfit{2})));
    data.Remove(std::any(shared));
    EXPECT_EQ(data.Count(), 2);
}

// Object references, unlike values, need no registered equality: any reference to the stored
// object finds it, whether the caller holds a copy of the shared pointer or a raw pointer.
struct Shape {
    // The virtual destructor makes the type polymorphic, which lets dynamic_cast<void*> get from a
    // base pointer to the start of the whole object.
    virtual ~Shape() = default;
    int sides = 0;
};
struct Named {
    virtual ~Named() = default;
    int mark = 0;
};
struct Square : Named, Shape {};  // its Shape part does not start where the object does
struct Card {
    int id = 0;
};

// Stored items by index: 0 the shared card, 1 a raw pointer to loose, 2 the square, 3 an
// unregistered value, 4 a number, 5 an empty any. Index 0 was wrapped by the caller and the others
// go through Add, so both ways in are covered.
TEST(ListDataTest, AReferenceFindsTheObjectItPointsTo) {
    auto card = std::make_shared<Card>(Card{1});
    // The list will hold only this object's address, so it must outlive the lookups.
    Card loose{2};
    auto square = std::make_shared<Square>();
    std::vector<std::any> raw{std::any(card)};  // stored by the caller
    ListData data(raw);
    data.Add(&loose);
    data.Add(square);
    data.Add(Plain{3});
    data.Add(5);
    data.Add(std::any());
    struct Case {
        const char* what;
        int index;
    };
    const auto copy = card;
    // The lookups run while the table is built; the loop below only compares. One case shares
    // ownership with card but points to loose and must give 1, so the pointee decides and not the
    // owner. A null pointer gives -1 even though an empty any is stored at 5.
    const std::vector<std::pair<Case, int>> cases{
        {{"a copy of the stored shared pointer", 0}, data.IndexOf(copy)},
        {{"a raw pointer to the shared object", 0}, data.IndexOf(card.get())},
        {{"a pointer to const", 0}, data.IndexOf(static_cast<const Card*>(card.get()))},
        {{"a shared pointer to const", 0}, data.IndexOf(std::shared_ptr<const Card>(card))},
        {{"a copy wrapped by the caller", 0}, data.IndexOf(std::any(copy))},
        {{"another object with equal contents", -1}, data.IndexOf(std::make_shared<Card>(Card{1}))},
        {{"a shared pointer to the object stored raw", 1}, data.IndexOf(std::shared_ptr<Card>(card, &loose))},
        {{"the raw pointer itself", 1}, data.IndexOf(&loose)},
        {{"the object through a base class", 2}, data.IndexOf(static_cast<Shape*>(square.get()))},
        {{"a base-class shared pointer", 2}, data.IndexOf(std::shared_ptr<Shape>(square))},
        {{"the object through its other base class", 2}, data.IndexOf(static_cast<Named*>(square.get()))},
        {{"a pointer to nothing", -1}, data.IndexOf(static_cast<Card*>(nullptr))},
        {{"an unregistered value, equal in contents", -1}, data.IndexOf(Plain{3})},
        {{"a number", 4}, data.IndexOf(5)},
        {{"nothing", 5}, data.IndexOf(std::any())},
    };
    for (const auto& [c, found] : cases) EXPECT_EQ(found, c.index) << c.what;
    // Guards the premise of the base-class cases: if both addresses were equal, a plain address
    // comparison would pass them too.
    ASSERT_NE(static_cast<const void*>(static_cast<Shape*>(square.get())), static_cast<const void*>(square.get()));

    EXPECT_TRUE(data.Contains(card.get()));
    // Removal accepts the same kinds of reference as lookup: a raw pointer here, a base-class
    // shared pointer below, taking the count from 6 to 5 and then 4.
    data.Remove(copy.get());
    EXPECT_EQ(data.Count(), 5);
    EXPECT_FALSE(data.Contains(card));
    data.Remove(std::shared_ptr<Shape>(square));
    EXPECT_FALSE(data.Contains(square.get()));
    EXPECT_EQ(data.Count(), 4);
}

struct Item {
    int32_t level = 0;
    std::string name;
    std::optional<double> score;
    int notes = 0;  // registered with a type the sorter does not compare
};

class ListSortUtilTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The registrations are static per item type and
    // not tied to a sorter, so all tests here, including the threaded one, use the same set.
    static void SetUpTestSuite() {
        SortProperties<Item>::Register("Level", &Item::level);
        SortProperties<Item>::Register("Name", &Item::name);
        SortProperties<Item>::Register("Score", &Item::score);
        SortProperties<Item>::Register("Notes", SortPropertyType::Other,
                                       [](const Item& i) { return std::any(i.notes); });
        // Declared as Int32 while the getter returns the name text, which makes the sorter convert
        // a string to a number.
        SortProperties<Item>::Register("LevelText", SortPropertyType::Int32,
                                       [](const Item& i) { return std::any(i.name); });
    }
    // Every name is followed by a blank, the last one too, so the expected strings end in a space.
    static std::string Names(const std::vector<Item>& items) {
        std::string out;
        for (const auto& i : items) out += i.name + " ";
        return out;
    }
};

TEST_F(ListSortUtilTest, SortsByPropertiesAndDirections) {
    const std::vector<Item> start{{1, "b", 2.0, 0}, {2, "a", std::nullopt, 1}, {1, "a", 1.0, 2}, {2, "c", 0.5, 3}};
    struct Case {
        std::vector<std::string> names;
        std::vector<bool> sortBy;  // empty: the all-ascending constructor
        std::string order;
    };
    // In sortBy, true means ascending and false descending. With Level descending and Name
    // ascending, level 2 gives a, c and level 1 gives a, b, hence "a c a b ". By Score the order
    // is 0 (empty), 0.5, 1, 2.
    const std::vector<Case> cases{
        {{"Level", "Name"}, {false, true}, "a c a b "},
        {{"Level", "Name"}, {}, "a b a c "},
        {{"Score"}, {}, "a c a b "},       // an empty score counts as 0
        {{"Notes"}, {false}, "b a a c "},  // not compared: order kept
        {{"Name", "Level"}, {true, false}, "a a b c "},
    };
    for (const auto& c : cases) {
        // The sorter reorders the caller's vector in place, so each case needs a fresh copy.
        std::vector<Item> items = start;
        if (c.sortBy.empty())
            ListSortUtil<Item>(items, c.names).Sort();
        else
            ListSortUtil<Item>(items, c.names, c.sortBy).Sort();
        EXPECT_EQ(Names(items), c.order);
    }
    // Both "a" items print alike, so the second key can only be checked through the level.
    std::vector<Item> items = start;
    ListSortUtil<Item>(items, {"Name", "Level"}, {true, false}).Sort();
    EXPECT_EQ(items[0].level, 2);  // "a" at level 2 before "a" at level 1
}

TEST_F(ListSortUtilTest, BadNamesAndValuesFailAtTheFirstComparison) {
    struct Case {
        std::vector<std::string> names;
        const char* param;
    };
    // The levels 1 and 2 already decide the order, yet a bad second name still fails, so it is not
    // skipped when the first key differs. "level" also shows that names are case-sensitive. The
    // message text is carried in paramName().
    for (const auto& c : {Case{{"Level", ""}, "没有指字对象的排序字段属性名!"},
                          Case{{"Level", "level"}, "在对象中没有找到指定属性!"}}) {
        std::vector<Item> items{{1, "a", {}, 0}, {2, "b", {}, 0}};
        try {
            ListSortUtil<Item>(items, c.names).Sort();
            ADD_FAILURE() << "no error";
        } catch (const ArgumentMissingError& e) {
            EXPECT_EQ(e.paramName(), c.param);
        }
        std::vector<Item> one{{1, "a", {}, 0}};
        EXPECT_NO_THROW(ListSortUtil<Item>(one, c.names).Sort());  // nothing to compare
    }
    // "12" converts to a number but "x" does not, and the conversion error leaves Sort unchanged.
    std::vector<Item> items{{1, "12", {}, 0}, {2, "x", {}, 0}};
    EXPECT_THROW(ListSortUtil<Item>(items, {"LevelText"}).Sort(), std::invalid_argument);
}

// Each sort reads the collation for itself: threads sorting their own lists share no cache (the
// tsan preset runs this).
TEST_F(ListSortUtilTest, ThreadsSortTheirOwnListsSideBySide) {
    // The count must equal the number of sortMany calls, one here and one in the other thread;
    // with fewer arrivals the wait would never end. Releasing both together makes their sorts
    // overlap.
    std::latch start(2);
    // Each caller passes its own result vector, so the threads share nothing but the latch and
    // need no lock.
    auto sortMany = [&start](std::vector<std::string>& orders) {
        start.arrive_and_wait();
        for (int round = 0; round < 200; ++round) {
            std::vector<Item> items{{0, "c", {}, 0}, {0, "a", {}, 0}, {0, "b", {}, 0}};
            ListSortUtil<Item>(items, {"Name"}).Sort();
            orders.push_back(Names(items));
        }
    };
    std::vector<std::string> first, second;
    std::thread other([&] { sortMany(second); });
    sortMany(first);
    // The join must come before second is read, as it orders the worker's writes before the
    // comparison.
    other.join();
    EXPECT_EQ(first, std::vector<std::string>(200, "a b c "));
    EXPECT_EQ(second, first);
}

// Sorting in a child process whose environment names a locale: strings follow that locale's
// collation, while the process's numbers keep '.' even where the locale writes a decimal comma.
std::string SortUnder(const std::vector<std::pair<const char*, std::string>>& environment) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    // Only the child changes its environment, so the tests that follow keep theirs. It leaves
    // through _exit, which skips exit handlers and buffers inherited from the test process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The variables must be set before Sort, which reads the collation; the final 1 replaces
        // any inherited value.
        for (auto& [name, value] : environment) ::setenv(name, value.c_str(), 1);
        std::vector<Item> items{{0, "Cherry", {}, 0}, {0, "apple", {}, 0}, {0, "Banana", {}, 0}};
        ListSortUtil<Item>(items, {"Name"}).Sort();
        std::string out;
        for (auto& i : items) out += i.name + " ";
        char number[32];
        // Both printf formatting and the global C++ locale are reported, so a sorter that switched
        // either one for the whole process would change the output.
        std::snprintf(number, sizeof number, "%.1f", 1.5);
        out += std::string("| ") + number + " " + std::locale().name();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    // Reads until end of file, which arrives only when every write end is closed; that is why the
    // parent closed its own copy first. Draining before waitpid also keeps the child from blocking
    // on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

TEST_F(ListSortUtilTest, StringsFollowTheUsersCollationAndNumbersKeepTheirPoint) {
    // A private locale folder: the machine may have no locale but C installed.
    const auto folder = std::filesystem::temp_directory_path() / ("atelier-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // An output path containing a slash makes localedef write to that folder instead of the
    // system's locale archive.
    const std::string build = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0) << "localedef (Debian package locales) could not build de_DE.UTF-8";
    // LOCPATH points glibc at the private folder. German collation puts letters before case, so
    // "apple" comes first; the classic order compares bytes, where 'B' (66) and 'C' (67) precede
    // 'a' (97).
    EXPECT_EQ(SortUnder({{"LOCPATH", folder.string()}, {"LC_ALL", "de_DE.UTF-8"}}), "apple Banana Cherry | 1.5 C");
    EXPECT_EQ(SortUnder({{"LOCPATH", folder.string()}, {"LC_ALL", "xx_NOWHERE.UTF-8"}}), "Banana Cherry apple | 1.5 C")
        << "a locale that does not exist falls back to the classic order";
    std::filesystem::remove_all(folder);
}

}  // namespace
