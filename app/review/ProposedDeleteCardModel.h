// SPDX-License-Identifier: MIT
// What the proposed-delete card shows for a status: title, badge, which buttons and how the
// confirm button looks. QtCore only.
#pragma once

#include "app/review/PendingCardModel.h"
#include "core/chat/ChatEvent.h"

#include <QString>

namespace kovalt {

struct ProposedDeleteCardModel {
    QString domain;
    std::int64_t targetId = 0;
    QString preview;
    ProposedDeleteStatus status = ProposedDeleteStatus::pending;

    //! "财务", "时间", or the domain itself.
    QString domainLabel() const;
    //! "提议删除 · 财务 #42" (the card shows it upper-cased).
    QString title() const;
    std::pair<QString, CardTone> statusBadge() const;
    bool showsButtons() const;
    bool showsCancel() const { return status == ProposedDeleteStatus::pending; }
    bool confirmEnabled() const { return status != ProposedDeleteStatus::deleting; }
    bool confirmBusy() const { return status == ProposedDeleteStatus::deleting; }
    QString confirmText() const;
    //! The preview cut after its fourth line; empty shows no preview line.
    QString previewShown() const;

    static const QString kWarning;
};

} // namespace kovalt
