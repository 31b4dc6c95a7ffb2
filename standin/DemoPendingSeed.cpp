// SPDX-License-Identifier: MIT
// `--pending-segments N`: the owner's captured segments still waiting to be confirmed, filled up to N
// with what the capture agent sends over ordinary days, back from yesterday, so the confirmation
// screens can be tried at size.
#include "standin/DemoSeedParts.h"

#include "standin/Dates.h"
#include "standin/TimeLog.h"

#include <optional>

namespace kovalt::standin::demo {

void seedPendingSegments(Services& s, const User& user, const QDate& today, std::int64_t totalSegments, Random& random)
{
    struct Kind {
        const char* activity;
        const char* note;
        std::optional<std::int64_t> category;
    };
    // Editors, browsers with and without titles, office documents, messaging, video, the laptop
    // away, this application and the login window, with the categories the agent has learned.
    static const Kind kKinds[] = {
        {"Xcode · Kovalt.xcodeproj", R"({"Xcode": 93, "Terminal": 7})", 1},
        {"Visual Studio Code", R"({"Visual Studio Code": 71, "Terminal": 29})", std::nullopt},
        {"Google Chrome", R"({"Google Chrome": 100})", std::nullopt},
        {"Google Chrome · GitHub", R"({"Google Chrome": 100})", 1},
        {"Microsoft Word · MGMT90141 essay.docx", R"({"Microsoft Word": 88, "Safari": 12})", std::nullopt},
        {"Microsoft Word", R"({"Microsoft Word": 100})", std::nullopt},
        {"微信", R"({"微信": 80, "Safari": 20})", std::nullopt},
        {"微信 · 项目群", R"({"微信": 100})", std::nullopt},
        {"抖音", R"({"抖音": 96, "空闲": 4})", 7},
        {"YouTube", R"({"Safari": 100})", std::nullopt},
        {"离屏", R"({})", std::nullopt},
        {"Terminal", R"({"Terminal": 100})", 1},
        {"Obsidian · 周计划", R"({"Obsidian": 100})", 11},
        {"Slack", R"({"Slack": 100})", std::nullopt},
        {"Kovalt", R"({"Kovalt": 100})", std::nullopt},
        {"loginwindow", R"({"loginwindow": 100})", std::nullopt},
    };
    const auto waiting = s.db.query("SELECT COUNT(*) FROM time_entries WHERE scope = ? AND confirmed = 0", {user.id});
    const std::int64_t extra = std::max<std::int64_t>(0, totalSegments - waiting.front().integer(0));
    TimeLog log(s);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kKinds) - 1);
    std::uniform_int_distribution<int> length(3, 25);
    std::uniform_int_distribution<int> gap(0, 2);
    int back = 1;
    int minute = 8 * 60;
    Json previous;
    for (std::int64_t i = 0; i < extra; ++i) {
        const int minutes = length(random);
        if (minute + minutes >= 23 * 60) {
            ++back;
            minute = 8 * 60;
        }
        Json entry;
        if (i % 37 == 36 && !previous.is_null()) {
            entry = previous; // the agent sent the segment before it again
        } else {
            const Kind& kind = kKinds[pick(random)];
            entry = Json{{"date", dates::dayText(today.addDays(-back))},
                         {"start_time", dates::clockText(minute)},
                         {"end_time", dates::clockText(minute + minutes)},
                         {"activity", kind.activity},
                         {"source", "tarnix"},
                         {"confirmed", 0},
                         {"raw_note", kind.note}};
            if (kind.category)
                entry["category_id"] = *kind.category;
            minute += minutes + gap(random);
        }
        log.addEntry(user.id, entry);
        previous = entry;
    }
}

} // namespace kovalt::standin::demo
