// The result-list interface keeps its layout; the library's class only
// provides the destructor, so it stays abstract.
#include <gtest/gtest.h>

#include <type_traits>

#include "Remote/RemResultList.h"

namespace {

static_assert(std::is_abstract_v<RemResultList>);
static_assert(std::has_virtual_destructor_v<Kelvo::ResultList>);
static_assert(std::is_base_of_v<Kelvo::ResultList, RemResultList>);

// Fills the nine operations, to show they are all there and that deletion
// through the interface reaches the most derived destructor.
struct FilledList final : RemResultList {
    explicit FilledList(int* calls, bool* destroyed) : calls(calls), destroyed(destroyed) {}
    ~FilledList() override { *destroyed = true; }
    void reserved1() override { ++*calls; }
    void reserved2() override { ++*calls; }
    void reserved3() override { ++*calls; }
    void reserved4() override { ++*calls; }
    void reserved5() override { ++*calls; }
    void reserved6() override { ++*calls; }
    void reserved7() override { ++*calls; }
    void reserved8() override { ++*calls; }
    void reserved9() override { ++*calls; }
    int* calls;
    bool* destroyed;
};

TEST(ResultList, NineOperationsAndAVirtualDestructor) {
    int calls = 0;
    bool destroyed = false;
    Kelvo::ResultList* list = new FilledList(&calls, &destroyed);
    list->reserved1();
    list->reserved9();
    EXPECT_EQ(2, calls);
    delete list;
    EXPECT_TRUE(destroyed);
}

}  // namespace
