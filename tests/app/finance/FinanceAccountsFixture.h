// SPDX-License-Identifier: MIT
// The finance account screens against a finance store whose client talks to a scripted server,
// with the application's fonts, a light appearance and an English locale for grouped amounts.
#pragma once

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/finance/FinanceFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QWidget>

namespace kovalt::test {

//! One account row as the backend sends it.
inline QByteArray accountRow(int id, const char* name, const char* owner, const char* currency, int sortOrder,
                             double balance, std::optional<double> baseline = std::nullopt)
{
    QJsonObject o{{"id", id},
                  {"name", QString::fromUtf8(name)},
                  {"kind", "bank"},
                  {"currency", currency},
                  {"owner", QString::fromUtf8(owner)},
                  {"icon", ""},
                  {"color", "#4F46E5"},
                  {"capture_hint", "manual"},
                  {"sort_order", sortOrder},
                  {"system_balance", balance},
                  {"has_baseline", baseline.has_value()}};
    if (baseline) {
        o.insert("baseline", *baseline);
        o.insert("baseline_date", "2026-03-05");
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QByteArray list(std::initializer_list<QByteArray> rows)
{
    QByteArray out = "[";
    for (const QByteArray& r : rows)
        out += (out.size() > 1 ? "," : "") + r;
    return out + "]";
}

//! The JSON body of a request.
inline QJsonObject bodyOf(const ReceivedRequest& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

//! Text arriving as an input method commits it (the way Chinese is typed).
inline void commitText(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

class FinanceScreenTest : public FinanceTest {
protected:
    FinanceScreenTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    //! Serves `accounts` as the account model and loads it into the store.
    void loadAccounts(const QByteArray& accounts)
    {
        serveAccountModel(accounts);
        await(store->refreshAccountModel(QStringLiteral("2026-03"), false));
    }

    //! Light and dark grabs as build/screenshots/finance/<name>-light|dark.png.
    static void screenshots(QWidget& widget, const QString& name, QSize size = {})
    {
        for (const bool dark : {false, true})
            screenshot(&widget, QStringLiteral("finance"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       ShotOptions{dark, 1.0, size});
        Theme::shared().setOverride(Appearance::Light);
    }

    std::unique_ptr<FinanceStore> store = makeStore();
};

} // namespace kovalt::test
