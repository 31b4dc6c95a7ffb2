// SPDX-License-Identifier: MIT
// The worker behind one chat log file: jobs run one at a time on the thread pool, in the order
// they were posted, with the file's open handle kept between them. One worker per file, shared by
// every SessionJSONLWriter of that file, for as long as one of them or a job still holds it.
#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace kovalt {

class SessionLogWorker : public std::enable_shared_from_this<SessionLogWorker> {
public:
    //! What a job works on; touched only by the job that runs.
    struct File {
        QString path;
        int fd = -1; //!< open for appending, or -1

        //! Opens for appending (created 0600) when not open; false when it cannot be opened.
        bool openForAppend();
        void close();
    };
    using Job = std::function<void(File&)>;

    //! The worker of `path`, made when no writer or job holds one.
    static std::shared_ptr<SessionLogWorker> forPath(const QString& path);

    explicit SessionLogWorker(QString path) { m_file.path = std::move(path); }
    ~SessionLogWorker();

    //! Runs `job` after every job posted before it.
    void post(Job job);
    //! Runs `job` after every job posted before it and gives its result.
    template <class T>
    QFuture<T> ask(std::function<T(File&)> job)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> result = promise->future();
        promise->start();
        post([promise, job = std::move(job)](File& file) {
            promise->addResult(job(file));
            promise->finish();
        });
        return result;
    }

private:
    void run();

    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    bool m_running = false;
    File m_file;
};

} // namespace kovalt
