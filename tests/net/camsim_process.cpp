/*
 * camsim_process.cpp - start, readiness, stop and event log of one camsim process.
 */
#include "camsim_process.h"

#include <cjson/cJSON.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace netlab {

CamsimProcess::~CamsimProcess()
{
    // Stops camsim first so it no longer writes into the folder; setting CAMTALLY_KEEP_TEST_FILES
    // to any value keeps the folder.
    stop();
    if (!dir_.empty() && getenv("CAMTALLY_KEEP_TEST_FILES") == nullptr)
        run_command({"rm", "-rf", dir_});
}

bool CamsimProcess::start(Lab &lab, const std::string &scenario_json, std::string *why)
{
    const char *exe = getenv("CAMSIM");
    if (!exe || access(exe, X_OK) != 0) {
        *why = "set CAMSIM to the camsim program";
        return false;
    }
    // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array.
    char tmpl[] = "/tmp/camsim-XXXXXX";
    if (!mkdtemp(tmpl)) {
        *why = "cannot make a temporary folder";
        return false;
    }
    dir_ = tmpl;
    // The temporary stream is flushed and closed at the end of this statement, before camsim is
    // started and reads the file.
    std::ofstream(dir_ + "/scenario.json") << scenario_json;
    std::string ready = dir_ + "/ready";
    pid_ = lab.spawn(Side::Cams, {exe, "--scenario", dir_ + "/scenario.json", "--events", dir_ + "/events.jsonl",
                                  "--ready", ready, "--max-seconds", "600"},
                     dir_ + "/stdout.txt");
    if (pid_ < 0) {
        *why = "cannot start camsim";
        return false;
    }
    // Polls every 20 ms, 500 times in all. The ready file is checked before the exit status, so a
    // camsim that signals ready and then exits still counts as started.
    for (int waited = 0; waited < 10000; waited += 20) {
        struct stat st;
        if (stat(ready.c_str(), &st) == 0)
            return true;
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped here, so stop must not signal this pid.
            pid_ = -1;
            *why = "camsim exited before it was ready (see " + dir_ + ")";
            return false;
        }
        struct timespec ts = {0, 20 * 1000000L};
        nanosleep(&ts, nullptr);
    }
    *why = "camsim was not ready within 10 s";
    return false;
}

void CamsimProcess::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    stop_process(pid_, 3000);
    pid_ = -1;
}

std::vector<cJSON *> CamsimProcess::events() const
{
    std::vector<cJSON *> out;
    std::ifstream in(dir_ + "/events.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // The whole log is reread on each call. Lines cJSON cannot parse, such as one camsim has
        // not finished writing, are skipped.
        if (cJSON *item = cJSON_Parse(line.c_str()))
            out.push_back(item);
    }
    return out;
}

void CamsimProcess::free_events(std::vector<cJSON *> &events)
{
    for (cJSON *e : events)
        cJSON_Delete(e);
    events.clear();
}

} // namespace netlab
