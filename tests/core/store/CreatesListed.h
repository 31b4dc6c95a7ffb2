// SPDX-License-Identifier: MIT
// A create whose answer the backend holds while it answers a list of the same rows: the backend
// stores the new row when the create arrives, so the list can hold it under an id the store does
// not know yet. Every store that shows a placeholder for a create runs the same cases.
#pragma once

#include "tests/support/FakeServer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace kovalt {
class OrvaneAPIClient;
class StoreBase;
} // namespace kovalt

namespace kovalt::test {

//! The rows of the fixture, by their part in a case:
//! - "shown": shown before the create, with every field the create sends;
//! - "twin": another device's row with those same fields, new to the store;
//! - "other": another device's row of other fields, new to the store;
//! - "created": the row the backend stores for the create;
//! - "placeholder": what the store shows for the create until its answer.
using RowPart = const char*;

//! One store under the cases, made afresh for each.
struct CreatesListedStore {
    std::shared_ptr<StoreBase> store;
    std::function<void()> create;                    //!< sends the create with the "twin"'s fields
    std::function<QCoro::Task<void>()> load;         //!< one load of the list
    std::function<std::vector<QString>()> shownRows; //!< each shown row's part, in any order
};

//! The backend side of a store's cases.
struct CreatesListedRoutes {
    QByteArray listPath;   //!< answered to GET
    QByteArray createPath; //!< answered to POST
    //! The body of a list answer holding `rows`.
    std::function<QByteArray(const QJsonArray& rows)> listBody;
    //! The fixture's row of `part` ("shown", "twin" or "other").
    std::function<QJsonObject(RowPart part)> row;
    //! The row the backend stores for a create's body.
    std::function<QJsonObject(const QJsonObject& posted)> stored;
    //! A new store, with nothing loaded.
    std::function<CreatesListedStore()> open;
};

//! Runs every case: at no moment does the store show the create twice, nor leave out a row a
//! list gave it, and once the create's answer is in it shows each row once.
void runCreatesListedCases(FakeServer& server, OrvaneAPIClient& client, const CreatesListedRoutes& routes);

} // namespace kovalt::test
