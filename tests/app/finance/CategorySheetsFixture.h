// SPDX-License-Identifier: MIT
// What the category sheet and the categories screen show, read the way a person reads them:
// visible rows and sections from top to bottom.
#pragma once

#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/kit/KitFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <vector>

namespace kovalt::test {

//! Visible widgets named `name` under `root`, from top to bottom.
std::vector<QWidget*> shownInOrder(QWidget* root, const char* name);
//! The accessible names of the visible rows named "categoryRow".
std::vector<QString> rowNames(QWidget* root);
//! The visible row of that category name, or null.
QWidget* rowNamed(QWidget* root, const QString& name);
//! The row's delete action (its context menu's one entry).
QAction* deleteActionOf(QWidget* row);
//! The body of the first request to `path` with `method`, parsed; null JSON when none came.
nlohmann::json firstBody(const FakeServer& server, const QByteArray& method, const QByteArray& path);
int requestCount(const FakeServer& server, const QByteArray& method, const QByteArray& path);

//! A scripted backend that serves `categories` as the ledger's list, and an empty ledger.
void serveCategoryLedger(FakeServer& server, const QByteArray& categories);

} // namespace kovalt::test
