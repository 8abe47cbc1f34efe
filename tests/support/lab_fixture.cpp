/*
 * lab_fixture.cpp - start-up of the lab and of camsim in it.
 */
#include "lab_fixture.h"

namespace testsupport {

bool LabFixture::makeLab(const std::vector<netlab::Link> &links, std::string *why, bool *skip)
{
    // skip is cleared first and may be null, but why is written when the lab fails and must not be
    // null.
    if (skip)
        *skip = false;
    if (!netlab::Lab::available(why)) {
        if (skip)
            *skip = true;
        return false;
    }
    lab_ = std::make_unique<netlab::Lab>(links);
    // A lab that failed to come up stays in lab_, so stopLab or the destructor still takes it
    // down.
    if (!lab_->ok()) {
        *why = "lab: " + lab_->error();
        return false;
    }
    return true;
}

bool LabFixture::enterPc(std::string *why)
{
    if (lab_->enterPc())
        return true;
    *why = "cannot enter the pc namespace: " + lab_->error();
    return false;
}

bool LabFixture::startLab(const std::vector<netlab::Link> &links, std::string *why, bool *skip)
{
    // The pc namespace is entered only after makeLab succeeded, since enterPc dereferences lab_.
    return makeLab(links, why, skip) && enterPc(why);
}

std::vector<netlab::Link> CamsimFixture::oneLink(const netlab::ScenarioBuilder &cams)
{
    return {{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}};
}

bool CamsimFixture::startCamsim(const netlab::ScenarioBuilder &cams, std::string *why, bool *skip)
{
    // cams_ is stored before the start, so cams() holds these cameras even after a failed start.
    cams_ = cams;
    return startCamsim(oneLink(cams), cams.json(), why, skip);
}

bool CamsimFixture::startCamsim(const std::vector<netlab::Link> &links, const std::string &scenario,
                                std::string *why, bool *skip)
{
    if (!makeLab(links, why, skip))
        return false;
    if (!scenario.empty()) {
        camsim_ = std::make_unique<netlab::CamsimProcess>();
        std::string reason;
        if (!camsim_->start(*lab_, scenario, &reason)) {
            *why = "camsim: " + reason;
            return false;
        }
    }
    // camsim is started before this thread enters the pc namespace. With an empty scenario, only
    // the lab is made.
    return enterPc(why);
}

} // namespace testsupport
