/*
 * poll_until.h - the one bounded polling helper of the tests: asks a condition every 20 ms
 * until it holds or the time is up, doing an optional step in between (a Qt test runs its
 * thread's events there, so that queued signals land).
 */
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

constexpr int kPollStepMs = 20;

struct NoStep {
    void operator()() const {}
};

// True as soon as pred() holds; after timeout_ms, pred()'s last answer.
template <class Pred, class Step = NoStep> bool pollUntil(Pred pred, int timeout_ms, Step between = Step())
{
    for (int waited = 0; waited < timeout_ms; waited += kPollStepMs) {
        if (pred())
            return true;
        between();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
    }
    return pred();
}

} // namespace testsupport
