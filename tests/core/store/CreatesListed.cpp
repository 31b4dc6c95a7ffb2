// SPDX-License-Identifier: MIT
#include "tests/core/store/CreatesListed.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/StoreBase.h"
#include "tests/support/Async.h"
#include "tests/support/Gate.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace kovalt::test {

namespace {

//! The rows a backend holds, shared by its server threads and the test.
class HeldRows {
public:
    void add(const QJsonObject& row)
    {
        const std::lock_guard lock(m_mutex);
        m_rows.append(row);
    }
    QJsonArray rows() const
    {
        const std::lock_guard lock(m_mutex);
        return m_rows;
    }

private:
    mutable std::mutex m_mutex;
    QJsonArray m_rows;
};

struct Case {
    const char* name;
    bool listAskedFirst; //!< the list was asked before the create went out
    bool storedFirst;    //!< the backend stored the create before it answered the list
    std::vector<RowPart> elsewhere; //!< rows another device added before the list was answered
    //! The store shows the create, as its placeholder or its row, at every moment; where the list
    //! holds a twin but not the created row, the store cannot tell the twin from its own.
    bool createAlwaysShown;
};

std::vector<QString> sorted(std::vector<QString> parts)
{
    std::sort(parts.begin(), parts.end());
    return parts;
}

std::size_t countOf(const std::vector<QString>& parts, const char* part)
{
    return std::size_t(std::count(parts.begin(), parts.end(), QString::fromLatin1(part)));
}

} // namespace

void runCreatesListedCases(FakeServer& server, OrvaneAPIClient& client, const CreatesListedRoutes& routes)
{
    const Case cases[] = {
        {"a list asked after the create holds the created row", false, true, {}, true},
        {"a list asked after the create holds the created row and a twin", false, true, {"twin"}, true},
        {"a list asked after the create holds the created row and another new row", false, true, {"other"}, true},
        {"a list asked after the create holds a twin, not yet the created row", false, false, {"twin"}, false},
        {"a list asked before the create is answered after the backend stored it", true, true, {}, true},
        {"a list asked before the create holds a twin", true, false, {"twin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<HeldRows>();
        held->add(routes.row("shown"));
        Gate listGate;
        Gate createGate;
        // A list answers what the backend holds when it answers; the one asked first waits.
        auto holdLists = std::make_shared<std::atomic<bool>>(false);
        auto listsAsked = std::make_shared<std::atomic<int>>(0);
        server.on("GET", routes.listPath,
                  [held, holdLists, listsAsked, body = routes.listBody, wait = listGate.waiter()](const ReceivedRequest&) {
                      const bool holding = *holdLists;
                      ++*listsAsked;
                      if (holding)
                          wait();
                      return FakeReply::json(body(held->rows()));
                  });
        auto createArrived = std::make_shared<std::atomic<bool>>(false);
        server.on("POST", routes.createPath,
                  [held, createArrived, storedFirst = c.storedFirst, stored = routes.stored,
                   wait = createGate.waiter()](const ReceivedRequest& r) {
                      const QJsonObject row = stored(QJsonDocument::fromJson(r.body).object());
                      if (storedFirst)
                          held->add(row);
                      *createArrived = true;
                      wait();
                      if (!storedFirst)
                          held->add(row);
                      return FakeReply::json(QJsonDocument(row).toJson(QJsonDocument::Compact));
                  });

        // What the store shows at each change from the create on, and whether the case's list was
        // in by then.
        std::vector<std::pair<bool, std::vector<QString>>> moments;
        bool createSent = false;
        bool listIn = false;
        const CreatesListedStore s = routes.open();
        await(s.load());
        ASSERT_EQ(s.shownRows(), std::vector<QString>{QStringLiteral("shown")});
        QObject::connect(s.store.get(), &StoreBase::changed, s.store.get(),
                         [&] {
                             if (createSent)
                                 moments.emplace_back(listIn, s.shownRows());
                         });

        std::optional<QCoro::Task<void>> askedFirst;
        if (c.listAskedFirst) {
            *holdLists = true;
            const int before = *listsAsked;
            askedFirst.emplace(s.load());
            ASSERT_TRUE(waitUntil([&] { return *listsAsked > before; }));
            *holdLists = false;
        }
        for (RowPart part : c.elsewhere)
            held->add(routes.row(part));
        createSent = true;
        s.create();
        ASSERT_TRUE(waitUntil([&] { return createArrived->load(); }));
        if (askedFirst) {
            listGate.open();
            await(std::move(*askedFirst));
        } else {
            await(s.load());
        }
        listIn = true;
        moments.emplace_back(true, s.shownRows());
        createGate.open();
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));

        std::vector<QString> expected{QStringLiteral("shown"), QStringLiteral("created")};
        for (RowPart part : c.elsewhere)
            expected.push_back(QString::fromLatin1(part));
        EXPECT_EQ(sorted(s.shownRows()), sorted(expected));
        for (std::size_t i = 0; i < moments.size(); ++i) {
            const auto& [afterList, parts] = moments[i];
            const std::size_t create = countOf(parts, "placeholder") + countOf(parts, "created");
            EXPECT_LE(create, 1u) << "the create is shown twice at change " << i;
            if (c.createAlwaysShown) {
                EXPECT_EQ(create, 1u) << "the create is not shown at change " << i;
            }
            EXPECT_EQ(countOf(parts, "shown"), 1u) << "at change " << i;
            if (!afterList)
                continue;
            for (RowPart part : c.elsewhere)
                EXPECT_EQ(countOf(parts, part), 1u) << part << " at change " << i;
        }
    }
}

} // namespace kovalt::test
