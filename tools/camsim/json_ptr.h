// Owning handles for cJSON trees.
#pragma once

#include <cJSON.h>
#include <memory>

namespace camsim {

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};

using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;
// Shared and read-only: scenario pieces that several copies of a camera's
// configuration refer to.
using SharedJson = std::shared_ptr<const cJSON>;

inline SharedJson share_json(cJSON* item)
{
    return SharedJson(item, [](const cJSON* p) { cJSON_Delete(const_cast<cJSON*>(p)); });
}

} // namespace camsim
