// SPDX-License-Identifier: MIT
// The capture agent's status file read while a screen is shown: once at once, then every 15 s.
// A reading that lands after the poll stopped is dropped. QtCore only.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"

#include <QObject>

#include <cstdint>
#include <optional>

class QTimer;

namespace kovalt {

class TimeCaptureHealthPoll final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 15000;

    //! `file`: TimeCaptureHealth::filePath() when empty.
    explicit TimeCaptureHealthPoll(QString file = {}, QObject* parent = nullptr);

    const QString& file() const { return m_file; }
    bool isRunning() const { return m_running; }
    int intervalMs() const;
    //! Reads at once, then every interval. Idempotent.
    void start();
    void stop();
    //! One reading now; it reports unless the poll stopped before it ended.
    void readNow();

signals:
    //! A reading: none when the file is missing or does not decode.
    void read(const std::optional<TimeCaptureHealth>& health);

private:
    QCoro::Task<void> readOnce(std::uint64_t run);

    QString m_file;
    QTimer* m_timer;
    bool m_running = false;
    std::uint64_t m_run = 0;
};

} // namespace kovalt
