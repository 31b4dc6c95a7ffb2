// SPDX-License-Identifier: MIT
#pragma once

#include "core/records/Models.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace kovalt {

//! One one-line finance entry waiting in the draft queue (memory only).
struct DraftQueueItem {
    //! The relay parsed the sentence.
    struct Ready {
        FinanceDraft draft;
        QString raw; //!< the relay's raw result text
        bool operator==(const Ready&) const = default;
    };
    //! Parsing or committing failed.
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    //! The sentence is at the relay.
    struct Parsing {
        bool operator==(const Parsing&) const = default;
    };
    //! The transaction is being created.
    struct Committing {
        bool operator==(const Committing&) const = default;
    };
    using State = std::variant<Ready, Failed, Parsing, Committing>;

    QUuid id;
    QString inputText; //!< the trimmed sentence sent to the relay
    QDateTime submittedAt;
    State state;
    std::optional<FinanceDraft> edits; //!< the editable copy of the parsed draft

    bool operator==(const DraftQueueItem&) const = default;
};

} // namespace kovalt
