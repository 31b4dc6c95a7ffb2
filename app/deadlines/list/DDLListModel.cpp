// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLListModel.h"

namespace kovalt::ddl {

using ddlcard::fixedColour;
using ddlcard::pairedColour;
using ddlcard::tokenColour;

namespace {

// A missing value and an empty string count alike here. Presence is tested first because
// dereferencing an empty optional is undefined.
bool ddlNonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The magnitude of a day count, exact even for the most negative value.
QString ddlDayCount(std::int64_t n)
{
    // The sign is dropped in unsigned arithmetic, which wraps instead of overflowing: -3 becomes
    // 2^64 - 3, and 0 minus that is 3. Negating the signed value would overflow for the minimum,
    // which here gives 9223372036854775808.
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return QString::number(magnitude);
}

} // namespace

// DDLSectionModel::rowFor keeps the chip while the item compares equal, so the result must depend
// on the arguments alone; a clock read here would go stale. The tests run in ascending order and
// each relies on the returns before it: `n <= 3` sees only 2 and 3, `n <= 7` only 4 to 7.
std::optional<DDLPillFace> countdownChip(std::int64_t n, bool isDone)
{
    if (isDone)
        return std::nullopt;
    // Built before the sign is known, but used only from 2 days up; for -2 the next branch makes
    // its own text, "过期 2d".
    const QString left = QStringLiteral("还剩 ") + ddlDayCount(n) + QLatin1Char('d');
    if (n < 0)
        return DDLPillFace{QStringLiteral("过期 ") + ddlDayCount(n) + QLatin1Char('d'),
                           pairedColour("#c00000", "#ff6b66"),
                           fixedColour("#ff3b30", 0.13)};
    if (n == 0)
        return DDLPillFace{QStringLiteral("今天"), pairedColour("#c00000", "#ff6b66"), fixedColour("#ff3b30", 0.13)};
    if (n == 1)
        return DDLPillFace{QStringLiteral("明天"), pairedColour("#c77800", "#ffb340"), fixedColour("#ff9500", 0.15)};
    if (n <= 3)
        return DDLPillFace{left, pairedColour("#c77800", "#ffb340"), fixedColour("#ff9500", 0.15)};
    if (n <= 7)
        return DDLPillFace{left, pairedColour("#1a7a3e", "#4ade80"), fixedColour("#34c759", 0.14)};
    return DDLPillFace{left, tokenColour("gray500"), tokenColour("gray100")};
}

DDLBorder urgencyBorder(const DDLItem& item)
{
    // Tested first so that a finished deadline stays grey even when its due day has passed.
    if (item.isDone())
        return {tokenColour("gray200"), 0.5};
    // Must come before the `<= 3` test, which -1 would also meet and so get the thinner orange
    // border.
    if (item.days_left < 0)
        return {fixedColour("#ff3b30", 0.4), 1.5};
    if (item.days_left <= 3)
        return {fixedColour("#ff9500", 0.35), 0.5};
    return {tokenColour("gray200"), 0.5};
}

DDLPillFace sourcePill(const QString& source)
{
    // The match is exact and case-sensitive, so any other spelling falls through to the last pill.
    if (source == QLatin1String("canvas"))
        return {QStringLiteral("Canvas"), fixedColour("#e31e24"), fixedColour("#e31e24", 0.1)};
    if (source == QLatin1String("zevazad"))
        return {QStringLiteral("RiR"), pairedColour("#003b7a", "#60a5fa"), fixedColour("#003b7a", 0.1)};
    return {QStringLiteral("手动"), tokenColour("indigo"), tokenColour("indigoSoft")};
}

DDLPillFace kindPill(DDLKind kind)
{
    switch (kind) {
    case DDLKind::Assignment:
        return {displayName(kind), tokenColour("gray600"), tokenColour("gray100")};
    case DDLKind::Exam:
        return {displayName(kind), pairedColour("#a84500", "#FB923C"), fixedColour("#ff6b1a", 0.12)};
    case DDLKind::Personal:
        return {displayName(kind), pairedColour("#1a5a7a", "#38bdf8"), fixedColour("#0ea5e9", 0.12)};
    case DDLKind::Milestone:
        return {displayName(kind), pairedColour("#5a1a7a", "#c084fc"), fixedColour("#a855f7", 0.12)};
    }
    // Reached only by a value outside the four enumerators; it gets the same face as Personal.
    return {displayName(DDLKind::Personal), pairedColour("#1a5a7a", "#38bdf8"), fixedColour("#0ea5e9", 0.12)};
}

std::vector<DDLPillFace> tagRow(const DDLItem& item)
{
    std::vector<DDLPillFace> pills{sourcePill(item.source)};
    if (ddlNonEmpty(item.course))
        pills.push_back({*item.course, tokenColour("gray600"), tokenColour("gray100")});
    pills.push_back(kindPill(item.ddlKind()));
    return pills;
}

std::vector<DDLDetail> secondaryRow(const DDLItem& item)
{
    std::vector<DDLDetail> out;
    // Lets a set but empty string through, giving a detail with an icon and no text; `nonEmpty`
    // below drops it.
    auto present = [&out](const char* icon, const std::optional<QString>& field) {
        if (field)
            out.push_back({QString::fromLatin1(icon), *field});
    };
    auto nonEmpty = [&out](const char* icon, const std::optional<QString>& field) {
        if (ddlNonEmpty(field))
            out.push_back({QString::fromLatin1(icon), *field});
    };
    // The order of the calls is the order of the details. An exam's note is not among them.
    switch (item.ddlKind()) {
    case DDLKind::Exam:
        present("clock", item.exam_time);
        present("mappin", item.venue);
        present("ticket", item.seat);
        present("doc.text", item.exam_format);
        break;
    case DDLKind::Assignment:
        nonEmpty("note.text", item.note);
        break;
    case DDLKind::Personal:
    case DDLKind::Milestone:
        present("clock", item.time_of_day);
        nonEmpty("note.text", item.note);
        break;
    }
    return out;
}

bool showsMenu(const DDLItem& item, bool editable)
{
    return editable && item.isManual();
}

DDLOpenBody openBody(std::size_t openCount, std::size_t itemCount, bool isLoading)
{
    // Checked before loading, so a refresh keeps open deadlines on screen.
    if (openCount > 0)
        return DDLOpenBody::List;
    // With 0 open of 5 items, loading still gives Empty, since the 5 are already known.
    if (isLoading && itemCount == 0)
        return DDLOpenBody::Spinner;
    return DDLOpenBody::Empty;
}

QString openCountText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 项");
}

QString doneHeaderText(std::size_t count)
{
    return QStringLiteral("已完成 (") + QString::number(count) + QLatin1Char(')');
}

} // namespace kovalt::ddl
