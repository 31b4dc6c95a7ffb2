// SPDX-License-Identifier: MIT
// The domains of the demo data; each writes a month of records dated back from `today`.
#pragma once

#include "standin/Services.h"
#include "standin/User.h"

#include <QDate>

#include <random>

namespace kovalt::standin::demo {

using Random = std::mt19937;

//! A value in [low, high], rounded to cents.
double between(Random& random, double low, double high);
bool chance(Random& random, double probability);

//! With `totalTransactions` above the month's own rows, the ledger is filled up to that many.
void seedLedger(Services& s, const User& owner, const User& member, const QDate& today, std::int64_t totalTransactions,
                Random& random);
void seedTime(Services& s, const User& user, const QDate& today, int days, bool student, Random& random);
void seedBody(Services& s, const User& user, const QDate& today, int days, double weight, Random& random);
void seedDiet(Services& s, const User& user, const QDate& today, int days, Random& random);
void seedInbox(Services& s, const User& user, const QDate& today, bool owner);
//! The demo newsletter's HTML: a table, an inline image, an image, a style sheet and a frame at
//! `remoteBase` (an http address), https and mailto links, a javascript: link and a script.
std::string demoNewsletterHtml(const std::string& remoteBase);
//! The PNG the demo newsletter's banner image loads: 480 × 120, two bands of the design's colours.
std::string demoNewsletterBanner();
void seedServers(Services& s, const User& owner);
void seedReports(Services& s, const User& user, const QDate& today);
void seedChat(Services& s, const User& owner, const std::string& coffeePendingId);
//! With `totalSegments` above the user's unconfirmed segments, more captured segments are added,
//! day by day back from yesterday, until that many wait to be confirmed.
void seedPendingSegments(Services& s, const User& user, const QDate& today, std::int64_t totalSegments, Random& random);

} // namespace kovalt::standin::demo
