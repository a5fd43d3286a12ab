#include "ui/worker.h"

#include "ui/widgets/busybutton.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <condition_variable>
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
    explicit Relay(QObject* loop) : loop_(loop) {}

    // The first caption is shown at once, and the window handles its waiting events (a HALT!
    // pressed meanwhile) before the job goes on, as the job would see them on this thread; later
    // ones wait for the next refresh.
    void caption(const std::string& text) override {
        std::unique_lock lock(mutex_);
        caption_ = text;
        fresh_ = true;
        if (firstAsked_)
            return;
        firstAsked_ = true;
        QMetaObject::invokeMethod(
            loop_, [this] { showFirst(); }, Qt::QueuedConnection);
        firstSeen_.wait(lock, [this] { return firstShown_; });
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

    void setShown(LoadObserver* shown) { shown_ = shown; }

    // On the window's thread once its loop has ended: a job still asking waits no more.
    void close() {
        const std::lock_guard lock(mutex_);
        firstShown_ = true;
        firstSeen_.notify_all();
    }

  private:
    void showFirst() {
        forward(*shown_);
        shown_->pump();
        halt_ = shown_->halted();
        close();
    }

    QObject* loop_;
    LoadObserver* shown_ = nullptr;
    std::mutex mutex_;
    std::condition_variable firstSeen_;
    std::string caption_, last_;
    bool fresh_ = false;
    bool firstAsked_ = false, firstShown_ = false;
    std::atomic<bool> halt_{false};
};

} // namespace

void runOnWorker(LoadObserver& shown, const std::function<void(LoadObserver&)>& job) {
    std::exception_ptr error;
    QEventLoop loop;
    Relay relay(&loop);
    relay.setShown(&shown);
    QTimer refresh;
    refresh.setInterval(static_cast<int>(RefreshClock::kRefreshMs));
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] { relay.forward(shown); });
    refresh.start();
    ++running;
    std::thread worker;
    const auto start = [&, hook = startHook] {
        relay.forward(shown);
        worker = std::thread([&, hook] {
            if (hook)
                hook();
            try {
                job(relay);
            } catch (...) {
                error = std::current_exception();
            }
            // Queued: delivered by the loop, also when the job ends before it goes on.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    };
    // Started from the loop, after the events already waiting: a HALT! pressed as the job was
    // asked for reaches it before its first step.
    QMetaObject::invokeMethod(&loop, start, Qt::QueuedConnection);
    loop.exec();
    if (!worker.joinable()) // the application ended the loop before it could start the job
        start();
    relay.close();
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

void freeApart(Table&& table) {
    // A small table costs less to free than a thread to start.
    constexpr size_t kFreedHere = 1000;
    if (table.rowCount() < kFreedHere) {
        const Table gone = std::move(table);
        return;
    }
    std::thread([gone = std::move(table)] {}).detach();
}

} // namespace aethrian::ui
