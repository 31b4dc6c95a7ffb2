// SPDX-License-Identifier: MIT
#include "app/mail/MailChipsModel.h"

#include "core/records/MailLabels.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <utility>

namespace kovalt::mail {

QString mailboxRawValue(Mailbox box)
{
    switch (box) {
    case Mailbox::all:
        return QStringLiteral("all");
    case Mailbox::gmail:
        return QStringLiteral("gmail");
    case Mailbox::qq:
        return QStringLiteral("qq");
    case Mailbox::school:
        return QStringLiteral("school");
    }
    return {};
}

std::optional<Mailbox> mailboxFromRawValue(const QString& raw)
{
    for (const Mailbox box : kMailboxes)
        if (mailboxRawValue(box) == raw)
            return box;
    return std::nullopt;
}

QString mailboxLabel(Mailbox box)
{
    switch (box) {
    case Mailbox::all:
        return QStringLiteral("全部");
    case Mailbox::gmail:
        return QStringLiteral("Gmail");
    case Mailbox::qq:
        return QStringLiteral("QQ");
    case Mailbox::school:
        return QStringLiteral("学校");
    }
    return {};
}

MailTone mailboxTint(Mailbox box)
{
    switch (box) {
    case Mailbox::all:
        return MailTone::indigo;
    case Mailbox::gmail:
        return MailTone::gmailRed;
    case Mailbox::qq:
        return MailTone::qqBlue;
    case Mailbox::school:
        return MailTone::schoolIndigo;
    }
    return MailTone::indigo;
}

QString mailboxPillIcon(Mailbox box)
{
    return box == Mailbox::all ? QStringLiteral("tray.full") : QString();
}

QString mailboxEmptyIcon(Mailbox box)
{
    switch (box) {
    case Mailbox::all:
        return QStringLiteral("tray");
    case Mailbox::gmail:
        return QStringLiteral("envelope");
    case Mailbox::qq:
        return QStringLiteral("message");
    case Mailbox::school:
        return QStringLiteral("graduationcap");
    }
    return {};
}

std::optional<Mailbox> mailboxFrom(const QString& source)
{
    if (source == QLatin1String("gmail"))
        return Mailbox::gmail;
    if (source == QLatin1String("qq"))
        return Mailbox::qq;
    if (source == QLatin1String("zevazad") || source == QLatin1String("instructure") ||
        source == QLatin1String("canvas"))
        return Mailbox::school;
    return std::nullopt;
}

ChipFace kindChip(const QString& kind)
{
    MailTone tone = MailTone::gray500;
    if (kind == QLatin1String("deadline"))
        tone = MailTone::expense;
    else if (kind == QLatin1String("grade"))
        tone = MailTone::income;
    else if (kind == QLatin1String("announcement"))
        tone = MailTone::warning;
    return {mailKindLabel(kind), tone};
}

ChipFace sourceChip(const QString& source)
{
    const std::optional<Mailbox> box = mailboxFrom(source);
    return {mailSourceLabel(source), box ? mailboxTint(*box) : MailTone::gray400};
}

ChipFace statusDot(const QString& status)
{
    if (status == QLatin1String("new"))
        return {QStringLiteral("未读"), MailTone::indigo};
    if (status == QLatin1String("read"))
        return {QStringLiteral("已读"), MailTone::gray400};
    if (status == QLatin1String("done"))
        return {QStringLiteral("完成"), MailTone::success};
    if (status == QLatin1String("archived"))
        return {QStringLiteral("归档"), MailTone::gray300};
    return {status, MailTone::gray400};
}

ChipFace priorityChip(const QString& priority)
{
    if (priority == QLatin1String("high"))
        return {QStringLiteral("高优先"), MailTone::expense};
    if (priority == QLatin1String("medium"))
        return {QStringLiteral("中优"), MailTone::warning};
    if (priority == QLatin1String("low"))
        return {QStringLiteral("低"), MailTone::gray400};
    return {priority, MailTone::gray400};
}

QString typeLabel(const QString& type)
{
    static const std::array<std::pair<const char*, const char*>, 6> kLabels{{
        {"deadline", "截止"},
        {"grade", "成绩"},
        {"announcement", "公告"},
        {"transaction", "账单"},
        {"newsletter", "简报"},
        {"other", "其他"},
    }};
    for (const auto& [raw, label] : kLabels)
        if (type == QLatin1String(raw))
            return QString::fromUtf8(label);
    return type;
}

QString avatarInitial(const QString& sender)
{
    if (sender.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, sender);
    const qsizetype end = graphemes.toNextBoundary();
    return sender.left(end > 0 ? end : sender.size()).toUpper();
}

int avatarIndex(const QString& sender)
{
    if (sender.isEmpty())
        return 0;
    // The first code point, so a surrogate pair counts as the one character it encodes.
    const char32_t first = sender.left(2).toUcs4().value(0);
    return int(first % 6);
}

} // namespace kovalt::mail
