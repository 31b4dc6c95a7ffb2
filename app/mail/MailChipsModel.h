// SPDX-License-Identifier: MIT
// The mailboxes a mail is filed under and what each small piece of a mail shows: the kind,
// source, status, priority and type chips and the sender's avatar. Colours are roles (MailTone);
// the widgets map them to DSColor and MailboxPalette.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kovalt::mail {

//! The colours the mail screens name.
enum class MailTone {
    indigo,
    indigoSoft,
    gray100,
    gray300,
    gray400,
    gray500,
    gray600,
    expense,
    income,
    warning,
    success,
    gmailRed,
    qqBlue,
    schoolIndigo,
};

//! The pills of the filter bar, in this order.
enum class Mailbox { all, gmail, qq, school };
inline constexpr std::array<Mailbox, 4> kMailboxes{Mailbox::all, Mailbox::gmail, Mailbox::qq, Mailbox::school};

//! "all", "gmail", "qq", "school".
QString mailboxRawValue(Mailbox box);
//! Exactly one of the four raw values; none for any other text.
std::optional<Mailbox> mailboxFromRawValue(const QString& raw);
//! "全部", "Gmail", "QQ", "学校".
QString mailboxLabel(Mailbox box);
MailTone mailboxTint(Mailbox box);
//! The symbol of the "全部" pill; the others show a dot in their tint (empty text).
QString mailboxPillIcon(Mailbox box);
//! The symbol of the empty list of the mailbox.
QString mailboxEmptyIcon(Mailbox box);
//! The mailbox a mail's source files it under, compared exactly: "gmail", "qq", and "zevazad",
//! "instructure" or "canvas" (school). Never `all`; none for any other source.
std::optional<Mailbox> mailboxFrom(const QString& source);

//! The text of a chip and its colour.
struct ChipFace {
    QString text;
    MailTone tone;
    bool operator==(const ChipFace&) const = default;
};

//! "邮件", "截止", "成绩", "公告" in their colours; any other kind raw in gray500.
ChipFace kindChip(const QString& kind);
//! The source's label in its mailbox's tint, gray400 outside every mailbox.
ChipFace sourceChip(const QString& source);
//! "未读", "已读", "完成", "归档" in their colours; any other status raw in gray400.
ChipFace statusDot(const QString& status);
//! "高优先", "中优", "低" in their colours; any other priority raw in gray400.
ChipFace priorityChip(const QString& priority);
//! The label of an analysis type ("截止", "成绩", "公告", "账单", "简报", "其他"), else raw; its
//! chip is always gray600 on gray100.
QString typeLabel(const QString& type);

//! The first user-perceived character of the sender, upper-cased; empty for an empty sender.
QString avatarInitial(const QString& sender);
//! The avatar palette's index (0–5): the sender's first code point modulo 6; 0 when empty.
int avatarIndex(const QString& sender);

} // namespace kovalt::mail
