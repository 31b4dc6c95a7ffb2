// SPDX-License-Identifier: MIT
#include "tests/app/finance/CategorySheetsFixture.h"

#include <algorithm>

namespace kovalt::test {

// isVisibleTo(root) also works when the root has not been shown; it leaves out only widgets hidden
// somewhere below the root.
std::vector<QWidget*> shownInOrder(QWidget* root, const char* name)
{
    std::vector<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisibleTo(root))
            found.push_back(w);
    // findChildren follows the object tree, which need not match the layout. Global positions make
    // widgets with different parents comparable. Widgets at equal height come in no particular
    // order.
    std::sort(found.begin(), found.end(),
              [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return found;
}

std::vector<QString> rowNames(QWidget* root)
{
    std::vector<QString> names;
    for (QWidget* row : shownInOrder(root, "categoryRow"))
        names.push_back(row->accessibleName());
    return names;
}

// If two rows share a name, the upper one is returned.
QWidget* rowNamed(QWidget* root, const QString& name)
{
    for (QWidget* row : shownInOrder(root, "categoryRow"))
        if (row->accessibleName() == name)
            return row;
    return nullptr;
}

QAction* deleteActionOf(QWidget* row)
{
    // Passes a null row on as a null action, so a lookup by rowNamed can be handed in directly.
    return row ? row->findChild<QAction*>(QStringLiteral("deleteAction")) : nullptr;
}

nlohmann::json firstBody(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    for (const ReceivedRequest& r : server.requests())
        if (r.method == method && r.path == path)
            return nlohmann::json::parse(r.body.toStdString());
    // nullptr converts to a null JSON value, which equals no object, so a missing request fails
    // the caller's comparison.
    return nullptr;
}

int requestCount(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    // The list is held in a local so that begin() and end() belong to the same container.
    const auto requests = server.requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const ReceivedRequest& r) { return r.method == method && r.path == path; }));
}

void serveCategoryLedger(FakeServer& server, const QByteArray& categories)
{
    server.on("GET", "/finance/categories", FakeReply::json(categories));
    // The rest of the ledger answers with empty data in the shape of each route: a bare array, or
    // an object with items and a count for pending.
    server.on("GET", "/finance/transactions", FakeReply::json("[]"));
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    server.on("GET", "/finance/accounts", FakeReply::json("[]"));
}

} // namespace kovalt::test
