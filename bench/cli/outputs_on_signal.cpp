#include "bench/cli/outputs_on_signal.h"

#include "bench/encode/output_files.h"

#include <pthread.h>

namespace kav::bench {
namespace {

bool ignored(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_IGN;
}

} // namespace

OutputsRemovedOnSignal::OutputsRemovedOnSignal() {
    sigemptyset(&acted_on_);
    for (int signal : {SIGINT, SIGTERM}) {
        if (!ignored(signal)) {
            sigaddset(&acted_on_, signal);
        }
    }
    waited_ = acted_on_;
    sigaddset(&waited_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &waited_, &previous_);
    watcher_ = std::thread([this] { watch(); });
}

OutputsRemovedOnSignal::~OutputsRemovedOnSignal() {
    // The watcher is woken by a signal sent to it alone; a signal from
    // outside after this is delivered as usual once the mask is restored.
    stopping_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void OutputsRemovedOnSignal::watch() {
    int signal = 0;
    if (sigwait(&waited_, &signal) != 0 || stopping_ || sigismember(&acted_on_, signal) != 1) {
        return;
    }
    remove_unfinished_outputs();
    std::signal(signal, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

} // namespace kav::bench
