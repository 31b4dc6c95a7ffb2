// SPDX-License-Identifier: MIT
// Everything the pending card shows, derived from the item's domain, status and payload (and the
// caller's old values for an update): header, badge, headline, tag, account chip, confirm button,
// detail rows, changed fields, split list and diet lines. QtCore only.
#pragma once

#include "app/kit/text/FixedDecimals.h"
#include "core/client/PendingItem.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

//! A colour of the card named by what it means; the widget turns it into a design colour.
enum class CardTone { Expense, Indigo, Intake, Warning, Success, Gray500 };

//! The payload number of a value: an integer (as a double) or a double.
std::optional<double> numberOf(const AnyCodableValue* value);

struct PendingDietLine {
    QString name;
    QString quantity;
    QString source;
    std::optional<double> confidence;
    double calories = 0;
    double protein = 0;
    double carb = 0;
    double fat = 0;
    double fiber = 0;
    double sodium = 0;
};

struct PendingDietTotals {
    double calories = 0;
    double protein = 0;
    double carb = 0;
    double fat = 0;
    double fiber = 0;
    double sodium = 0;
};

class PendingCardModel {
public:
    using Row = std::pair<QString, QString>;
    using OldValues = std::map<QString, QString>;

    explicit PendingCardModel(PendingItem item, std::optional<OldValues> oldValues = std::nullopt);

    const PendingItem& item() const { return m_item; }
    const std::optional<OldValues>& oldValues() const { return m_oldValues; }

    //! The payload's `_kind` string, or "create".
    QString kind() const;
    bool isPending() const { return m_item.status == u"pending"; }
    //! The edit button: kind exactly "create", domain not "diet".
    bool showsEdit() const;

    CardTone accentColor() const;
    QString headerVerb() const;
    QString domainLabel() const;
    QString recordIdLabel() const;
    //! Verb, " · " and domain label, upper-cased as shown.
    QString headerText() const;
    std::pair<QString, CardTone> statusBadge() const;
    QString headlineText() const;
    std::optional<QString> secondaryTag() const;
    std::optional<QString> accountDisplay() const;
    QString confirmIcon() const;
    QString confirmLabel() const;
    CardTone confirmBackground() const;

    std::vector<Row> kvRows() const;
    std::vector<Row> mutationChangeFields() const;
    QString changeLabel(const QString& newValue, const QString& key) const;
    std::vector<std::pair<QString, double>> splitItems() const;

    std::vector<PendingDietLine> dietLines() const;
    PendingDietTotals dietTotals() const;
    QString dietMacroLine() const;
    std::optional<QString> dietSourceLine() const;
    QStringList dietMissingFields() const;
    QString dietMealLabel() const;

    //! A non-empty string value under `key`.
    std::optional<QString> stringField(const QString& key) const;
    std::optional<double> numberField(const QString& key) const;

    //! Two fraction digits with the locale's grouping and decimal characters.
    static QString formattedAmount(double value);
    static QString formatMinutes(double value);
    static QString kindLabel(const QString& kind);
    static QString ownerLabel(const QString& owner);
    static QString fieldLabel(const QString& key);

private:
    const AnyCodableValue* value(const QString& key) const;

    PendingItem m_item;
    std::optional<OldValues> m_oldValues;
};

} // namespace kovalt
