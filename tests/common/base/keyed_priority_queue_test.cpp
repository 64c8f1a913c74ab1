/*
 * Tests a binary heap with keyed removal against a plain reference implementation and against
 * worked examples. The random test applies the same operation to both and compares results, slot
 * order, slot count, head and events after each step, so a mismatch is caught at the step that
 * causes it. The remaining tests pin down ties, head change reports, removal, limited search and a
 * reversed order. Throughout, a smaller priority number comes out first unless IsHigher is
 * overridden, and the value 0 means "nothing there", so the entries use nonzero values.
 */
#include "common/base/keyed_priority_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Common::Base::KeyedPriorityQueue;

namespace {

using Queue = KeyedPriorityQueue<int, int, unsigned long long>;

// Head changes as "old>new".
struct HeadLog {
    std::vector<std::string> lines;
    // The handler captures this, so the log must stay alive and at the same address for as long as
    // the queue can raise events.
    void Attach(Queue& q) {
        q.AddFirstElementChanged(Queue::HeadChangedHandler([this](Queue*, const Queue::HeadChangedEventArgs& e) {
            lines.push_back(std::to_string(e.OldFirstElement()) + ">" + std::to_string(e.NewFirstElement()));
        }));
    }
};

// The heap written out step by step, with the linear key scan: the reference the queue must match
// slot for slot.
class ReferenceHeap {
public:
    struct Node {
        int key = 0, value = 0;
        unsigned long long priority = 0;
    };
    // Slot 0 is an unused filler, which puts the children of slot i at 2i and 2i+1 and its parent
    // at i/2. The vector keeps its vacated slots, so size and not heap.size() tells how many
    // entries are live.
    std::vector<Node> heap{Node{}};
    int size = 0;
    std::vector<std::string> events;

    void Enqueue(int key, int value, unsigned long long priority) {
        const int oldHead = size > 0 ? heap[1].value : 0;
        int i = ++size;
        if (i == int(heap.size())) heap.push_back(Node{});
        // The test is <= and not <, so a new entry climbs over older ones of equal priority. Keys
        // 1 to 5 added with the same priority end up in slots as 5, 4, 2, 1, 3.
        while (i > 1 && priority <= heap[i / 2].priority) {
            heap[i] = heap[i / 2];
            i /= 2;
        }
        heap[i] = Node{key, value, priority};
        Raise(oldHead, heap[1].value);
    }
    int Dequeue() {
        if (size == 0) return 0;
        const int result = heap[1].value;
        heap[1] = heap[size];
        heap[size] = Node{};
        --size;
        Heapify(1);
        // A dequeue reports the old head as 0 whatever it was. When the heap becomes empty both
        // sides are 0 and Raise stays silent.
        Raise(0, size > 0 ? heap[1].value : 0);
        return result;
    }
    int Remove(int key) {
        if (size == 0) return 0;
        const int oldHead = heap[1].value;
        int i = 1;
        while (i <= size && heap[i].key != key) ++i;
        if (i > size) return 0;
        const int result = heap[i].value;
        std::swap(heap[i], heap[size]);
        heap[size] = Node{};
        --size;
        // When the removed entry was in the last slot there is no filler to place, and the heap is
        // already in order.
        if (i <= size) {
            // The filler came from the bottom and may belong above or below this slot. It climbs
            // if it is strictly ahead of its parent; on a tie it goes to Heapify instead. Once
            // climbing, the loop does pass equals.
            if (i > 1 && !(heap[i / 2].priority <= heap[i].priority)) {
                while (i > 1 && heap[i].priority <= heap[i / 2].priority) {
                    std::swap(heap[i], heap[i / 2]);
                    i /= 2;
                }
            } else {
                Heapify(i);
            }
        }
        Raise(oldHead, heap[1].value);
        return result;
    }
    // Walks the node, then its left and right subtrees. A child is never ahead of its parent, so a
    // node beyond the limit rules out its whole subtree. The first match in this walk is returned,
    // which is not necessarily the one with the best priority.
    int Find(unsigned long long priority, int divisor, int i = 1) const {
        if (size == 0 || !(heap[i].priority <= priority)) return 0;
        if (heap[i].value % divisor == 0 && heap[i].value != 0) return heap[i].value;
        if (2 * i <= size)
            if (int f = Find(priority, divisor, 2 * i)) return f;
        if (2 * i + 1 <= size) return Find(priority, divisor, 2 * i + 1);
        return 0;
    }
    void Clear() {
        heap.assign(1, Node{});
        size = 0;
    }
    std::vector<int> Keys() const {
        std::vector<int> keys;
        for (int i = 1; i <= size; ++i) keys.push_back(heap[i].key);
        return keys;
    }

private:
    void Heapify(int i) {
        int best = i;
        // With <= a child replaces a parent of equal priority, and in the next test the right
        // child wins a tie with the left. These ties decide the dequeue order of equal entries, so
        // changing them would break the slot comparison.
        if (2 * i <= size && heap[2 * i].priority <= heap[i].priority) best = 2 * i;
        if (2 * i + 1 <= size && heap[2 * i + 1].priority <= heap[best].priority) best = 2 * i + 1;
        if (best != i) {
            std::swap(heap[i], heap[best]);
            Heapify(best);
        }
    }
    void Raise(int oldHead, int newHead) {
        // Compares the values and not the keys, so replacing the head with another entry of the
        // same value raises nothing.
        if (oldHead != newHead) events.push_back(std::to_string(oldHead) + ">" + std::to_string(newHead));
    }
};

TEST(KeyedPriorityQueueTest, MatchesTheReferenceSlotForSlot) {
    // Few keys: many duplicates; many keys: the key index grows and wraps around.
    for (const int keyRange : {12, 3000})
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::mt19937 rng(seed);
            Queue queue;
            HeadLog log;
            log.Attach(queue);
            ReferenceHeap ref;
            int nextValue = 1;
            for (int step = 0; step < 1000; ++step) {
                const int op = int(rng() % 100);
                const int key = int(rng() % unsigned(keyRange));
                // Eight priorities over many entries make ties frequent, which is where slot order
                // is easiest to get wrong.
                const unsigned long long priority = rng() % 8;
                // The larger key range gets more enqueues, 55 in 100 against 45, at the cost of
                // dequeues, so the heap grows larger.
                if (op < (keyRange > 100 ? 55 : 45)) {
                    queue.Enqueue(key, nextValue, priority);
                    ref.Enqueue(key, nextValue, priority);
                    ++nextValue;
                } else if (op < 65) {
                    ASSERT_EQ(queue.Dequeue(), ref.Dequeue());
                } else if (op < 90) {
                    ASSERT_EQ(queue.Remove(key), ref.Remove(key));
                } else if (op < 98) {
                    const int divisor = int(rng() % 3) + 2;
                    ASSERT_EQ(queue.FindByPriority(priority, [divisor](int v) { return v % divisor == 0; }),
                              ref.Find(priority, divisor));
                } else {
                    queue.Clear();
                    ref.Clear();
                }
                ASSERT_EQ(queue.Keys(), ref.Keys()) << "seed " << seed << " step " << step;
                ASSERT_EQ(queue.Count(), ref.size);
                // The slot count includes the filler slot and vacated slots, so this also checks
                // when the storage grows and that Clear shrinks it.
                ASSERT_EQ(queue.slotCount(), ref.heap.size());
                ASSERT_EQ(queue.Peek(), ref.size > 0 ? ref.heap[1].value : 0);
                ASSERT_EQ(log.lines, ref.events) << "seed " << seed << " step " << step;
            }
        }
}

TEST(KeyedPriorityQueueTest, EqualPrioritiesAndSlotOrder) {
    Queue queue;
    for (int key = 1; key <= 5; ++key) queue.Enqueue(key, key * 10, 7);
    EXPECT_EQ(queue.Keys(), (std::vector<int>{5, 4, 2, 1, 3}));
    std::vector<int> order;
    while (queue.Count() > 0) order.push_back(queue.Dequeue() / 10);
    // After 5 leaves, 3 fills the root above the equal children 4 and 2. The right child wins, so
    // 2 comes next, ahead of the older 1.
    EXPECT_EQ(order, (std::vector<int>{5, 2, 3, 4, 1}));

    queue.Enqueue(1, 10, 5);
    queue.Enqueue(2, 20, 3);
    queue.Enqueue(3, 30, 8);
    EXPECT_EQ(queue.Peek(), 20);
    EXPECT_EQ(queue.Keys(), (std::vector<int>{2, 1, 3}));
}

TEST(KeyedPriorityQueueTest, HeadChangeReports) {
    Queue queue;
    HeadLog log;
    log.Attach(queue);
    EXPECT_EQ(queue.Dequeue(), 0);
    EXPECT_EQ(queue.Peek(), 0);
    EXPECT_EQ(queue.Remove(1), 0);
    queue.Enqueue(1, 10, 5);         // first entry: 0>10
    queue.Enqueue(2, 20, 9);         // head unchanged: nothing
    queue.Enqueue(3, 30, 1);         // 10>30
    EXPECT_EQ(queue.Dequeue(), 30);  // reported as 0>10
    EXPECT_EQ(queue.Remove(1), 10);  // removing the head: 10>20
    EXPECT_EQ(queue.Remove(7), 0);   // absent: nothing
    EXPECT_EQ(queue.Remove(2), 20);  // the only entry: 20>0
    queue.Enqueue(4, 40, 1);
    EXPECT_EQ(queue.Dequeue(), 40);  // emptied by a dequeue: nothing after 0>40
    queue.Enqueue(5, 50, 1);
    queue.Enqueue(6, 60, 2);
    queue.Clear();  // nothing
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(queue.Keys().empty());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0>10", "10>30", "0>10", "10>20", "20>0", "0>40", "0>50"}));
}

TEST(KeyedPriorityQueueTest, RemoveWhereTheFillerClimbs) {
    // Slots: 1:p1 2:p10 3:p2 4:p11 5:p12 6:p3; removing slot 4 moves p3 under p10, where it must climb.
    Queue queue;
    const std::vector<std::pair<int, unsigned long long>> entries{{1, 1}, {2, 10}, {3, 2}, {4, 11}, {5, 12}, {6, 3}};
    for (auto [key, p] : entries) queue.Enqueue(key, int(p), p);
    EXPECT_EQ(queue.Keys(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Key 6 moves into slot 4 under priority 10, climbs to slot 2, and stops below priority 1.
    EXPECT_EQ(queue.Remove(4), 11);
    std::vector<int> order;
    while (queue.Count() > 0) order.push_back(queue.Dequeue());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 10, 12}));
}

TEST(KeyedPriorityQueueTest, FindNeverReturnsALaterPriority) {
    Queue queue;
    queue.Enqueue(1, 11, 1);
    queue.Enqueue(2, 22, 4);
    queue.Enqueue(3, 33, 6);
    // The value exists but its priority 6 is past the limit 5, so the search gives 0. The next
    // line shows that the limit itself is included.
    EXPECT_EQ(queue.FindByPriority(5, [](int v) { return v == 33; }), 0);
    EXPECT_EQ(queue.FindByPriority(6, [](int v) { return v == 33; }), 33);
    EXPECT_EQ(queue.FindByPriority(5, [](int v) { return v > 11; }), 22);
}

// A subclass may reverse the order.
class MaxQueue : public KeyedPriorityQueue<int, int, int> {
protected:
    // Using >= keeps ties counting as higher, as <= does in the ordinary order.
    bool IsHigher(const int& a, const int& b) const override { return a >= b; }
};

TEST(KeyedPriorityQueueTest, OrderCanBeOverridden) {
    MaxQueue queue;
    for (int p : {3, 9, 1, 7}) queue.Enqueue(p, p, p);
    std::vector<int> order;
    while (queue.Count() > 0) order.push_back(queue.Dequeue());
    EXPECT_EQ(order, (std::vector<int>{9, 7, 3, 1}));
}

}  // namespace
