// SPDX-License-Identifier: MIT
#include "standin/DietBook.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Money.h"

namespace kovalt::standin {

// Keeps the diet log: it stores entries, sums their nutrients and turns a confirmed meal card into
// one entry. These six keys drive the zero totals, the sums and the copying of a card's figures,
// so a key added here must also be present in each card line. commitCard folds the lines into a
// single entry, stores it through addEntry and then records the entry's id on the card.
const char* const DietBook::kNutrients[6] = {"calories_kcal", "protein_g", "carb_g", "fat_g", "fiber_g", "sodium_mg"};

Json DietBook::addEntry(std::int64_t user, Json fields)
{
    if (!dates::parseDay(fields.value("date", std::string())))
        badInput("日期应为 yyyy-MM-dd");
    if (!fields.contains("source"))
        fields["source"] = "manual";
    fields["created_at"] = s.clock.stamp();
    const std::int64_t id = s.diet.insert(user, fields);
    return s.diet.get(user, id, "饮食记录");
}

std::vector<Json> DietBook::day(std::int64_t user, const std::string& date) const
{
    return s.diet.list(user, {"date = ?", {date}, "id"});
}

Json DietBook::zeroTotals()
{
    Json t = Json::object();
    for (const char* key : kNutrients)
        t[key] = 0.0;
    return t;
}

Json DietBook::totals(const std::vector<Json>& entries)
{
    Json t = zeroTotals();
    // Rounded after each addition, so the running sums stay at cents.
    for (const auto& e : entries)
        for (const char* key : kNutrients)
            t[key] = cents(t[key].get<double>() + e.value(key, 0.0));
    return t;
}

Json DietBook::commitCard(std::int64_t user, const Json& card)
{
    const std::string id = card["id"];
    // The entry_id kept on the stored card is what makes a repeated commit return the first entry.
    if (const auto known = s.dietCards.findKey(user, id)) {
        if (known->contains("entry_id"))
            return s.diet.get(user, (*known)["entry_id"].get<std::int64_t>(), "饮食记录");
    }
    Json entry{{"date", card["date"]}, {"meal", card["meal"]}, {"source", "llm_estimate"}};
    std::string names;
    std::string amounts;
    Json sums = zeroTotals();
    for (const auto& line : card["line_items"]) {
        names += (names.empty() ? "" : "、") + line["food_name"].get<std::string>();
        amounts += (amounts.empty() ? "" : "、") + line["quantity_desc"].get<std::string>();
        for (const char* key : kNutrients)
            sums[key] = cents(sums[key].get<double>() + line["nutrition"][key].get<double>());
        // One line from another source is enough to replace the estimate mark; with several, the
        // last one wins.
        if (line["source"] != "llm_estimate")
            entry["source"] = line["source"];
    }
    // Checked before anything is written.
    if (names.empty())
        badInput("卡片没有食物，无法记录");
    entry["food_name"] = names;
    entry["quantity_desc"] = amounts;
    for (const char* key : kNutrients)
        entry[key] = sums[key];
    entry["notes"] = card["raw_text"];
    const Json stored = addEntry(user, entry);

    Json committed = card;
    committed["status"] = "committed";
    committed["entry_id"] = stored["id"];
    // The card comes from the request and may not be stored yet, so it is either replaced or
    // inserted under its id.
    if (s.dietCards.findKey(user, id))
        s.dietCards.replaceKey(user, id, committed);
    else
        s.dietCards.insert(user, committed, id);
    return stored;
}

} // namespace kovalt::standin
