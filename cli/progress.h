// Progress lines on stderr for steps that take a while (reading a model,
// counting thousands of circles). A step's line appears only once the step
// has run for a second, and only when stderr is a terminal, so scripts and
// quick runs stay quiet.
#ifndef ORVELT_CLI_PROGRESS_H
#define ORVELT_CLI_PROGRESS_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orvelt {

class Progress {
public:
    Progress();   // enabled when stderr is a terminal
    ~Progress();  // ends the current step
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Ends the current step (if any) and starts the next one.
    void Step(const std::string& text);
    // Ends the current step; its line, if shown, gets the elapsed time.
    void Done();

private:
    void Watch();

    bool enabled_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watcher_;
    bool quit_ = false;
    bool active_ = false;
    bool shown_ = false;
    std::string text_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace orvelt

#endif
