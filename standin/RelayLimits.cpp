// SPDX-License-Identifier: MIT
#include "standin/RelayLimits.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Services.h"
#include "standin/User.h"

#include <QFileInfo>
#include <QString>

namespace kovalt::standin::relaylimits {

namespace {

// Decides whether a user's text may go on to the relay: a marker file, the text's length and the
// day's call count are checked in turn, and the call is counted only when all three pass.
// codePoints counts the bytes that are not UTF-8 continuation bytes, so the three bytes of "饭"
// count as one.
std::size_t codePoints(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

void admit(Services& s, const User& user, const std::string& text)
{
    if (!s.dataDir.empty() && QFileInfo::exists(QString::fromStdString(s.dataDir) + QStringLiteral("/brellin-disable")))
        fail(503, "brellin 已紧急停用：删除 brellin-disable 后恢复");
    if (codePoints(text) > kLongestEntry)
        fail(504, "claude CLI 在 55 秒内没有解析完这段文字");
    const std::string day = dates::dayText(s.clock.today());
    const auto rows = s.db.query("SELECT calls FROM relay_calls WHERE user_id = ? AND day = ?", {user.id, day});
    const std::int64_t calls = rows.empty() ? 0 : rows.front().integer(0);
    if (calls >= kDailyCalls)
        fail(429, "今日 " + std::to_string(kDailyCalls) + " 次 claude 调用已用完，明天 0 点（墨尔本时间）恢复");
    // The first call of a day inserts a row with 1 and later ones add to it, which needs a unique
    // key on user_id and day.
    s.db.run("INSERT INTO relay_calls(user_id, day, calls) VALUES(?, ?, 1) "
             "ON CONFLICT(user_id, day) DO UPDATE SET calls = calls + 1",
             {user.id, day});
}

} // namespace kovalt::standin::relaylimits
