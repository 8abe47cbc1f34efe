/*
 * jsonbody.h - helpers for the JSON bodies lxzepl builds with cJSON and prints unformatted.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <cjson/cJSON.h>

struct CJsonDelete {
    void operator()(cJSON *item) const { cJSON_Delete(item); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDelete>;

// Each add returns false when object is null or cJSON ran out of memory, so a body is
// built as one chain of && that stops at the first failure.
bool addBool(cJSON *object, const char *key, int32_t value);
bool addNumber(cJSON *object, const char *key, int32_t value);
bool addText(cJSON *object, const char *key, const char *text);
// A new empty object under key (null on failure).
cJSON *addObject(cJSON *object, const char *key);
// A new empty object appended to array (null on failure).
cJSON *appendObject(cJSON *array);

// The text of a fixed-width field that should be zero-terminated but may fill its width.
std::string fieldText(const char *field, size_t width);

// Prints root unformatted into buf, cut at size and always terminated; returns the length
// written. A null root (a body that could not be built) writes the empty text and gives 0.
int printBody(const cJSON *root, char *buf, int size);
