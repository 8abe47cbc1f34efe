/*
 * camsim_process.h - runs the camera simulator inside a Lab's cams namespace and reads the
 * JSON-lines event log it writes.
 */
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "netlab.h"

struct cJSON;

namespace netlab {

class CamsimProcess {
public:
    CamsimProcess() = default;
    ~CamsimProcess();
    CamsimProcess(const CamsimProcess &) = delete;
    CamsimProcess &operator=(const CamsimProcess &) = delete;

    // Writes the scenario, starts camsim (path from $CAMSIM) in the cams namespace and waits
    // up to 10 s until it is ready. False with *why on failure.
    bool start(Lab &lab, const std::string &scenario_json, std::string *why);
    // SIGTERM, then SIGKILL after 3 s.
    void stop();

    // Every event line written so far, parsed; the caller frees them with free_events.
    std::vector<cJSON *> events() const;
    static void free_events(std::vector<cJSON *> &events);
    const std::string &dir() const { return dir_; }

private:
    pid_t pid_ = -1;
    std::string dir_;
};

} // namespace netlab
