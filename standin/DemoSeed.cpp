// SPDX-License-Identifier: MIT
#include "standin/DemoSeed.h"

#include "standin/Secrets.h"
#include "standin/Services.h"
#include "standin/TimeLog.h"

namespace kovalt::standin {

StartReport seedDemo(Services& s, const std::string& password, const std::string& relayToken)
{
    return s.db.transaction([&] {
        StartReport report;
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
            TimeLog(s).createDefaultCategories(ownerId);
            TimeLog(s).createDefaultCategories(memberId);
            report.seeded = true;
            owner = s.users.byId(ownerId);
        }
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
