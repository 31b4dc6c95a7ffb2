// SPDX-License-Identifier: MIT
// Body, diet and fitness: the overview of a day, the latest metrics and the daily targets,
// shown from the last snapshot at once and then refreshed.
#pragma once

#include "core/records/BodyDomainModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/FitnessModels.h"
#include "core/state/StoreBase.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace kovalt {

class BodyStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "body-store".
    struct Snapshot {
        std::optional<BodyOverview> overview; //!< "overview", optional
        std::vector<BodyMetric> metricsLatest; //!< "metricsLatest", required
        BodyTargets targets;                   //!< "targets", required

        static auto jsonFields()
        {
            return std::tuple{json::field("overview", &Snapshot::overview),
                              json::field("metricsLatest", &Snapshot::metricsLatest),
                              json::field("targets", &Snapshot::targets)};
        }
    };

    explicit BodyStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::optional<BodyOverview>& overview() const { return m_overview; }
    //! The latest sample of each metric type, in the backend's order.
    const std::vector<BodyMetric>& metricsLatest() const { return m_metricsLatest; }
    const std::optional<DietDay>& diet() const { return m_diet; }
    const std::vector<FitnessEntry>& fitness() const { return m_fitness; }
    const BodyTargets& targets() const { return m_targets; }
    const LoadState& state() const { return m_state; }
    //! Raised after a body change made in this application; body screens reload on it.
    std::int64_t directBodyChangeVersion() const { return m_directBodyChangeVersion; }

    //! Loads the overview of `date` (today in the device's zone when none), the latest metrics
    //! and the targets together (three attempts each); all or nothing, then the snapshot.
    QCoro::Task<void> refresh(std::optional<QString> date);

private:
    void clearForUser() override;
    void restoreSnapshot();

    std::optional<BodyOverview> m_overview;
    std::vector<BodyMetric> m_metricsLatest;
    std::optional<DietDay> m_diet;
    std::vector<FitnessEntry> m_fitness;
    BodyTargets m_targets = BodyTargets::defaults();
    LoadState m_state;
    std::int64_t m_directBodyChangeVersion = 0;
};

} // namespace kovalt
