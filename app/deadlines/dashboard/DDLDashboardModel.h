// SPDX-License-Identifier: MIT
// The deadline card's rows, colours and the undo toast's text, read from the deadline store.
#pragma once

#include "core/records/DDLDomainModels.h"
#include "core/deadlines/DDLStore.h"

#include <optional>
#include <vector>

namespace kovalt::ddlcard {

//! A colour as the card draws it: a light and a dark "#rrggbb" (equal for fixed colours) or a
//! design-token name in `token`, with an opacity.
struct Colour {
    QString light;
    QString dark;
    QString token;
    double opacity = 1.0;
    bool operator==(const Colour&) const = default;
};

//! One colour for both appearances.
inline Colour fixedColour(const char* hex, double opacity = 1.0)
{
    return Colour{QString::fromLatin1(hex), QString::fromLatin1(hex), {}, opacity};
}
//! A text colour with its dark-appearance counterpart, so that it stays readable on dark cards.
inline Colour pairedColour(const char* light, const char* dark)
{
    return Colour{QString::fromLatin1(light), QString::fromLatin1(dark), {}, 1.0};
}
inline Colour tokenColour(const char* name)
{
    return Colour{{}, {}, QString::fromLatin1(name), 1.0};
}

struct ChipStyle {
    QString text;
    Colour foreground;
    Colour background;
    bool operator==(const ChipStyle&) const = default;
};

//! `open` (the store's open items, in its order) when fewer than 5, else the first 4.
std::vector<DDLItem> previewItems(std::vector<DDLItem> open);
//! "还有 N 项…" when 5 or more items are open, else empty.
QString moreLine(const std::vector<DDLItem>& open);
//! "加载中…" while the first load runs with nothing shown, else "暂无临近截止".
QString emptyLine(const std::vector<DDLItem>& items, bool isLoading);
bool showsSpinner(const std::vector<DDLItem>& items, bool isLoading);
Colour urgencyColor(const DDLItem& item);
ChipStyle chipStyle(std::int64_t daysLeft);
//! "已完成「title」".
QString toastText(const DDLStore::DDLUndo& undo);

//! What the undo toast shows.
struct ToastFace {
    bool visible = false;
    QString text;
    bool refused = false; //!< a warning in place of the check mark
    bool canUndo = false;
    bool operator==(const ToastFace&) const = default;
};

//! The toast for the store's undo offer. `offeredStatus` is the status of the offered item in the
//! store now (none when the store no longer holds it); `expired` says the toast's time for this
//! offer is over; `failure` is the store's message of a status write refused while the offer
//! stands. A refused write shows its message, with "撤销" only while the item is done; an offer
//! whose item is open again without a message, or whose time is over, shows nothing.
ToastFace toastFace(const std::optional<DDLStore::DDLUndo>& offer, const std::optional<QString>& offeredStatus,
                    bool expired, const std::optional<QString>& failure);

} // namespace kovalt::ddlcard
