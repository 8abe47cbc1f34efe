// Intrusive lists: order, count, and the refusal of double pushes and foreign removals.
#include <gtest/gtest.h>

#include "log_capture.h"
#include "utl_list.h"

namespace {

// Each Item carries its own list node, and UTL_CONTAINER_OF turns a node pointer from the list
// back into the Item around it, which is how the test reads values while walking or popping.
struct Item {
    int value;
    utl_list_node node;
};

TEST(ZeplList, KeepsOrderAndCount)
{
    utl_list list;
    utl_list_init(&list);
    // Nodes start zeroed by {} before their first push; the same node is later pushed and removed
    // by address, so each Item must stay in place while it is on a list.
    Item a{1, {}}, b{2, {}}, c{3, {}};
    for (Item *i : {&a, &b, &c})
        ASSERT_EQ(utl_list_push_back(&list, &i->node), 0);
    EXPECT_EQ(list.count, 3);
    // Removing the middle node checks that its neighbours get relinked: the walk below must still
    // see 1 then 3, and count drops from 3 to 2.
    ASSERT_EQ(utl_list_remove(&list, &b.node), 0);
    std::vector<int> seen;
    // utl_list_next takes the list as well as the node, and the walk stops at the first null node.
    for (utl_list_node *n = utl_list_first(&list); n; n = utl_list_next(&list, n))
        seen.push_back(UTL_CONTAINER_OF(n, Item, node)->value);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    // pop_front hands back the head node (value 1) and removes it, leaving only item 3, so count
    // becomes 1.
    EXPECT_EQ(UTL_CONTAINER_OF(utl_list_pop_front(&list), Item, node)->value, 1);
    EXPECT_EQ(list.count, 1);
}

TEST(ZeplList, MembershipMistakesAreRefusedAndLogged)
{
    LogCapture cap;
    utl_list one, two;
    utl_list_init(&one);
    utl_list_init(&two);
    Item a{1, {}};
    ASSERT_EQ(utl_list_push_back(&one, &a.node), 0);
    EXPECT_EQ(utl_list_push_back(&one, &a.node), -1) << "second push onto the same list";
    EXPECT_EQ(utl_list_push_back(&two, &a.node), -1) << "push onto another list while on one";
    EXPECT_EQ(utl_list_remove(&two, &a.node), -1) << "removal from a list it is not on";
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(two.count, 0);
    // Each of the three refused calls above writes exactly one log line, and the accepted push
    // writes none, so a refusal is both returned as -1 and logged.
    EXPECT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(utl_list_remove(&one, &a.node), 0);
    // Once removed, the node belongs to no list, so a repeated removal is refused like a removal
    // from a foreign list.
    EXPECT_EQ(utl_list_remove(&one, &a.node), -1) << "second removal";
    EXPECT_EQ(utl_list_first(&one), nullptr);
}

} // namespace
