// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <variant>

namespace kovalt {

//! Where the user's action on one bank row of a reconcile run stands.
struct RowActionState {
    //! How a resolved row was settled.
    enum class Resolution { supplemented, amountFixed, ignored, alreadyReconciled };

    struct Resolved {
        Resolution resolution;
        bool operator==(const Resolved&) const = default;
    };
    struct Failed {
        QString message; //!< shown under the row
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Working {
        bool operator==(const Working&) const = default;
    };
    //! An auto-ignored row taken out of the ignore list.
    struct Unignored {
        bool operator==(const Unignored&) const = default;
    };

    std::variant<Resolved, Failed, Idle, Working, Unignored> value = Idle{};

    bool operator==(const RowActionState&) const = default;
};

} // namespace kovalt
