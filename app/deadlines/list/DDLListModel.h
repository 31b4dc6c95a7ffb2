// SPDX-License-Identifier: MIT
// What the deadlines screen draws of each deadline: the countdown chip, the urgency border, the
// source, course and kind pills, the detail labels by kind, and which of its bodies the open
// section shows. Colours are hex texts or token names (see ddlcard::Colour); the widgets map them.
#pragma once

#include "app/deadlines/dashboard/DDLDashboardModel.h"
#include "core/records/DDLDomainModels.h"

#include <optional>
#include <vector>

namespace kovalt::ddl {

using Colour = ddlcard::Colour;

//! A capsule of text: the countdown chip and the pills.
struct DDLPillFace {
    QString text;
    Colour foreground;
    Colour background;
    bool operator==(const DDLPillFace&) const = default;
};

//! The card's border: its colour and width (1.5 when overdue, else 0.5).
struct DDLBorder {
    Colour colour;
    double width = 0.5;
    bool operator==(const DDLBorder&) const = default;
};

//! One detail of the secondary row: a symbol name and its text.
struct DDLDetail {
    QString icon;
    QString text;
    bool operator==(const DDLDetail&) const = default;
};

//! The countdown chip by days left ("过期 Nd", "今天", "明天", "还剩 Nd"); none for a done item.
std::optional<DDLPillFace> countdownChip(std::int64_t daysLeft, bool isDone);
DDLBorder urgencyBorder(const DDLItem& item);
//! "Canvas" for "canvas", "RiR" for "zevazad", else "手动".
DDLPillFace sourcePill(const QString& source);
DDLPillFace kindPill(DDLKind kind);
//! The source pill, the course pill (when the course is not empty) and the kind pill.
std::vector<DDLPillFace> tagRow(const DDLItem& item);
//! The details the item's kind shows: exams their time, venue, seat and format when present;
//! assignments a non-empty note; every other kind a present time of day and a non-empty note.
//! Empty when none qualifies (the row then draws nothing).
std::vector<DDLDetail> secondaryRow(const DDLItem& item);
//! The item menu shows only on a manual card whose section lets it be edited.
bool showsMenu(const DDLItem& item, bool editable);

//! What the open section shows.
enum class DDLOpenBody { List, Spinner, Empty };
//! The list when something is open; the spinner only while loading with no deadline at all.
DDLOpenBody openBody(std::size_t openCount, std::size_t itemCount, bool isLoading);
//! "N 项".
QString openCountText(std::size_t count);
//! "已完成 (N)".
QString doneHeaderText(std::size_t count);

} // namespace kovalt::ddl
