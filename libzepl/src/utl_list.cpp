/*
 * utl_list.cpp - intrusive list operations with membership checks.
 */
#include "utl_list.h"

#define LOG_TAG "TAG"
#include "log.h"

void utl_list_init(utl_list *list)
{
    // An empty list is the head linked to itself, so first and next test for the head, never for
    // null.
    list->head.prev = &list->head;
    list->head.next = &list->head;
    list->head.owner = list;
    list->count = 0;
}

int utl_list_push_back(utl_list *list, utl_list_node *node)
{
    // Any owner refuses the push, this same list included, so a node is never linked twice.
    if (node->owner) {
        ZLOG_E("node %p is on list %p already, not pushed onto %p", (void *)node,
               (void *)node->owner.load(), (void *)list);
        return -1;
    }
    // Splicing between the old last node and the head makes the node the new tail.
    node->prev = list->head.prev;
    node->next = &list->head;
    list->head.prev->next = node;
    list->head.prev = node;
    node->owner = list;
    list->count++;
    return 0;
}

int utl_list_remove(utl_list *list, utl_list_node *node)
{
    if (node->owner != list) {
        ZLOG_E("node %p is not on list %p", (void *)node, (void *)list);
        return -1;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Clearing links and owner lets the node be pushed again onto any list.
    node->prev = node->next = nullptr;
    node->owner = nullptr;
    list->count--;
    return 0;
}

utl_list_node *utl_list_pop_front(utl_list *list)
{
    utl_list_node *node = utl_list_first(list);
    // An empty list yields null and removes nothing.
    if (node)
        utl_list_remove(list, node);
    return node;
}
