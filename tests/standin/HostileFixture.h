// SPDX-License-Identifier: MIT
// What a hostile client sends, and how to see that it got nowhere: each attempt is refused with a
// 4xx and a detail, and afterwards the server still answers every read of `state` as before.
#pragma once

#include "tests/standin/StandinFixture.h"

#include <functional>
#include <vector>

namespace kovalt::standin::test {

class HostileFixture : public StandinFixture {
protected:
    struct Attempt {
        std::string name;
        std::function<Reply()> send;
        int status;
    };

    //! The answers to `paths` (GET, as `token`), all of which must succeed.
    Json answers(const std::vector<std::string>& paths, const std::string& token)
    {
        Json state = Json::object();
        for (const auto& path : paths) {
            const Reply r = get(path, token);
            EXPECT_EQ(r.status, 200) << path << ": " << r.text.substr(0, 200);
            state[path] = r.json();
        }
        return state;
    }

    //! What the owner's ledger and the agent's pending items show.
    Json ledgerState()
    {
        return answers({"/finance/transactions", "/pending?status=pending", "/finance/summary?month=2025-03",
                        "/finance/trend?granularity=month", "/analysis/finance?start=2025-03-01&end=2025-03-31"},
                       owner);
    }

    void expectRefusedAndNothingStored(const std::vector<Attempt>& attempts, const std::function<Json()>& state)
    {
        Json before = state();
        for (const auto& a : attempts) {
            const Reply r = a.send();
            EXPECT_EQ(r.status, a.status) << a.name << ": " << r.text.substr(0, 200);
            EXPECT_FALSE(r.detail().empty()) << a.name << ": " << r.text.substr(0, 200);
            // Compared with the state just before, so one attempt that got through is named alone.
            Json after = state();
            EXPECT_TRUE(after == before) << a.name << " stored something";
            before = std::move(after);
        }
    }
};

} // namespace kovalt::standin::test
