#include "ui/worker.h"

#include "ui/widgets/busybutton.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace aethrian::ui {

namespace {

std::atomic<int> running{0};
std::function<void()> startHook;

// What the job reports, kept until this thread passes it on.
class Relay : public LoadObserver {
  public:
    void caption(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        caption_ = text;
        fresh_ = true;
    }
    void lastRead(std::string_view name) override {
        const std::lock_guard lock(mutex_);
        last_.assign(name);
    }
    bool halted() override { return halt_; }

    // On the window's thread: the latest caption and name to `shown`, its halt flag to the job.
    void forward(LoadObserver& shown) {
        halt_ = shown.halted();
        std::string caption, last;
        {
            const std::lock_guard lock(mutex_);
            if (!fresh_ && last_.empty())
                return;
            caption.swap(caption_);
            last = last_;
            fresh_ = false;
        }
        if (!last.empty())
            shown.lastRead(last);
        if (!caption.empty())
            shown.caption(caption);
    }

  private:
    std::mutex mutex_;
    std::string caption_, last_;
    bool fresh_ = false;
    std::atomic<bool> halt_{false};
};

} // namespace

void runOnWorker(LoadObserver& shown, const std::function<void(LoadObserver&)>& job) {
    Relay relay;
    std::exception_ptr error;
    QEventLoop loop;
    QTimer refresh;
    refresh.setInterval(static_cast<int>(RefreshClock::kRefreshMs));
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] { relay.forward(shown); });
    refresh.start();
    ++running;
    std::thread worker([&, hook = startHook] {
        if (hook)
            hook();
        try {
            job(relay);
        } catch (...) {
            error = std::current_exception();
        }
        // Queued: delivered by the loop below, also when the job ends before the loop starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    --running;
    relay.forward(shown);
    if (error)
        std::rethrow_exception(error);
}

bool workerRunning() {
    return running > 0;
}

void setWorkerStartHook(std::function<void()> hook) {
    startHook = std::move(hook);
}

} // namespace aethrian::ui
