/*
 * Shows a step's progress line from a watcher thread that sleeps until the step has lasted a
 * second. Step and Done change the shared state under mutex_ and wake the watcher, which rereads
 * it after each wake. Both sides print while holding the mutex, so a line and its ending cannot
 * interleave.
 */
#include "cli/progress.h"

#include <cstdio>

#include "cli/dynamic_library.h"

namespace orvelt {

Progress::Progress() : enabled_(StderrIsTerminal()) {
    if (enabled_) watcher_ = std::thread(&Progress::Watch, this);
}

Progress::~Progress() {
    Done();
    if (enabled_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }
}

void Progress::Step(const std::string& text) {
    if (!enabled_) return;
    // Done takes the mutex itself, and std::mutex is not recursive, so this call must come before
    // the lock.
    Done();
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    active_ = true;
    shown_ = false;
    start_ = std::chrono::steady_clock::now();
    wake_.notify_all();
}

void Progress::Done() {
    if (!enabled_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_ && shown_) {
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, " done (%.1f s)\n", s);
    }
    active_ = false;
    shown_ = false;
    wake_.notify_all();
}

void Progress::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (active_ && !shown_) {
            auto due = start_ + std::chrono::seconds(1);
            if (std::chrono::steady_clock::now() >= due) {
                std::fprintf(stderr, "orvelt: %s ...", text_.c_str());
                std::fflush(stderr);
                shown_ = true;
                continue;
            }
            // A step ended after 0.4 s clears active_ and wakes this wait, so nothing is printed
            // for it.
            wake_.wait_until(lock, due);
        } else {
            wake_.wait(lock);
        }
    }
}

}  // namespace orvelt
