/*
 * session_table.cpp - three uthash tables, each under its own pthread reader/writer lock.
 * The locks are statically initialised so that the tables work whether or not the caller
 * brackets its use with skorel_init / skorel_release.
 */
#include "session_table.h"

#include <pthread.h>
#include <cstdlib>

#include <uthash.h>

namespace {

// The key pointer's value is the hash key, compared by address, never by what it points to. The
// entry does not own session.
struct table_entry_s {
    const void *key;
    void *session;
    UT_hash_handle hh;
};

struct table_s {
    pthread_rwlock_t lock;
    table_entry_s *head;
};

// Indexed by the session_kind_e value.
table_s g_tables[3] = {
    {PTHREAD_RWLOCK_INITIALIZER, nullptr},
    {PTHREAD_RWLOCK_INITIALIZER, nullptr},
    {PTHREAD_RWLOCK_INITIALIZER, nullptr},
};

// Kinds outside 0..2 give null, so add returns false and remove and find return null for them.
table_s *table_of(session_kind_e kind)
{
    int index = (int)kind;
    return index >= 0 && index < 3 ? &g_tables[index] : nullptr;
}

} // namespace

bool session_table_add(session_kind_e kind, const void *key, void *session)
{
    table_s *table = table_of(kind);
    if (!table)
        return false;
    // One write lock covers both the search and the insert, so two adds of the same key cannot
    // both succeed.
    pthread_rwlock_wrlock(&table->lock);
    table_entry_s *found = nullptr;
    HASH_FIND_PTR(table->head, &key, found);
    bool added = false;
    if (!found) {
        // A failed calloc also returns false, just as a duplicate key does.
        auto *entry = static_cast<table_entry_s *>(calloc(1, sizeof(table_entry_s)));
        if (entry) {
            entry->key = key;
            entry->session = session;
            HASH_ADD_PTR(table->head, key, entry);
            added = true;
        }
    }
    pthread_rwlock_unlock(&table->lock);
    return added;
}

void *session_table_remove(session_kind_e kind, const void *key)
{
    table_s *table = table_of(kind);
    if (!table)
        return nullptr;
    pthread_rwlock_wrlock(&table->lock);
    table_entry_s *found = nullptr;
    HASH_FIND_PTR(table->head, &key, found);
    void *session = nullptr;
    if (found) {
        session = found->session;
        HASH_DEL(table->head, found);
        // Only the entry is freed; the session goes back to the caller.
        free(found);
    }
    pthread_rwlock_unlock(&table->lock);
    return session;
}

void *session_table_find(session_kind_e kind, const void *key)
{
    table_s *table = table_of(kind);
    if (!table)
        return nullptr;
    // A read lock lets finds run in parallel, while adds and removes wait for it.
    pthread_rwlock_rdlock(&table->lock);
    table_entry_s *found = nullptr;
    HASH_FIND_PTR(table->head, &key, found);
    void *session = found ? found->session : nullptr;
    pthread_rwlock_unlock(&table->lock);
    return session;
}
