/*
 * bench_camtally.h - what the parts of the camtally engine benchmark share: the clock, a
 * bounded wait that keeps the main thread's event loop running, /proc status fields and
 * the phases run by bench_camtally.cpp.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

#include "devicemap.h"

namespace netlab {
class Lab;
}

namespace ctbench {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 250;
constexpr int kUpgradeCameras = 32;

double ms_between(Clock::time_point a, Clock::time_point b);
double ms_since(Clock::time_point t);

// Runs the main thread's events until done() holds or timeout_ms passed; true when done.
// done() is checked at most every poll_ms.
bool wait_until(const std::function<bool()> &done, int timeout_ms, int poll_ms = 1);

// A numeric field of /proc/<pid>/status in its own unit (kB for Vm*), -1 when absent.
long proc_status_field(pid_t pid, const char *name);

// The device-map keys in a fixed order, so the phases pick the same cameras each run.
QStringList sorted_keys();

// Firmware upgrade of 32 cameras: through CmdUpgrade, beside upgradeFimrware on 32 threads.
// The firmware image is checked; each round takes 2 * kUpgradeCameras fresh cameras of keys.
void bench_upgrade(const QStringList &keys, double payload_mb);

// camtally-cli searching and connecting every camera: peak memory and threads beside the
// bench process's own figures.
struct ProcessFigures {
    long threads = -1;
    long rss_kb = -1;
    long hwm_kb = -1;
};
ProcessFigures self_figures();
void bench_cli(netlab::Lab &lab, const char *cli, const ProcessFigures &before_init,
               const ProcessFigures &engine_at_250);

} // namespace ctbench
