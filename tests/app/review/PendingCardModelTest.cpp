// SPDX-License-Identifier: MIT
// What the pending card derives from an item: header, badge, headline, tag, chip, rows, changed
// fields, splits and diet lines, over small JSON payloads.
#include "app/review/PendingCardModel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Feeds small JSON payloads to the pending card's model and compares the texts, tones and rows it
// derives. An item is built from domain, payload and status, a model is made from it, and its
// getters are read; the payload's "_kind" selects between creation, update and deletion. Amounts
// are formatted by the default locale, so the fixture fixes it around each test. Payloads with
// wrong types, empty strings and absent keys show what the model skips.
PendingItem itemOf(const char* domain, const char* payload, const char* status = "pending")
{
    PendingItem item;
    item.id = QStringLiteral("p1");
    item.domain = QString::fromUtf8(domain);
    item.status = QString::fromUtf8(status);
    // Decoding from text gives the model whole numbers, fractions and wrong types just as JSON
    // delivers them. The payload has to be a JSON object.
    item.payload = decode<AnyDict>(QByteArray(payload));
    return item;
}

using Rows = std::vector<std::pair<QString, QString>>;

// One payload and all that the card shows for it. An empty tag or chip means the model must return
// none, and the rows are compared whole, order included.
struct CardCase {
    const char* name;
    const char* domain;
    const char* payload;
    const char* header;
    const char* headline;
    std::optional<const char*> tag;
    std::optional<const char*> chip;
    CardTone accent;
    Rows rows;
};

class PendingCardModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process, so the former one is kept and put back
        // after the test.
        m_locale = QLocale();
        // US English gives the grouping and decimal point the tables expect, as in 1,234.50.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

TEST_F(PendingCardModelTest, HeaderHeadlineTagChipAndRowsFollowDomainAndKind)
{
    // A chip appears for finance creations only: an account named in the payload wins, otherwise
    // the currency picks one, and without either there is none. Ids must be numbers: 42.9 is cut
    // to 42, while the string "12" leaves the header without a number. Diet lines without a food
    // name count for nothing, so 10 g of protein shows as P 0g. With names, 520.5 + 140 = 660.5
    // kcal shows as 661. Empty strings and elements of the wrong type, such as the 3 among the
    // missing fields, make no row.
    const std::vector<CardCase> cases{
        {"seeded coffee", "finance",
         R"({"amount":5.5,"currency":"AUD","category":"餐饮","description":"Flat white","date":"2025-03-12","spender":"Arvel","note":""})",
         "待审核 · 财务", "AUD 5.50", "餐饮", "CommBank", CardTone::Warning,
         {{"描述", "Flat white"}, {"付款", "我"}, {"日期", "2025-03-12"}}},
        {"finance without currency shows CNY and no chip", "finance", R"({"amount":1234.5})", "待审核 · 财务",
         "CNY 1,234.50", std::nullopt, std::nullopt, CardTone::Warning, {}},
        {"kind that is a number is a creation; CNY chip", "finance", R"({"_kind":3,"amount":12,"currency":"CNY","spender":"Selka"})",
         "待审核 · 财务", "CNY 12.00", std::nullopt, "微信钱包", CardTone::Warning, {{"付款", "Selka"}}},
        {"an account named in the payload wins", "finance", R"({"amount":-3,"currency":"AUD","account":"ING"})",
         "待审核 · 财务", "AUD -3.00", std::nullopt, "ING", CardTone::Warning, {}},
        {"time delete", "time", R"({"_kind":"delete","id":7,"preview_activity":"跑步","preview_duration":"45m"})",
         "待删除 · 删除 时间 #7", "⚠️ 删除", std::nullopt, std::nullopt, CardTone::Expense,
         {{"活动", "跑步"}, {"时长", "45m"}, {"操作", "不可恢复 — 确认前请核对 id"}}},
        {"finance delete, double id truncated", "finance", R"({"_kind":"delete","id":42.9,"preview_amount":1234.5,"preview_desc":"房租"})",
         "待删除 · 删除 财务 #42", "⚠️ 删除", std::nullopt, std::nullopt, CardTone::Expense,
         {{"金额", "1234.50"}, {"描述", "房租"}, {"操作", "不可恢复 — 确认前请核对 id"}}},
        {"transfer update with string id ends in a blank", "transfer", R"({"_kind":"update","id":"12","amount":12.5,"note":""})",
         "待修改 · 修改转账 ", "改 1 个字段", std::nullopt, std::nullopt, CardTone::Indigo, {{"金额", "改成 12.50"}}},
        {"update naming no change key", "finance", R"({"_kind":"update","id":12,"flag":true})", "待修改 · 修改 财务 #12",
         "改 0 个字段", std::nullopt, std::nullopt, CardTone::Indigo, {{"提示", "LLM 没指定要改的字段；建议撤销重说"}}},
        {"transfer between currencies", "transfer",
         R"({"from_currency":"AUD","from_amount":100,"to_currency":"CNY","to_amount":470,"rate":4.7,"from_account_name":"CommBank","to_account_name":"微信","date":"2025-03-12"})",
         "待审核 · 转账", "A$100.00", "CommBank → 微信", std::nullopt, CardTone::Indigo,
         {{"到账", "¥470.00"}, {"汇率", "1 AUD = 4.7000 CNY"}, {"日期", "2025-03-12"}}},
        {"transfer within one currency, no amount", "transfer", R"({"from_currency":"AUD","to_currency":"AUD","to_amount":5,"note":"n"})",
         "待审核 · 转账", "—", std::nullopt, std::nullopt, CardTone::Indigo, {{"备注", "n"}}},
        {"account without currency", "account", R"({"name":"储蓄","kind":"bank","owner":"split","opening_balance":100})",
         "待审核 · 新账户", "🎁 储蓄", "银行卡", std::nullopt, CardTone::Indigo,
         {{"类型", "银行卡"}, {"号主", "共有"}, {"开账余额", "A$100.00"}}},
        {"time creation never has a chip", "time",
         R"({"duration_min":135,"activity":"写代码","category":"工作","start_time":"09:00","end_time":"11:15","account":"x","currency":"AUD"})",
         "待审核 · 时间", "2h 15m", "写代码", std::nullopt, CardTone::Indigo, {{"分类", "工作"}, {"时段", "09:00 → 11:15"}}},
        {"diet without food names", "diet", R"({"line_items":[{"nutrition":{"protein_g":10}}],"meal":"brunch"})",
         "待审核 · 饮食", "0 kcal", "饮食", std::nullopt, CardTone::Intake, {{"营养", "P 0g / C 0g / F 0g"}}},
        {"diet with lines", "diet",
         R"({"meal":"lunch","date":"2025-03-12","missing_fields":["份量","",3],"line_items":[{"food_name":"牛肉面","quantity_desc":"一碗","confidence":0.9,"nutrition":{"calories_kcal":520.5,"protein_g":31.5,"carb_g":70.4,"fat_g":18}},{"food_name":"可乐","source":"label","nutrition":{"calories_kcal":140}},"x"]})",
         "待审核 · 饮食", "661 kcal", "午餐", std::nullopt, CardTone::Intake,
         {{"食物", "牛肉面"}, {"份量", "一碗"}, {"营养", "P 32g / C 70g / F 18g"}, {"来源", "AI 估算 · 90%"},
          {"日期", "2025-03-12"}, {"待补", "份量"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PendingCardModel m(itemOf(c.domain, c.payload));
        // The model returns the header in upper case; the Chinese texts in the table are unchanged
        // by it.
        EXPECT_EQ(m.headerText(), QString::fromUtf8(c.header).toUpper());
        EXPECT_EQ(m.headlineText(), QString::fromUtf8(c.headline));
        EXPECT_EQ(m.secondaryTag(), c.tag ? std::optional(QString::fromUtf8(*c.tag)) : std::nullopt);
        EXPECT_EQ(m.accountDisplay(), c.chip ? std::optional(QString::fromUtf8(*c.chip)) : std::nullopt);
        EXPECT_EQ(m.accentColor(), c.accent);
        EXPECT_EQ(m.kvRows(), c.rows);
    }
}

TEST_F(PendingCardModelTest, ConfirmButtonEditButtonAndBadgeFollowKindAndStatus)
{
    struct Case {
        const char* domain;
        const char* payload;
        const char* status;
        const char* confirm;
        const char* icon;
        CardTone fill;
        bool edit;
        const char* badge;
        CardTone badgeTone;
    };
    // The kind decides the confirm button: a deletion turns it into a red-toned trash button, an
    // update only changes its label, and the status alters neither. An unknown kind such as
    // "merge" keeps the plain label but loses the edit button, which plain finance creations have
    // even when expired. A pending badge takes its tone from domain and kind, other statuses have
    // their own, and an unknown status is shown as it is, in grey.
    const std::vector<Case> cases{
        {"finance", R"({})", "pending", "确认", "checkmark", CardTone::Success, true, "📋 pending", CardTone::Warning},
        {"diet", R"({})", "pending", "确认", "checkmark", CardTone::Success, false, "📋 pending", CardTone::Intake},
        {"time", R"({"_kind":"update"})", "pending", "确认修改", "checkmark", CardTone::Success, false, "📋 pending", CardTone::Indigo},
        {"time", R"({"_kind":"delete"})", "committed", "确认删除", "trash", CardTone::Expense, false, "✓ committed", CardTone::Success},
        {"finance", R"({"_kind":"merge"})", "rejected", "确认", "checkmark", CardTone::Success, false, "✗ rejected", CardTone::Gray500},
        {"finance", R"({})", "expired", "确认", "checkmark", CardTone::Success, true, "expired", CardTone::Gray500},
    };
    for (const auto& c : cases) {
        // Domain, payload and status together name the failing case.
        SCOPED_TRACE(std::string(c.domain) + c.payload + c.status);
        const PendingCardModel m(itemOf(c.domain, c.payload, c.status));
        EXPECT_EQ(m.confirmLabel(), QString::fromUtf8(c.confirm));
        EXPECT_EQ(m.confirmIcon(), QString::fromUtf8(c.icon));
        EXPECT_EQ(m.confirmBackground(), c.fill);
        EXPECT_EQ(m.showsEdit(), c.edit);
        EXPECT_EQ(m.statusBadge(), std::pair(QString::fromUtf8(c.badge), c.badgeTone));
    }
}

TEST_F(PendingCardModelTest, ChangedFieldsShowOldValuesOnlyWhenTheyDiffer)
{
    // Only usable new values count as changes: the empty date and the boolean note are dropped,
    // which leaves two fields.
    const auto item = itemOf("finance", R"({"_kind":"update","id":3,"amount":35,"spender":"Arvel","date":"","note":true})");
    const PendingCardModel without(item);
    // Changed fields keep the payload's keys, and a whole number reads "35" without decimals; the
    // rows below translate the keys.
    EXPECT_EQ(without.mutationChangeFields(), (Rows{{"amount", "35"}, {"spender", "Arvel"}}));
    EXPECT_EQ(without.kvRows(), (Rows{{"金额", "改成 35"}, {"付款", "改成 Arvel"}}));

    // Old values are looked up by payload key. The amount differs, so both values show, while an
    // empty old spender counts as no old value.
    const PendingCardModel differing(item, PendingCardModel::OldValues{{"amount", "30"}, {"spender", ""}});
    EXPECT_EQ(differing.kvRows(), (Rows{{"金额", "30 → 35"}, {"付款", "改成 Arvel"}}));
    // An old value equal to the new one would make the pointless row "35 → 35", so only the new
    // value is shown.
    const PendingCardModel same(item, PendingCardModel::OldValues{{"amount", "35"}});
    EXPECT_EQ(same.kvRows().front().second, QStringLiteral("改成 35"));
}

TEST_F(PendingCardModelTest, SplitListNeedsASplitCreationAndSkipsBadElements)
{
    // Of the five elements two survive. An empty name is allowed, but an amount given as a string,
    // a bare 7 and an element without a name are skipped.
    const char* payload =
        R"({"spender":"split","items":[{"name":"Arvel 午饭","amount":12.5},{"name":"","amount":3},{"name":"Selka","amount":"4"},7,{"amount":1}]})";
    EXPECT_EQ(PendingCardModel(itemOf("finance", payload)).splitItems(),
              (std::vector<std::pair<QString, double>>{{"Arvel 午饭", 12.5}, {"", 3}}));
    // No 付款 row for a split.
    EXPECT_TRUE(PendingCardModel(itemOf("finance", payload)).kvRows().empty());
    // The same payload in another domain is no split.
    EXPECT_TRUE(PendingCardModel(itemOf("time", payload)).splitItems().empty());
    // A split inside an update is not listed either, even though its one element is well formed.
    const auto update = R"({"_kind":"update","spender":"split","items":[{"name":"a","amount":1}]})";
    EXPECT_TRUE(PendingCardModel(itemOf("finance", update)).splitItems().empty());
}

TEST_F(PendingCardModelTest, NumberFormats)
{
    // The fraction of a minute is cut off, not rounded up to an hour.
    EXPECT_EQ(PendingCardModel::formatMinutes(59.9), QStringLiteral("59m"));
    // Zero minutes after full hours are left out.
    EXPECT_EQ(PendingCardModel::formatMinutes(60), QStringLiteral("1h"));
    EXPECT_EQ(PendingCardModel::formatMinutes(61), QStringLiteral("1h 1m"));
    EXPECT_EQ(PendingCardModel::formatMinutes(1e300), QStringLiteral("—")); // no decimal form, no crash
    // The closest double to this number lies just below the half cent in size, so it rounds to
    // .00.
    EXPECT_EQ(PendingCardModel::formattedAmount(-1234567.005), QStringLiteral("-1,234,567.00"));
    // Changing the default in the middle of the test shows that it is read at the time of the
    // call. TearDown puts the former locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PendingCardModel::formattedAmount(1234.5), QStringLiteral("1.234,50"));
    // printf rounding of the exact binary value, not the locale's ties.
    EXPECT_EQ(fixedDecimals(0.125, 2), QStringLiteral("0.12"));
}

} // namespace
} // namespace kovalt::test
