/*
 * lab_fixture.h - the fixture hierarchy the LAN tests share, free of any test framework:
 *   LabFixture     private namespaces joined by links, this thread in the pc namespace;
 *   CamsimFixture  the lab with camsim serving the cameras on the cams side;
 *   (camtally)     worker_fixture.h: the device worker started on the pc side, cameras
 *                  connected.
 * Each start returns false with *why on failure, and sets *skip when this machine cannot
 * make namespaces (the test is skipped, not failed). Whatever a start made is taken down by
 * the stop of its level or the destructor, also after a failed start.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camsim_process.h"
#include "netlab.h"
#include "scenario_builder.h"

namespace testsupport {

class LabFixture {
public:
    LabFixture() = default;
    LabFixture(const LabFixture &) = delete;
    LabFixture &operator=(const LabFixture &) = delete;
    virtual ~LabFixture() { stopLab(); }

    bool startLab(const std::vector<netlab::Link> &links, std::string *why, bool *skip = nullptr);
    // Back to the machine's namespace, the lab deleted.
    void stopLab() { lab_.reset(); }

    netlab::Lab &lab() { return *lab_; }

protected:
    // The namespaces and links only; the caller enters the pc side itself.
    bool makeLab(const std::vector<netlab::Link> &links, std::string *why, bool *skip);
    bool enterPc(std::string *why);

    std::unique_ptr<netlab::Lab> lab_;
};

class CamsimFixture : public LabFixture {
public:
    ~CamsimFixture() override { stopCamsim(); }

    // The usual lab: pc0 with 192.168.50.10/24 joined to cam0, which carries every subnet
    // of the cameras.
    static std::vector<netlab::Link> oneLink(const netlab::ScenarioBuilder &cams);

    // The usual lab with camsim serving these cameras.
    bool startCamsim(const netlab::ScenarioBuilder &cams, std::string *why, bool *skip = nullptr);
    // Any links and scenario text; an empty scenario starts no camsim.
    bool startCamsim(const std::vector<netlab::Link> &links, const std::string &scenario, std::string *why,
                     bool *skip = nullptr);
    // camsim ended, then the lab.
    void stopCamsim()
    {
        camsim_.reset();
        stopLab();
    }

    netlab::CamsimProcess &camsim() { return *camsim_; }
    const netlab::ScenarioBuilder &cams() const { return cams_; }

protected:
    netlab::ScenarioBuilder cams_;
    std::unique_ptr<netlab::CamsimProcess> camsim_;
};

} // namespace testsupport
