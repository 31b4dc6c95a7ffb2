// SPDX-License-Identifier: MIT
// The edit sheet's rules without widgets: filling, adapters, split rows and their sum check, the
// duration recompute, and the payload a save sends (only what the user changed is replaced).
#include "app/review/PendingCardModel.h"
#include "app/review/PendingEditModel.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Drives the edit model from JSON text to outgoing payload, with no widgets involved. A test hands
// a domain and a payload to the fixture, which decodes them into a pending item, builds a model
// over callbacks into the fixture's lists and a fixed clock, and fills it. The test then changes
// fields through the setters and reads the result either as shown text or as a built payload,
// which is a dictionary or a refusal message. Payloads are written as raw JSON because the number
// types matter: 5 and 5.5 must come back as an integer and a double.
PendingItem editItemOf(const char* domain, const char* payload)
{
    PendingItem item;
    item.id = QStringLiteral("p1");
    item.domain = QString::fromUtf8(domain);
    item.status = QStringLiteral("pending");
    item.payload = decode<AnyDict>(QByteArray(payload));
    return item;
}

// Builds an open AUD account unless told otherwise. A filled archived_at is what makes an account
// archived for these tests; the date itself plays no part in them.
Account account(const char* name, bool archived = false, const char* currency = "AUD")
{
    Account a;
    a.name = QString::fromUtf8(name);
    a.currency = QString::fromLatin1(currency);
    if (archived)
        a.archived_at = QStringLiteral("2025-01-01");
    return a;
}

class PendingEditModelTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and the clock is passed by address, so a model must not
    // outlive its test. Since the lists are reached through callbacks, a test can replace them
    // before or even after this call.
    std::unique_ptr<PendingEditModel> make(const char* domain, const char* payload)
    {
        PendingEditContext c;
        c.clock = &clock;
        c.accounts = [this] { return accounts; };
        c.financeCategories = [] {
            FinanceCategory a;
            a.name = QStringLiteral("餐饮");
            FinanceCategory b;
            b.name = QStringLiteral("交通");
            return std::vector<FinanceCategory>{a, b};
        };
        c.timeCategories = [this] { return timeCategories; };
        auto m = std::make_unique<PendingEditModel>(editItemOf(domain, payload), true, std::move(c));
        // Fills the fields from the payload; the tests expect a model that is already filled, so a
        // test that builds its own model needs this call too.
        m->populate();
        return m;
    }
    // For saves that should succeed. A refusal is recorded with its text and an empty dictionary
    // comes back, so the test goes on and later checks on missing keys may fail as well.
    // ADD_FAILURE is used because the fatal FAIL needs a void function.
    static AnyDict sent(const PendingEditModel& m)
    {
        auto built = m.buildPayload();
        if (const auto* refusal = std::get_if<QString>(&built)) {
            ADD_FAILURE() << "refused: " << refusal->toStdString();
            return {};
        }
        return std::get<AnyDict>(built);
    }
    // For saves that should be refused. If a payload was built after all, the marker text comes
    // back, so a comparison with the expected message fails and shows why.
    static QString refusal(const PendingEditModel& m)
    {
        auto built = m.buildPayload();
        const auto* text = std::get_if<QString>(&built);
        return text ? *text : QStringLiteral("<sent>");
    }

    // CommBank comes first and is open, the second is archived, ING is open. Tests that need
    // another mix assign this list before building their model.
    std::vector<Account> accounts{account("CommBank"), account("旧卡", true), account("ING")};
    std::vector<TimeCategory> timeCategories;
    // Fixed at 14:07 on 12 March 2025, local time. The duration and date checks further down are
    // worked out from these values.
    TestClock clock{QDateTime(QDate(2025, 3, 12), QTime(14, 7), Qt::LocalTime)};
};

TEST_F(PendingEditModelTest, FillingShowsEveryValueAsText)
{
    // One key for each JSON type. Doubles with a fraction show two decimals, so 12.5e0 becomes
    // 12.50 and 3.14159 becomes 3.14, while arrays, objects and null show as empty text.
    auto m = make("finance", R"({"a":"x","b":-42,"c":12.5e0,"d":3.14159,"e":4.7,"f":true,"g":[1],"h":{"k":1},"i":null})");
    const std::map<QString, QString> expected{{"a", "x"}, {"b", "-42"}, {"c", "12.50"}, {"d", "3.14"}, {"e", "4.70"},
                                              {"f", "true"}, {"g", ""}, {"h", ""}, {"i", ""}, {"spender", "Arvel"}};
    // Compares the whole map, so a stray key fails too. The spender is missing from the payload
    // and is filled in as Arvel; no account appears among the fields.
    EXPECT_EQ(m->fields(), expected);
    // Whole doubles: 12.0 shows as 12; one beyond the integers shows all its digits.
    EXPECT_EQ(PendingEditModel::stringValue(AnyCodableValue(12.0)), QStringLiteral("12"));
    // 1e300 is far outside the 64-bit integer range, so a whole double of this size cannot be
    // printed by way of an integer. Written out it has 301 digits.
    const QString huge = PendingEditModel::stringValue(AnyCodableValue(1e300));
    EXPECT_EQ(huge.size(), 301);
    // Just the leading digits are compared: the double nearest to 1e300 is not an exact power of
    // ten, so its later digits are not all zeros.
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1000000000")));
}

// A name splits into a known spender at its start and a label after the space. With an unknown
// start, as in "Bob taxi", the spender falls back to Arvel and the whole text becomes the label,
// so nothing typed is lost.
TEST_F(PendingEditModelTest, SplitRowNamesAreParsed)
{
    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"Selka taxi", "Selka", "taxi"}, {"Selkataxi", "Selka", ""}, {"Bob taxi", "Arvel", "Bob taxi"},
        {"Arvel", "Arvel", ""}, {"", "Arvel", ""}};
    for (const auto& [name, spender, label] : cases)
        EXPECT_EQ(PendingEditModel::parseItemName(QString::fromUtf8(name)),
                  std::pair(QString::fromUtf8(spender), QString::fromUtf8(label)))
            << name;

    auto m = make("finance", R"({"spender":"split","items":[{"name":"Selka 车费","amount":12.5},7,{"amount":3}]})");
    // Fatal on purpose: the lines below index into the rows and would read past the end if fewer
    // had been parsed.
    ASSERT_EQ(m->items().size(), 2u); // the number is skipped
    EXPECT_EQ(m->items()[0].spender, QStringLiteral("Selka"));
    EXPECT_EQ(m->items()[0].amount, QStringLiteral("12.50"));
    EXPECT_EQ(m->items()[0].label, QStringLiteral("车费"));
    EXPECT_EQ(m->items()[1].spender, QStringLiteral("Arvel"));
    EXPECT_EQ(m->items()[1].label, QString());
}

// The seeded coffee: after an account and a new amount, every other key goes back untouched with
// its JSON type; no key is added that the user did not set.
TEST_F(PendingEditModelTest, ASaveReplacesOnlyTheChangedKeysKeepingTheirTypes)
{
    // The values that lose detail on screen are the point here: rate shows as 3.14, and tags, meta
    // and gone show as empty. A save that rebuilt the payload from the shown text would damage
    // them.
    auto m = make("finance",
                  R"({"amount":5.5,"currency":"AUD","category":"餐饮","description":"Flat white","date":"2025-03-12","note":"","id":42,"rate":3.14159,"flag":true,"tags":["a"],"meta":{"k":1},"gone":null})");
    EXPECT_EQ(m->accountSelection(), QStringLiteral("CommBank")); // no account in the payload: the card's
    m->setAccount(QStringLiteral("ING"));
    // The blanks are trimmed and the text is read as 6.0, a double, because the amount it replaces
    // was 5.5.
    m->setString(QStringLiteral("amount"), QStringLiteral(" 6 "));
    AnyDict expected = m->item().payload;
    expected[QStringLiteral("amount")] = 6.0;
    expected[QStringLiteral("account")] = QStringLiteral("ING");
    const AnyDict payload = sent(*m);
    EXPECT_EQ(payload, expected);
    EXPECT_TRUE(payload.at(QStringLiteral("amount")).number()); // a double, not an integer
    // The model shows Arvel as the spender by default, but a default that the user did not pick
    // must not reach the payload.
    EXPECT_FALSE(payload.contains(QStringLiteral("spender")));
}

TEST_F(PendingEditModelTest, ChangedValuesKeepTheOriginalJsonType)
{
    struct Case {
        const char* name;
        const char* payload;
        const char* key;
        const char* typed;
        std::optional<AnyCodableValue> expected; //!< none: the key is left out
    };
    // The finance rows name an account because their payloads have no currency to preselect one
    // from, and a finance save without an account is refused. A typed value follows the type it
    // replaces: 7 over the integer 5 stays an integer, 8 over the text "5" stays text. With
    // nothing to replace, 12 becomes the double 12.0. A category id goes back as an integer even
    // if it came as 3.0.
    const std::vector<Case> cases{
        {"integer stays integer", R"({"account":"ING","amount":5})", "amount", "7", AnyCodableValue(std::int64_t(7))},
        {"integer with a fraction is still a number", R"({"account":"ING","amount":5})", "amount", "7.5", AnyCodableValue(7.5)},
        {"exponent", R"({"account":"ING","amount":5.5})", "amount", "1e3", AnyCodableValue(1000.0)},
        {"number that arrived as text stays text", R"({"account":"ING","amount":"5"})", "amount", "8", AnyCodableValue("8")},
        {"new amount is a number", R"({"account":"ING"})", "amount", "12", AnyCodableValue(12.0)},
        {"text trimmed", R"({"account":"ING","note":"a"})", "note", "  b \n", AnyCodableValue("b")},
        {"emptied date left out", R"({"account":"ING","date":"2025-03-12"})", "date", " ", std::nullopt},
        {"duration of a time item", R"({"duration_min":30})", "duration_min", "45", AnyCodableValue(std::int64_t(45))},
        {"category id only whole", R"({"category_id":3.0})", "category_id", "+9", AnyCodableValue(std::int64_t(9))},
        {"uncategorised is left out", R"({"category":"工作"})", "category", "（未分类）", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The domain is guessed from the payload text: "duration" or "category" anywhere in it
        // means a time item. A new finance case whose payload mentions a category would therefore
        // run as a time item.
        auto m = make(QByteArray(c.payload).contains("duration") || QByteArray(c.payload).contains("category") ? "time"
                                                                                                                 : "finance",
                      c.payload);
        m->setString(QString::fromUtf8(c.key), QString::fromUtf8(c.typed));
        const AnyDict payload = sent(*m);
        const auto it = payload.find(QString::fromUtf8(c.key));
        // Left out means that the key is absent, not that it is sent as null or as empty text.
        if (!c.expected) {
            EXPECT_EQ(it, payload.end());
        } else {
            // Guards the dereference below. A fatal check leaves the whole test, so the remaining
            // cases do not run after it fails.
            ASSERT_NE(it, payload.end());
            EXPECT_EQ(it->second, *c.expected);
        }
    }
}

TEST_F(PendingEditModelTest, ANumberThatDoesNotReadRefusesTheSaveAndKeepsTheEdits)
{
    // An emptied amount refuses the save, whereas an emptied date in the test above is simply left
    // out. Thousands separators are not accepted, and neither is "inf", which common number
    // parsers do read as a double. 3.5 is refused for a category id although an integer amount may
    // take a fraction.
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> cases{
        {"finance", R"({"account":"ING","amount":5})", "amount", "abc"},
        {"finance", R"({"account":"ING","amount":5})", "amount", ""},
        {"finance", R"({"account":"ING","amount":5.5})", "amount", "1,000"},
        {"finance", R"({"account":"ING","amount":5.5})", "amount", "inf"},
        {"time", R"({"duration_min":30})", "duration_min", "半小时"},
        {"time", R"({"category_id":3})", "category_id", "3.5"},
    };
    for (const auto& [domain, payload, key, typed] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + typed);
        auto m = make(domain, payload);
        m->setString(QString::fromUtf8(key), QString::fromUtf8(typed));
        EXPECT_TRUE(refusal(*m).contains(QStringLiteral("不是数字")));
        // A refusal must leave the typed text in the field, so that the user can correct it rather
        // than start again.
        EXPECT_EQ(m->string(QString::fromUtf8(key)), QString::fromUtf8(typed));
    }
}

TEST_F(PendingEditModelTest, ThePickerShowsOnlyAnAccountTheItemHolds)
{
    struct Case {
        const char* name;
        const char* payload;
        bool anyAccount;
        const char* shown;
    };
    // None of these payloads has a currency, so no default account is preselected and a blank
    // picker is expected even with CommBank open. A stored name that is archived or unknown shows
    // as blank too; the placeholder text appears when the account list is empty.
    const Case cases[] = {
        {"none stored", R"({"amount":1})", true, ""},
        {"empty text", R"({"amount":1,"account":""})", true, ""},
        {"an open account", R"({"amount":1,"account":"ING"})", true, "ING"},
        {"an archived account", R"({"amount":1,"account":"旧卡"})", true, ""},
        {"an unknown name", R"({"amount":1,"account":"Westpac"})", true, ""},
        {"no account at all", R"({"amount":1})", false, "（暂无账户）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the model is built, because filling may already look at the accounts.
        accounts = c.anyAccount ? std::vector<Account>{account("CommBank"), account("旧卡", true), account("ING")}
                                : std::vector<Account>{};
        auto m = make("finance", c.payload);
        EXPECT_EQ(m->accountSelection(), QString::fromUtf8(c.shown));
    }
    // Picking one shows it, and the save takes it.
    accounts = {account("CommBank"), account("ING")};
    auto m = make("finance", R"({"amount":1})");
    m->setAccount(QStringLiteral("CommBank"));
    EXPECT_EQ(m->accountSelection(), QStringLiteral("CommBank"));
    EXPECT_EQ(sent(*m).at(QStringLiteral("account")), AnyCodableValue("CommBank"));
}

// A proposal without an account is booked to the one its card names ("→ CommBank"): the sheet
// starts from that account, so that saving books what the card promised.
TEST_F(PendingEditModelTest, TheSheetStartsFromTheAccountTheCardShows)
{
    struct Case {
        const char* name;
        const char* payload;
        std::vector<Account> accounts;
        const char* sent; //!< the account the picker shows and the save sends; empty: refused
    };
    // The default is CommBank for AUD and 微信钱包 for CNY, and the account must be open and in the
    // item's currency. An exact name wins over a longer one even when the longer one is listed
    // first. A longer name counts if a space follows the default, so "CommBank 日常账户" matches and
    // "CommBankX" does not. An update gets no default.
    const Case cases[] = {
        {"AUD without an account", R"({"amount":5,"currency":"AUD"})", {account("ING"), account("CommBank")}, "CommBank"},
        {"empty account text", R"({"amount":5,"currency":"AUD","account":""})", {account("CommBank")}, "CommBank"},
        {"the account's full name", R"({"amount":5,"currency":"AUD"})", {account("ING"), account("CommBank 日常账户")},
         "CommBank 日常账户"},
        {"the exact name first", R"({"amount":5,"currency":"AUD"})", {account("CommBank 储蓄"), account("CommBank")},
         "CommBank"},
        {"CNY without an account", R"({"amount":5,"currency":"CNY"})",
         {account("CommBank"), account("微信钱包", false, "CNY")}, "微信钱包"},
        {"a named account is kept", R"({"amount":5,"currency":"AUD","account":"ING"})",
         {account("CommBank"), account("ING")}, "ING"},
        {"the default is archived", R"({"amount":5,"currency":"AUD"})", {account("CommBank", true), account("ING")}, ""},
        {"the default in another currency", R"({"amount":5,"currency":"AUD"})", {account("CommBank", false, "CNY")}, ""},
        {"a word that only begins so", R"({"amount":5,"currency":"AUD"})", {account("CommBankX")}, ""},
        {"no account open", R"({"amount":5,"currency":"AUD"})", {}, ""},
        {"a currency with no default", R"({"amount":5,"currency":"USD"})", {account("CommBank", false, "USD")}, ""},
        {"an update names none", R"({"_kind":"update","amount":5,"currency":"AUD"})", {account("CommBank")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts = c.accounts;
        auto m = make("finance", c.payload);
        // Looks at the first character: an empty string stands for a refused save. The picker then
        // shows the placeholder if there are no accounts, and blank if there are some but none
        // fits.
        if (!*c.sent) {
            EXPECT_EQ(m->accountSelection(), accounts.empty() ? PendingEditModel::kNoAccount : QString());
            EXPECT_EQ(refusal(*m), PendingEditModel::kAccountMessage);
            continue;
        }
        EXPECT_EQ(m->accountSelection(), QString::fromUtf8(c.sent));
        const AnyDict payload = sent(*m);
        const auto booked = payload.find(QStringLiteral("account"));
        // The end check comes first, so a missing key fails this case without being dereferenced,
        // and the loop goes on to the next one.
        EXPECT_TRUE(booked != payload.end() && booked->second == AnyCodableValue(c.sent));
    }
}

TEST_F(PendingEditModelTest, AccountCheckAndTimeItems)
{
    accounts = {account("旧卡", true)}; // all archived
    auto m = make("finance", R"({"amount":1})");
    // Archived accounts are not offered, so the placeholder is the sole option here. The hint
    // stays off all the same; it is on for the time item below, built after the list is emptied.
    EXPECT_EQ(m->accountOptions(), QStringList{PendingEditModel::kNoAccount});
    EXPECT_FALSE(m->showsAccountHint());
    // The placeholder can be picked like an account name, but it must count as having no account
    // and not be booked under its own text.
    m->setAccount(PendingEditModel::kNoAccount);
    EXPECT_EQ(refusal(*m), PendingEditModel::kAccountMessage);

    // An archived account named by the payload passes and goes back unchanged.
    auto archived = make("finance", R"({"amount":1,"account":"旧卡"})");
    // The picker shows blank for such an item, yet the save uses the stored name. Editing an old
    // item therefore does not force the user to move it to another account.
    EXPECT_EQ(sent(*archived).at(QStringLiteral("account")), AnyCodableValue("旧卡"));

    // A time item needs no account and gets no spender.
    accounts.clear();
    auto time = make("time", R"({"activity":"读书","duration_min":30})");
    EXPECT_TRUE(time->showsAccountHint());
    EXPECT_EQ(sent(*time), editItemOf("time", R"({"activity":"读书","duration_min":30})").payload);
}

TEST_F(PendingEditModelTest, ChoosingSplitSeedsTwoHalvesAndTheSaveSendsValidRows)
{
    auto m = make("finance", R"({"account":"ING","category":"餐饮","amount":1})");
    // The amount is typed before the split is chosen, as the halves are taken from the current
    // text and not from the payload: 88.50 gives 44.25 twice, where the stored 1 would give 0.50.
    m->setString(QStringLiteral("amount"), QStringLiteral(" 88.50 "));
    m->setSpender(QStringLiteral("split"));
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(std::tuple(m->items()[0].spender, m->items()[0].amount, m->items()[0].label),
              std::tuple(QStringLiteral("Arvel"), QStringLiteral("44.25"), QStringLiteral("餐饮")));
    EXPECT_EQ(std::tuple(m->items()[1].spender, m->items()[1].amount, m->items()[1].label),
              std::tuple(QStringLiteral("Selka"), QStringLiteral("44.25"), QStringLiteral("餐饮")));
    // 44.25 + 44.25 equals the total, so a freshly seeded split starts without a warning.
    EXPECT_FALSE(m->splitSumWarning());

    // Rows of 0, blank and -5 refuse; the edits stay.
    for (const auto& row : m->items())
        m->setRowField(row.id, PendingEditModel::RowField::Amount, QStringLiteral("0"));
    m->addSplitRow();
    m->setRowField(m->items().back().id, PendingEditModel::RowField::Amount, QStringLiteral("-5"));
    // None of the rows holds a positive amount, so there would be nothing to send, and the save is
    // refused instead of dropping the split silently.
    EXPECT_EQ(refusal(*m), PendingEditModel::kSplitMessage);
    EXPECT_EQ(m->items().size(), 3u);

    // One valid row typed with blanks around it; the others are not sent.
    m->setRowField(m->items()[0].id, PendingEditModel::RowField::Amount, QStringLiteral(" 12.5 "));
    m->setRowField(m->items()[0].id, PendingEditModel::RowField::Label, QStringLiteral(" lunch "));
    // The rows sent add up to 12.5 against a total of 88.50 and the save still goes through: the
    // sum check warns but does not block.
    const AnyDict payload = sent(*m);
    // The expected list is decoded from JSON, so it has the same value types as a real payload.
    // Spender and label are joined into one name, with the blanks around the label removed.
    EXPECT_EQ(payload.at(QStringLiteral("items")),
              editItemOf("finance", R"({"items":[{"name":"Arvel lunch","amount":12.5}]})").payload.at(QStringLiteral("items")));
    EXPECT_EQ(payload.at(QStringLiteral("spender")), AnyCodableValue("split"));

    // Removing a row removes only that one; turning the split off sends no items.
    const QUuid middle = m->items()[1].id;
    m->removeSplitRow(middle);
    EXPECT_EQ(m->items().size(), 2u);
    EXPECT_TRUE(std::none_of(m->items().begin(), m->items().end(), [&](const auto& r) { return r.id == middle; }));
    m->setSpender(QStringLiteral("Selka"));
    EXPECT_FALSE(sent(*m).contains(QStringLiteral("items")));
}

TEST_F(PendingEditModelTest, AnUntouchedSplitGoesBackAsItCame)
{
    // The sort_order key is the telltale: a row that is rebuilt on save holds just a name and an
    // amount, so an untouched list has to go back as the original values.
    const char* payload = R"({"account":"ING","amount":10,"spender":"split","items":[{"name":"Arvel","amount":5,"sort_order":1},{"name":"Selka","amount":5}]})";
    auto m = make("finance", payload);
    EXPECT_EQ(sent(*m), editItemOf("finance", payload).payload);
    // "公共" shows as 拆分 but is no split until the payer is set.
    auto shared = make("finance", R"({"account":"ING","amount":10,"spender":"公共"})");
    EXPECT_EQ(shared->spenderSelection(), QStringLiteral("split"));
    EXPECT_FALSE(shared->isSplit());
    auto other = make("finance", R"({"spender":"Bob"})");
    // An unknown payer shows as Arvel in the picker, but the stored text stays Bob. What is shown
    // and what is held are separate, and looking at the sheet must not change the payer.
    EXPECT_EQ(other->spenderSelection(), QStringLiteral("Arvel"));
    EXPECT_EQ(other->string(QStringLiteral("spender")), QStringLiteral("Bob"));
}

TEST_F(PendingEditModelTest, SplitSumWarnings)
{
    struct Case {
        const char* total;
        std::vector<const char*> rows;
        std::optional<const char*> warning;
        bool red;
    };
    // The difference is the total minus the rows, so 60 + 45 against 100 gives -5.00, and exactly
    // 5% is still within tolerance. Rows that do not read count as 0. The long text alone does not
    // mean red: 0.46 of 0.50 is 8% off but differs by just 0.04, and rows that sum to 0 are not
    // red either. A total that does not read or is negative gives no warning.
    const std::vector<Case> cases{
        {"100", {"60", "30"}, "拆分小计 90.00 ≠ 总额 100.00（差 10.00，>5% 后端会丢弃 items）", true},
        {"100", {"50", "48"}, "差 2.00（5% 容差内 OK）", false},
        {"100", {"60", "45"}, "差 -5.00（5% 容差内 OK）", false},
        {"100", {"50", "50"}, std::nullopt, false},
        {"100", {"abc", ""}, "拆分小计 0.00 ≠ 总额 100.00（差 100.00，>5% 后端会丢弃 items）", false},
        {"0.5", {"0.46"}, "拆分小计 0.46 ≠ 总额 0.50（差 0.04，>5% 后端会丢弃 items）", false},
        {"0.5", {"0.4"}, "拆分小计 0.40 ≠ 总额 0.50（差 0.10，>5% 后端会丢弃 items）", true},
        {"1,000", {"1"}, std::nullopt, false},
        {"-3", {"1"}, std::nullopt, false},
        {"1e3", {"1000"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " rows " + std::to_string(c.rows.size()));
        auto m = make("finance", R"({"spender":"split"})");
        m->setString(QStringLiteral("amount"), QString::fromUtf8(c.total));
        for (const char* amount : c.rows) {
            m->addSplitRow();
            // A new row is appended at the end, so the last one is the row just added.
            m->setRowField(m->items().back().id, PendingEditModel::RowField::Amount, QString::fromUtf8(amount));
        }
        EXPECT_EQ(m->splitSumWarning(), c.warning ? std::optional(QString::fromUtf8(*c.warning)) : std::nullopt);
        if (c.warning) {
            EXPECT_EQ(m->splitWarningIsAlarming(), c.red);
        }
    }
    auto notSplit = make("finance", R"({"amount":100,"spender":"Selka"})");
    // The row differs from the total of 100, but the payer is a single person, so the sum does not
    // matter and no warning may appear.
    notSplit->addSplitRow();
    EXPECT_FALSE(notSplit->splitSumWarning());
}

TEST_F(PendingEditModelTest, TimesRecomputeTheDuration)
{
    // Hours and minutes may have one digit: "9:5" reads as 09:05.
    auto m = make("time", R"({"duration_min":10,"start_time":"9:5"})");
    EXPECT_TRUE(m->hasTime(QStringLiteral("start_time")));
    EXPECT_EQ(m->hhmm(QStringLiteral("start_time")), QTime(9, 5));
    EXPECT_FALSE(m->hasTime(QStringLiteral("end_time")));
    EXPECT_EQ(m->hhmm(QStringLiteral("end_time")), QTime(14, 7)); // now, shown only
    EXPECT_EQ(m->string(QStringLiteral("duration_min")), QStringLiteral("10")); // end automatic: unchanged

    m->setHHMM(QStringLiteral("start_time"), QTime(23, 30));
    // The end lies before the start, so it is taken as the next day: 15 - 1410 + 1440 = 45
    // minutes.
    m->setHHMM(QStringLiteral("end_time"), QTime(0, 15));
    EXPECT_EQ(m->string(QStringLiteral("start_time")), QStringLiteral("23:30"));
    EXPECT_EQ(m->string(QStringLiteral("duration_min")), QStringLiteral("45"));
    m->setHHMM(QStringLiteral("end_time"), QTime(23, 30));
    // Equal times mean 0 minutes, not a full day of 1440.
    EXPECT_EQ(m->string(QStringLiteral("duration_min")), QStringLiteral("0"));
    // With the end automatic there is nothing to compute from, so the last duration is kept.
    m->setTimeAutomatic(QStringLiteral("end_time"));
    EXPECT_EQ(m->string(QStringLiteral("duration_min")), QStringLiteral("0"));
    m->setTimeToNow(QStringLiteral("end_time"));
    EXPECT_EQ(m->string(QStringLiteral("end_time")), QStringLiteral("14:07"));
    // 14:07 is minute 847 and 23:30 is minute 1410, so the end again falls on the next day: 847 +
    // 1440 - 1410 = 877.
    EXPECT_EQ(m->string(QStringLiteral("duration_min")), QString::number(14 * 60 + 7 + 1440 - (23 * 60 + 30)));
    // The duration arrived as an integer and goes back as one.
    EXPECT_EQ(sent(*m).at(QStringLiteral("duration_min")), AnyCodableValue(std::int64_t(877)));

    // Neither value exists on a clock or calendar. The time counts as not set and the date picker
    // falls back to today, while the date text is kept as it came.
    auto late = make("time", R"({"start_time":"25:00","date":"2025-13-01"})");
    EXPECT_FALSE(late->hasTime(QStringLiteral("start_time")));
    EXPECT_EQ(late->ymd(QStringLiteral("date")), QDate(2025, 3, 12)); // today, shown only
    EXPECT_EQ(late->string(QStringLiteral("date")), QStringLiteral("2025-13-01"));
}

TEST_F(PendingEditModelTest, TimeCategoryAndFinanceCategoryChoices)
{
    auto m = make("time", R"({"category":"冥想"})");
    EXPECT_EQ(m->timeCategoryOptions(), QStringList{PendingEditModel::kUncategorised});
    EXPECT_TRUE(m->showsTimeCategoryHint());
    TimeCategory work;
    work.name = QStringLiteral("工作");
    // Set after the model was built: the model asks for the categories again through its callback,
    // so a list that changes later is picked up without refilling.
    timeCategories = {work};
    // The stored category is not in the list, so the picker shows the one on offer. The field
    // still holds the old text, as showing a choice is not the same as making it.
    EXPECT_EQ(m->timeCategorySelection(), QStringLiteral("工作"));
    EXPECT_EQ(m->string(QStringLiteral("category")), QStringLiteral("冥想"));

    auto f = make("finance", R"({"category":"宠物"})");
    // A category the list does not know is added at the end, so the item's own value stays
    // available in the picker.
    EXPECT_EQ(f->financeCategories(), (QStringList{"餐饮", "交通", "宠物"}));
    EXPECT_EQ(f->title(), QStringLiteral("修改 pending · 财务"));
    EXPECT_EQ(m->title(), QStringLiteral("修改 pending · 时间"));
}

} // namespace
} // namespace kovalt::test
