/*
 * jsonbody.cpp - helpers for the JSON bodies lxzepl builds with cJSON.
 */
#include "jsonbody.h"

#include <cstring>

bool addBool(cJSON *object, const char *key, int32_t value)
{
    // Any nonzero value becomes true; cJSON returns the new item or null, and && turns that into
    // the bool.
    return object && cJSON_AddBoolToObject(object, key, value != 0 ? 1 : 0);
}

bool addNumber(cJSON *object, const char *key, int32_t value)
{
    return object && cJSON_AddNumberToObject(object, key, static_cast<double>(value));
}

bool addText(cJSON *object, const char *key, const char *text)
{
    // A null text is added as the empty string rather than failing.
    return object && cJSON_AddStringToObject(object, key, text ? text : "");
}

cJSON *addObject(cJSON *object, const char *key)
{
    return object ? cJSON_AddObjectToObject(object, key) : nullptr;
}

cJSON *appendObject(cJSON *array)
{
    if (!array)
        return nullptr;
    // When the append fails the new object is freed here so it does not leak; a null from
    // cJSON_CreateObject is passed through as null.
    cJSON *item = cJSON_CreateObject();
    if (item && !cJSON_AddItemToArray(array, item)) {
        cJSON_Delete(item);
        return nullptr;
    }
    return item;
}

std::string fieldText(const char *field, size_t width)
{
    if (!field)
        return std::string();
    // Scans at most width bytes, so a field with no terminator gives all of them, e.g. width 4
    // holding "ABCD" gives "ABCD".
    const void *end = memchr(field, 0, width);
    const size_t length = end ? static_cast<size_t>(static_cast<const char *>(end) - field) : width;
    return std::string(field, length);
}

int printBody(const cJSON *root, char *buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    buf[0] = '\0';
    if (!root)
        return 0;
    char *text = cJSON_PrintUnformatted(root);
    if (!text)
        return 0;
    size_t length = strlen(text);
    // Keeps size - 1 bytes for the terminator, e.g. size 5 and a 9-byte text copies 4 bytes and
    // returns 4; the printed text is freed with cJSON_free because cJSON allocated it.
    if (length > static_cast<size_t>(size) - 1)
        length = static_cast<size_t>(size) - 1;
    memcpy(buf, text, length);
    buf[length] = '\0';
    cJSON_free(text);
    return static_cast<int>(length);
}
