// SPDX-License-Identifier: MIT
#include "standin/DemoSeed.h"

#include "standin/DemoSeedParts.h"
#include "standin/Dates.h"
#include "standin/Money.h"
#include "standin/PendingBook.h"
#include "standin/Secrets.h"
#include "standin/Services.h"
#include "standin/TimeLog.h"

namespace kovalt::standin {

namespace demo {

// Builds the demo household inside one database transaction and reports which secrets had to be
// generated. seedDemo creates two bound accounts, fills their records through the demo seeders and
// then settles the relay token, a step that also runs when the accounts already exist. One random
// generator passes through the seeders that need chance, so the order of their calls is part of
// the result. The two helpers here turn its draws into rounded amounts and yes-or-no choices.
double between(Random& random, double low, double high)
{
    return cents(std::uniform_real_distribution<double>(low, high)(random));
}

// The draw starts at 0 and the comparison is strict, so a probability of 0 never comes true. Each
// call advances the shared generator whatever the outcome.
bool chance(Random& random, double probability)
{
    return std::uniform_real_distribution<double>(0, 1)(random) < probability;
}

} // namespace demo

StartReport seedDemo(Services& s, const std::string& password, const std::string& relayToken, std::int64_t transactions,
                     std::int64_t pendingSegments)
{
    return s.db.transaction([&] {
        StartReport report;
        // The account name marks a seeded database: once it exists, the password and both counts
        // have no effect and only the token step runs.
        auto owner = s.users.byName("owner");
        if (!owner) {
            std::string pw = password;
            if (pw.empty()) {
                pw = secrets::newPassword();
                report.generatedDemoPassword = pw;
            }
            const auto ownerId = s.users.create("owner", "林知远", pw, "Arvel");
            const auto memberId = s.users.create("member", "周若溪", pw, "Selka");
            s.users.bind(ownerId, memberId);
            // Read again after the bind, so that the seeders get the stored record; the token step
            // below needs it set on this path too.
            owner = s.users.byId(ownerId);
            const User member = *s.users.byId(memberId);
            TimeLog(s).createDefaultCategories(ownerId);
            TimeLog(s).createDefaultCategories(memberId);

            // Fixed seeds: the same demo month every time, dated back from the server's today.
            const QDate today = s.clock.today();
            // An extra draw in one seeder, or a changed order of calls, shifts the values of those
            // that follow.
            demo::Random random(20240601);
            demo::seedLedger(s, *owner, member, today, transactions, random);
            demo::seedTime(s, *owner, today, 30, false, random);
            demo::seedTime(s, member, today, 14, true, random);
            demo::seedPendingSegments(s, *owner, today, pendingSegments, random);
            // The body and diet pages count the days of the machine they run on, the one beside the
            // stand-in in the demo: their records end on that day, not on the household's.
            const QDate deviceToday = s.clock.now().toLocalTime().date();
            demo::seedBody(s, *owner, deviceToday, 30, 72.4, random);
            demo::seedBody(s, member, deviceToday, 30, 54.8, random);
            demo::seedDiet(s, *owner, deviceToday, 30, random);
            demo::seedDiet(s, member, deviceToday, 14, random);
            demo::seedInbox(s, *owner, today, true);
            demo::seedInbox(s, member, today, false);
            demo::seedServers(s, *owner);
            // Created before the chat, which is given this entry's id.
            const Json coffee = PendingBook(s).create(owner->id, "finance",
                                  Json{{"amount", 5.5}, {"currency", "AUD"}, {"category", "餐饮"}, {"description", "Flat white"},
                                       {"description_cn", "咖啡"}, {"date", dates::dayText(today)}, {"spender", "Arvel"}, {"note", ""}},
                                  std::string("default"), std::string("咖啡 5.5"));
            demo::seedChat(s, *owner, coffee.at("id").get<std::string>());
            demo::seedReports(s, *owner, today);
            demo::seedReports(s, member, today);
            report.seeded = true;
        }
        // A given token is added on every such start; one is generated, and reported, only while
        // no token exists.
        if (!relayToken.empty()) {
            s.users.addRelayToken(owner->id, relayToken);
        } else if (!s.users.hasRelayTokens()) {
            const std::string token = secrets::newToken();
            s.users.addRelayToken(owner->id, token);
            report.generatedRelayToken = token;
        }
        return report;
    });
}

} // namespace kovalt::standin
