#pragma once

#include "records/document/tableio.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
class QWidget;

namespace aethrian {
class RecordDocument;
}

namespace aethrian::ui {

class BusyButton;

// What a job's worker reports and what the window asks of it. The core calls update() and
// lastRead() on the worker; the window's thread reads them at each refresh, and HALT! (or X) sets
// the flag that the next update() answers with.
class JobProgress final : public LoadObserver {
  public:
    bool update(size_t done, size_t total) override;
    void lastRead(std::string_view name) override;
    // A caption of the job's own for its button in place of the dots ("Decoding...").
    void setCaption(std::string caption);

    void halt() { halt_ = true; }
    bool halted() const { return halt_; }

    struct Seen {
        size_t updates = 0; // how many updates came so far
        size_t done = 0, total = 0;
        std::string lastRead, caption;
    };
    Seen seen() const;

  private:
    mutable std::mutex mutex_;
    Seen seen_;
    std::atomic<bool> halt_{false};
};

// How the window shows a job while it runs, refreshed every kRefreshMs: its button disabled with
// the busy caption, and a label with the name last read or "done/total". Everything is as it was
// once the job ends, but for the label, which keeps the last it showed.
struct JobLook {
    QPushButton* button = nullptr;
    QString idleCaption = {}; // the button's caption afterwards; empty: the one it had
    bool working = true;      // "Working" at once; a save keeps its caption until it moves
    QLabel* label = nullptr;
    bool counted = false; // the label shows "done/total" rather than the name last read
};

// One long job: what it is called, who runs it and what it touches.
struct JobSpec {
    // Names the job in the refusals of the jobs and requests it is in the way of: "Loading
    // npcdata.txt into the NPCData Editor".
    QString what;
    // What the question at the window's close calls it: "a load", "a comparison".
    QString called = QStringLiteral("a job");
    // One job per owner at a time (a page, a document, a filter bar).
    const void* owner = nullptr;
    // The parent of its messages; the job's result is dropped when it is gone.
    QWidget* parent = nullptr;
    // Documents the job reads on its worker: they take no edits until it has ended.
    std::vector<RecordDocument*> reads = {};
    // What the table is being meanwhile, as the refusal of an edit says it ("saved").
    std::string doing = "saved";
    // The document the job gives a new table when it ends (a load, a comparison): no other job
    // may start reading or replacing it meanwhile, and the new table waits until no job reads it.
    RecordDocument* replaces = nullptr;
    JobLook look = {};
    // Halted when the operator chooses to stop the work under way and quit (a load, a comparison,
    // Check everything, a filter: what they make is only shown, or kept only once whole); the rest
    // is waited for: a save is never cut short, and the short jobs cannot be stopped.
    bool haltsOnClose = false;
};

// The editor's long jobs. Each runs on a worker thread (QtConcurrent::run on a pool of the
// runner's own) and returns at once; a QFutureWatcher's `finished` brings the job back to the
// window's thread, where its look is undone, its documents are released and its continuation
// runs. No job waits for another and no event loop is nested: what must follow a job (a load
// after the save the operator chose first, the window's close) is that job's continuation, or a
// step queued with soon() or whenIdle().
class JobRunner : public QObject {
    Q_OBJECT
  public:
    static constexpr int kRefreshMs = 50;

    // Starts `work` on a worker thread. On the window's thread, once it has returned, `done` runs
    // (or `failed` with what it threw; without one the error is shown as a message), inside
    // runGuarded. Refused with an ExpectedProblem naming the job in the way, before anything
    // starts, while the owner runs a job, a document the job reads is being replaced, or the one
    // it replaces is being replaced or saved by another.
    void start(JobSpec spec, std::function<void(JobProgress&)> work, std::function<void()> done,
               std::function<void(std::exception_ptr)> failed = {});

    // start() for work that returns its result: `done` takes it.
    template <class Result>
    void run(JobSpec spec, std::function<Result(JobProgress&)> work,
             std::function<void(Result)> done,
             std::function<void(std::exception_ptr)> failed = {}) {
        auto result = std::make_shared<std::optional<Result>>();
        start(
            std::move(spec),
            [result, work = std::move(work)](JobProgress& p) { *result = work(p); },
            [result, done = std::move(done)] { done(std::move(**result)); }, std::move(failed));
    }

    // No job runs and no step waits.
    bool idle() const { return jobs_.empty() && soon_.empty(); }
    bool running(const void* owner) const;
    // What the owner's job is called, "" when it runs none.
    QString runningWhat(const void* owner) const;
    // HALT!: the owner's job hears it at its next update.
    void halt(const void* owner);
    // The window closes: every job marked haltsOnClose hears a halt.
    void haltForClose();
    // What the running jobs are called, once each in the order they started: those a close
    // halts (`haltsOnClose`), or those it waits for.
    QStringList calledRunning(bool haltsOnClose) const;
    // The refusals of start(), for a request that asks questions before it starts its job:
    // throws the ExpectedProblem start() would (or the one for the owner's running job).
    void refuseIfBlocked(const JobSpec& spec) const;
    void refuseIfRunning(const void* owner) const;

    // Runs `step` on the window's thread once the events now waiting are handled, as part of
    // the work under way: idle() stays false until it has run. Dropped when `context` is gone.
    void soon(QObject* context, std::function<void()> step);
    // Runs `next` once no job runs and no step waits: at once when that is so now.
    void whenIdle(QObject* context, std::function<void()> next);

    // Waits for every worker to return and drops what was to follow: the window is going away.
    // Touches no document (they may be going too).
    void abandonAll();

    // For tests: `hook` runs on the worker before each job's work; `step` on the worker at each
    // update, before the halt flag is read; waiting() is true while the owner's job has done its
    // work and waits for earlier readers to release the table it replaces.
    static void setStartHook(std::function<void()> hook);
    static void setStepHook(std::function<void(size_t done, size_t total)> hook);
    bool waiting(const void* owner) const;

  signals:
    // A job started or ended.
    void jobsChanged();

  private:
    struct Job;
    friend JobRunner& jobs();
    JobRunner();
    ~JobRunner() override;

    const Job* jobOf(const void* owner) const;
    void finish(Job* job);
    bool mustWait(const Job& job) const;
    void end(Job* job);
    void refresh();
    void runSoon();
    void runWhenIdle();

    std::vector<std::unique_ptr<Job>> jobs_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> soon_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> whenIdle_;
    bool soonPosted_ = false;
    QThreadPool* pool_;
    QTimer* refresh_;
};

// The runner of the editor's jobs, made on first use and living as long as the application.
JobRunner& jobs();

// Frees a replaced table on a thread of its own, so the window goes on at once: freeing 20,000
// records of a hundred cells each takes tens of milliseconds.
void freeApart(Table&& table);

} // namespace aethrian::ui
