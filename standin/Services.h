// SPDX-License-Identifier: MIT
// What every group of routes works with: the database, the clock, the accounts and the collections.
#pragma once

#include "standin/Collection.h"
#include "standin/Database.h"
#include "standin/Documents.h"
#include "standin/ServerClock.h"
#include "standin/UserDirectory.h"

namespace kovalt::standin {

struct Services {
    Services(Database& database, const ServerClock& serverClock, UserDirectory& directory)
        : db(database)
        , clock(serverClock)
        , users(directory)
        , docs(database)
    {
    }

    Database& db;
    const ServerClock& clock;
    UserDirectory& users;
    Documents docs;
    //! The data folder ("" when none is known).
    std::string dataDir;

    // The household's shared ledger (scope: household).
    Collection financeCategories{db, "finance_categories"};
    Collection transactions{db, "transactions"};
    Collection transactionItems{db, "transaction_items"};
    Collection reviewRows{db, "review_rows"};
    Collection reconcileRules{db, "reconcile_rules"};
    Collection reconcileIgnores{db, "reconcile_ignores"};
    Collection accounts{db, "accounts"};
    Collection snapshots{db, "balance_snapshots"};
    Collection physicalAssets{db, "physical_assets"};

    // Per user (scope: user).
    Collection pending{db, "pending_items", true};
    Collection timeEntries{db, "time_entries"};
    Collection metrics{db, "body_metrics"};
    Collection diet{db, "diet_entries"};
    Collection dietFoods{db, "diet_foods", true};
    Collection dietTemplates{db, "diet_templates", true};
    Collection dietCards{db, "diet_cards", true};
    Collection fitness{db, "fitness_entries"};
    Collection deadlines{db, "deadlines", true};
    Collection mails{db, "mails"};
    Collection reports{db, "reports", true};
    Collection assetPages{db, "asset_pages", true};
};

} // namespace kovalt::standin
