/*
 * Runs long jobs on a private thread pool and brings their results back to the window's thread.
 * start() refuses a job that conflicts with one under way, puts holds on the documents it reads
 * and replaces, and runs its work on the pool. When the future finishes, finish() lets end()
 * retire the job, unless other holds on the table it replaces make it wait. end() releases the
 * holds, drops the job, calls done or failed, wakes a waiting job and runs the idle queue. Each
 * JobProgress is written by its worker under a mutex and read as a snapshot by the refresh timer.
 * soon() and whenIdle() queue steps tied to a context object.
 */
#include "ui/worker.h"

#include "app/errors.h"
#include "records/document/recorddocument.h"
#include "ui/busybutton.h"
#include "ui/messages.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>

namespace aethrian::ui {

namespace {

// The start hook is copied into each task as it starts; the step hook is read at every update.
std::function<void()> startHook;
std::function<void(size_t, size_t)> stepHook;

} // namespace

// Returns whether the work should go on: false once halt() has been called. The updates count
// drives the busy button's steps.
bool JobProgress::update(size_t done, size_t total) {
    if (stepHook)
        stepHook(done, total);
    {
        const std::lock_guard lock(mutex_);
        ++seen_.updates;
        seen_.done = done;
        seen_.total = total;
    }
    return !halt_;
}

void JobProgress::lastRead(std::string_view name) {
    const std::lock_guard lock(mutex_);
    seen_.lastRead.assign(name);
}

void JobProgress::setCaption(std::string caption) {
    const std::lock_guard lock(mutex_);
    seen_.caption = std::move(caption);
}

// A copy is taken under the lock, so a caller reads all fields from a single moment.
JobProgress::Seen JobProgress::seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
}

struct JobRunner::Job {
    JobSpec spec;
    QPointer<QWidget> parent;
    JobProgress progress;
    std::unique_ptr<BusyButton> busy;
    QPointer<QLabel> label;
    // Kept here, not in the worker's task, so that what they hold is released on the window's
    // thread (a log sink shows its lines when it goes).
    std::function<void(JobProgress&)> work;
    std::function<void()> done;
    std::function<void(std::exception_ptr)> failed;
    // The error is read only after the watcher's finished signal, so it is complete by then.
    std::exception_ptr error; // written by the worker before its future finishes
    QFutureWatcher<void>* watcher = nullptr;
    bool workDone = false; // waiting for its document to be free of readers

    // The look at this refresh.
    void show() {
        const JobProgress::Seen seen = progress.seen();
        if (busy)
            busy->step(seen.updates, seen.caption);
        if (!label)
            return;
        // A counted look shows "done/total", for example "3/10", once there has been an update;
        // otherwise it shows the last name read. With neither, the label keeps its text.
        if (spec.look.counted) {
            if (seen.updates > 0)
                label->setText(QStringLiteral("%1/%2").arg(seen.done).arg(seen.total));
        } else if (!seen.lastRead.empty()) {
            label->setText(QString::fromStdString(seen.lastRead));
        }
    }
};

// The runner is parented to the application; the pool and the timer are its children.
JobRunner::JobRunner() : QObject(qApp), pool_(new QThreadPool(this)), refresh_(new QTimer(this)) {
    // Jobs are few and mostly wait on files or on the cores the core shares out itself: enough
    // threads that a long Check everything never keeps a filter from starting.
    pool_->setMaxThreadCount(8);
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &JobRunner::refresh);
}

JobRunner::~JobRunner() {
    abandonAll();
}

// The runner is created on first use and lives as a child of the application object.
JobRunner& jobs() {
    static JobRunner* runner = new JobRunner();
    return *runner;
}

// start() refuses a second job for an owner, so the first match found is the only one.
const JobRunner::Job* JobRunner::jobOf(const void* owner) const {
    for (const auto& job : jobs_)
        if (job->spec.owner == owner)
            return job.get();
    return nullptr;
}

bool JobRunner::running(const void* owner) const {
    return jobOf(owner) != nullptr;
}

// True only after the work has returned while end() waits for the replaced table's other holds to
// go.
bool JobRunner::waiting(const void* owner) const {
    const Job* job = jobOf(owner);
    return job && job->workDone;
}

QString JobRunner::runningWhat(const void* owner) const {
    const Job* job = jobOf(owner);
    return job ? job->spec.what : QString();
}

// This only sets the flag; the job keeps running until its work sees false from update().
void JobRunner::halt(const void* owner) {
    for (const auto& job : jobs_)
        if (job->spec.owner == owner)
            job->progress.halt();
}

void JobRunner::haltForClose() {
    for (const auto& job : jobs_)
        if (job->spec.haltsOnClose)
            job->progress.halt();
}

// The called names of the jobs whose haltsOnClose equals the argument, each once, in start order.
QStringList JobRunner::calledRunning(bool haltsOnClose) const {
    QStringList called;
    for (const auto& job : jobs_)
        if (job->spec.haltsOnClose == haltsOnClose && !called.contains(job->spec.called))
            called << job->spec.called;
    return called;
}

namespace {
[[noreturn]] void refuseFor(const QString& what) {
    throw ExpectedProblem(
        (what + QStringLiteral(" is under way; try again once it is done.")).toStdString());
}
} // namespace

void JobRunner::refuseIfRunning(const void* owner) const {
    if (const Job* job = jobOf(owner))
        refuseFor(job->spec.what);
}

// Three cases are refused: the owner already has a job; the new job reads a table another job
// replaces; or the new job replaces a table that another job replaces or that a saving job reads.
void JobRunner::refuseIfBlocked(const JobSpec& spec) const {
    const auto refuse = [](const Job& in) { refuseFor(in.spec.what); };
    for (const auto& job : jobs_) {
        const JobSpec& other = job->spec;
        if (other.owner == spec.owner)
            refuse(*job);
        // A table about to be replaced is not read: what would be read is on its way out.
        if (other.replaces && std::count(spec.reads.begin(), spec.reads.end(), other.replaces))
            refuse(*job);
        if (spec.replaces && (other.replaces == spec.replaces ||
                              (other.doing == RecordDocument::kSaving &&
                               std::count(other.reads.begin(), other.reads.end(), spec.replaces))))
            refuse(*job);
    }
}

void JobRunner::start(JobSpec spec, std::function<void(JobProgress&)> work,
                      std::function<void()> done, std::function<void(std::exception_ptr)> failed) {
    // A refusal throws before anything is held or created.
    refuseIfBlocked(spec);
    auto job = std::make_unique<Job>();
    Job* j = job.get();
    j->spec = std::move(spec);
    j->parent = j->spec.parent;
    j->work = std::move(work);
    j->done = std::move(done);
    j->failed = std::move(failed);
    for (RecordDocument* doc : j->spec.reads)
        doc->hold(j->spec.doing);
    if (j->spec.replaces)
        j->spec.replaces->hold("loaded");
    const JobLook& look = j->spec.look;
    if (look.button)
        j->busy = std::make_unique<BusyButton>(look.button, look.idleCaption, look.working);
    j->label = look.label;
    // The watcher belongs to the runner, so finish() runs on the window's thread. j stays valid
    // until end() removes the job.
    j->watcher = new QFutureWatcher<void>(this);
    connect(j->watcher, &QFutureWatcherBase::finished, this, [this, j] { finish(j); });
    jobs_.push_back(std::move(job));
    // The task keeps a raw pointer to its job. end() runs only after the future finishes, and
    // abandonAll() waits for it, so the job outlives the task.
    j->watcher->setFuture(QtConcurrent::run(pool_, [j, hook = startHook] {
        if (hook)
            hook();
        try {
            j->work(j->progress);
        } catch (...) {
            j->error = std::current_exception();
        }
    }));
    // The timer runs only while jobs exist; end() stops it when the last one goes.
    if (!refresh_->isActive())
        refresh_->start();
    emit jobsChanged();
}

// The job's own hold on its replaced table counts as one; any more belong to other jobs.
bool JobRunner::mustWait(const Job& job) const {
    // The job's own hold on the table it replaces is the one expected.
    return job.spec.replaces && job.spec.replaces->holds() > 1;
}

void JobRunner::finish(Job* job) {
    job->workDone = true;
    // The job stays listed, so running() and waiting() are both true until it ends.
    if (mustWait(*job))
        return; // tried again as each other job ends
    end(job);
}

void JobRunner::end(Job* job) {
    job->show(); // the label ends on the last step
    job->busy.reset();
    for (RecordDocument* doc : job->spec.reads)
        doc->release(job->spec.doing);
    if (job->spec.replaces)
        job->spec.replaces->release("loaded");
    // deleteLater, since this may run inside the watcher's own finished signal.
    job->watcher->deleteLater();
    const auto at = std::find_if(jobs_.begin(), jobs_.end(),
                                 [job](const std::unique_ptr<Job>& j) { return j.get() == job; });
    // Moving the job out keeps it alive through the callbacks. It is destroyed when this function
    // returns, on the window's thread.
    const std::unique_ptr<Job> ended = std::move(*at);
    jobs_.erase(at);
    if (jobs_.empty())
        refresh_->stop();
    emit jobsChanged();
    // If the parent widget is gone, neither done nor failed is called. An error with no failed
    // handler is rethrown inside runGuarded.
    if (ended->parent) {
        runGuarded(ended->parent, [&] {
            if (!ended->error)
                ended->done();
            else if (ended->failed)
                ended->failed(ended->error);
            else
                std::rethrow_exception(ended->error);
        });
    }
    // A table that waited for this job's reading may be replaced now.
    for (const auto& other : jobs_)
        if (other->workDone && !mustWait(*other)) {
            // Only the first waiting job that may now end is scheduled, for the next pass of the
            // event loop. The lambda checks again that the job is still listed and free, and its
            // own end() wakes the next one.
            QTimer::singleShot(0, this, [this, j = other.get()] {
                for (const auto& still : jobs_)
                    if (still.get() == j && !mustWait(*j))
                        end(j);
            });
            break;
        }
    // Ending a job may leave the runner idle, so queued idle steps get their chance here.
    runWhenIdle();
}

void JobRunner::refresh() {
    for (const auto& job : jobs_)
        job->show();
}

void JobRunner::soon(QObject* context, std::function<void()> step) {
    soon_.emplace_back(context, std::move(step));
    // Calls made before the loop runs share one posted pass, and their steps run in call order.
    if (soonPosted_)
        return;
    soonPosted_ = true;
    QTimer::singleShot(0, this, &JobRunner::runSoon);
}

void JobRunner::runSoon() {
    soonPosted_ = false;
    // The queue is moved out first, so a step that calls soon() lands in a fresh pass.
    auto steps = std::move(soon_);
    soon_.clear();
    for (auto& [context, step] : steps)
        if (context)
            step();
    runWhenIdle();
}

void JobRunner::whenIdle(QObject* context, std::function<void()> next) {
    whenIdle_.emplace_back(context, std::move(next));
    runWhenIdle();
}

void JobRunner::runWhenIdle() {
    // idle() is checked before each step, so a step that leaves the runner busy holds back the
    // rest.
    while (idle() && !whenIdle_.empty()) {
        auto [context, next] = std::move(whenIdle_.front());
        whenIdle_.erase(whenIdle_.begin());
        if (context)
            next();
    }
}

void JobRunner::abandonAll() {
    for (const auto& job : jobs_) {
        // Once disconnected, finish() is never called. Each worker is waited for, and neither done
        // nor failed runs.
        job->watcher->disconnect(this);
        job->watcher->waitForFinished();
        job->busy.reset();
        delete job->watcher;
    }
    jobs_.clear();
    soon_.clear();
    whenIdle_.clear();
    refresh_->stop();
}

void JobRunner::setStartHook(std::function<void()> hook) {
    startHook = std::move(hook);
}

void JobRunner::setStepHook(std::function<void(size_t, size_t)> hook) {
    stepHook = std::move(hook);
}

void freeApart(Table&& table) {
    // A small table costs less to free than a thread to start.
    constexpr size_t kFreedHere = 1000;
    // A table of 999 rows is destroyed here when gone goes out of scope; one of 1000 rows moves
    // into a detached thread and is destroyed there.
    if (table.rowCount() < kFreedHere) {
        const Table gone = std::move(table);
        return;
    }
    std::thread([gone = std::move(table)] {}).detach();
}

} // namespace aethrian::ui
