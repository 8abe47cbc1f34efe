/*
 * utl_list.h - intrusive doubly linked lists with a sentinel head and a count. Each node
 * remembers the list it is on, so a second push onto the same list or a removal from a
 * list the node is not on is refused and logged instead of corrupting the list.
 * Lists carry no lock of their own: the owner's lock guards them.
 */
#pragma once

#include <atomic>
#include <cstddef>

struct utl_list;

struct utl_list_node {
    utl_list_node *prev = nullptr;
    utl_list_node *next = nullptr;
    // The list the node is on, or null. Atomic because a membership check under one list's
    // lock may look at a node that another list's owner is moving.
    std::atomic<utl_list *> owner{nullptr};
};

struct utl_list {
    utl_list_node head;
    int count = 0;
};

void utl_list_init(utl_list *list);
// 0, or -1 (logged) when the node is on a list already.
int utl_list_push_back(utl_list *list, utl_list_node *node);
// 0, or -1 (logged) when the node is not on this list.
int utl_list_remove(utl_list *list, utl_list_node *node);
// Removes and returns the first node, or null when empty.
utl_list_node *utl_list_pop_front(utl_list *list);
inline bool utl_list_contains(const utl_list *list, const utl_list_node *node)
{
    return node && node->owner.load(std::memory_order_relaxed) == list;
}
inline utl_list_node *utl_list_first(utl_list *list)
{
    return list->head.next == &list->head ? nullptr : list->head.next;
}
inline utl_list_node *utl_list_next(utl_list *list, utl_list_node *node)
{
    return node->next == &list->head ? nullptr : node->next;
}

#define UTL_CONTAINER_OF(ptr, type, member) \
    reinterpret_cast<type *>(reinterpret_cast<char *>(ptr) - offsetof(type, member))
