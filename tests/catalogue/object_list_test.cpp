/*
 * Tests TObjectList, a list that owns its items through unique_ptr. It checks reordering, freeing
 * on Delete, Clear and destruction, handing items out with Release, lookup by pointer or by
 * identifier, and out_of_range for bad indexes. Tracked records its name in a shared vector when
 * destroyed, so each test can see which items were freed and in what order.
 */
#include "catalogue/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::catalogue {
namespace {

// Counts how many items are alive, so the tests see what the list frees.
struct Tracked {
  // With no vector given, destruction records nothing.
  explicit Tracked(std::string name, std::vector<std::string>* freed = nullptr)
      : name(std::move(name)), freed(freed) {}
  ~Tracked() {
    if (freed) freed->push_back(name);
  }
  std::string name;
  std::vector<std::string>* freed;
};

// The using-declaration keeps the base's pointer overload of IndexOf visible, which the override
// would otherwise hide. The override finds the first item whose name equals the text.
class NamedList : public TObjectList<Tracked> {
 public:
  using TObjectList<Tracked>::IndexOf;
  int IndexOf(std::string_view id) const override { return FirstWith(&Tracked::name, id); }
};

std::vector<std::string> Names(const NamedList& list) {
  std::vector<std::string> names;
  for (const auto& item : list) names.push_back(item->name);
  return names;
}

NamedList Abcd(std::vector<std::string>* freed = nullptr) {
  NamedList list;
  for (const char* n : {"a", "b", "c", "d"}) list.Add(std::make_unique<Tracked>(n, freed));
  return list;
}

using V = std::vector<std::string>;

// Move takes the item out and reinserts it at the target: Move(0, 2) on a b c d gives b c a d.
// Insert at Count appends.
TEST(ObjectList, ReordersItems) {
  struct Case {
    const char* what;
    void (*change)(NamedList&);
    V expected;
  } cases[] = {
      {"move forward", [](NamedList& l) { l.Move(0, 2); }, {"b", "c", "a", "d"}},
      {"move back", [](NamedList& l) { l.Move(3, 1); }, {"a", "d", "b", "c"}},
      {"move to the end", [](NamedList& l) { l.Move(1, 3); }, {"a", "c", "d", "b"}},
      {"exchange", [](NamedList& l) { l.Exchange(0, 3); }, {"d", "b", "c", "a"}},
      {"insert",
       [](NamedList& l) { l.Insert(1, std::make_unique<Tracked>("x")); },
       {"a", "x", "b", "c", "d"}},
      {"insert at the end",
       [](NamedList& l) { l.Insert(4, std::make_unique<Tracked>("x")); },
       {"a", "b", "c", "d", "x"}},
      {"sort descending",
       [](NamedList& l) {
         // The comparator returns a three-way int; comparing y to x rather than x to y reverses
         // the order.
         l.Sort([](const Tracked& x, const Tracked& y) { return y.name.compare(x.name); });
       },
       {"d", "c", "b", "a"}},
  };
  for (const Case& c : cases) {
    NamedList list = Abcd();
    c.change(list);
    EXPECT_EQ(Names(list), c.expected) << c.what;
  }
}

// Delete frees the item at once, while Release hands it out unfreed. Clear frees from the last
// item to the first ("d" before "c"), and the list's destruction frees the re-added "a".
TEST(ObjectList, OwnsItsItems) {
  std::vector<std::string> freed;
  {
    NamedList list = Abcd(&freed);
    list.Delete(1);
    EXPECT_EQ(freed, V{"b"});
    std::unique_ptr<Tracked> kept = list.Release(0);
    EXPECT_EQ(freed, V{"b"});  // released, not freed
    EXPECT_EQ(Names(list), (V{"c", "d"}));
    list.Clear();
    EXPECT_EQ(freed, (V{"b", "d", "c"}));  // last first
    EXPECT_EQ(list.Count(), 0);
    list.Add(std::move(kept));
  }
  EXPECT_EQ(freed, (V{"b", "d", "c", "a"}));  // destruction frees the rest
}

// Pointer lookup compares identity, so a stranger with an equal name is not found. Add returns the
// new index, and a duplicate name resolves to the first match.
TEST(ObjectList, FindsItemsAndRejectsBadIndexes) {
  NamedList list = Abcd();
  EXPECT_EQ(list.IndexOf(&list[2]), 2);
  Tracked stranger("a");
  EXPECT_EQ(list.IndexOf(&stranger), -1);
  EXPECT_EQ(list.IndexOf("c"), 2);
  EXPECT_EQ(list.IndexOf("z"), -1);
  EXPECT_EQ(list.Add(std::make_unique<Tracked>("c")), 4);
  EXPECT_EQ(list.IndexOf("c"), 2);  // the first one

  // Index 5 is out of range for five items. Insert accepts positions up to Count, so 6 throws. A
  // failed Move leaves the order unchanged.
  EXPECT_THROW(list[5], std::out_of_range);
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
  EXPECT_THROW(list.Insert(6, std::make_unique<Tracked>("x")), std::out_of_range);
  EXPECT_THROW(list.Exchange(0, 5), std::out_of_range);
  // A bad target must not lose the item being moved.
  EXPECT_THROW(list.Move(0, 5), std::out_of_range);
  EXPECT_EQ(Names(list), (V{"a", "b", "c", "d", "c"}));

  TObjectList<Tracked> plain;
  EXPECT_EQ(plain.IndexOf(std::string_view("a")), -1);  // no identifiers in the base
}

}  // namespace
}  // namespace orvanta::catalogue
