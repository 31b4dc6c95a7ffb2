// SPDX-License-Identifier: MIT
#include "app/review/PendingCardModel.h"

#include "app/kit/text/ViewModifiers.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace kovalt {
namespace {

// Compared with the string from kind(). Update and delete are tested by name, and the header,
// headline and confirm texts treat whatever remains like a create; showsEdit(), accountDisplay()
// and splitItems() instead demand exactly "create".
const QString kCreate = QStringLiteral("create");
const QString kUpdate = QStringLiteral("update");
const QString kDelete = QStringLiteral("delete");

// A whole number within int64 after truncation toward zero; outside values have no decimal form.
std::optional<std::int64_t> truncated(double value)
{
    // Truncating first lets -0.5 or 12.9 pass as 0 or 12; NaN and infinity survive trunc and are
    // caught by the isfinite test.
    const double t = std::trunc(value);
    // The lower bound is itself a valid int64, so it is allowed. The upper bound is one past the
    // largest int64, so it is excluded. Casting a double outside this range would be undefined
    // behaviour.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(t);
}

// Rounded half away from zero, as decimal text.
QString roundedText(double value)
{
    // std::round sends 2.5 to 3 and -2.5 to -3. Going through an integer also drops the sign of a
    // negative zero, so -0.4 prints as "0".
    if (const auto whole = truncated(std::round(value)))
        return QString::number(*whole);
    // Reached for NaN, infinity and values too large for int64, which still need some text.
    return fixedDecimals(value, 0);
}

// Gives 0 for a missing dictionary, a missing key and a value that is not a number, so callers can
// add up results without checking. An unknown nutrient therefore looks the same as a true zero.
double nutrient(const AnyDict* nutrition, const char* key)
{
    if (!nutrition)
        return 0;
    const auto it = nutrition->find(QString::fromLatin1(key));
    return it == nutrition->end() ? 0 : numberOf(&it->second).value_or(0);
}

} // namespace

// Accepts null so that a lookup result can be passed straight in, as numberField() does with
// value(). Whole numbers may be stored as integers, so both forms have to be tried.
std::optional<double> numberOf(const AnyCodableValue* value)
{
    if (!value)
        return std::nullopt;
    if (const auto* i = value->integer())
        return double(*i);
    if (const auto* d = value->number())
        return *d;
    return std::nullopt;
}

// Takes over both arguments. The other methods derive their results from these two members on each
// call and cache nothing, so repeated calls to dietLines() or mutationChangeFields() walk the
// payload again.
PendingCardModel::PendingCardModel(PendingItem item, std::optional<OldValues> oldValues)
    : m_item(std::move(item))
    , m_oldValues(std::move(oldValues))
{
}

// Returns a pointer into the payload held by m_item, or null when the key is absent. Callers must
// test for null and must not keep the pointer beyond the model's lifetime.
const AnyCodableValue* PendingCardModel::value(const QString& key) const
{
    const auto it = m_item.payload.find(key);
    return it == m_item.payload.end() ? nullptr : &it->second;
}

// Treats an absent key, a value that is not a string and an empty string alike. That is why the
// value_or fallbacks and the skipped rows elsewhere also apply to empty text.
std::optional<QString> PendingCardModel::stringField(const QString& key) const
{
    const auto* v = value(key);
    if (const QString* s = v ? v->string() : nullptr; s && !s->isEmpty())
        return *s;
    return std::nullopt;
}

std::optional<double> PendingCardModel::numberField(const QString& key) const
{
    return numberOf(value(key));
}

// Returns the stored string unchanged, even when it is empty or unknown; "create" stands in only
// when there is no string at all.
QString PendingCardModel::kind() const
{
    const auto* v = value(QStringLiteral("_kind"));
    if (const QString* s = v ? v->string() : nullptr)
        return *s;
    return kCreate;
}

bool PendingCardModel::showsEdit() const
{
    return kind() == kCreate && m_item.domain != u"diet";
}

// The kind outranks the domain: deleting a diet record gives Expense, not Intake. The domain
// decides only once delete and update are ruled out.
CardTone PendingCardModel::accentColor() const
{
    const QString k = kind();
    if (k == kDelete)
        return CardTone::Expense;
    if (k == kUpdate)
        return CardTone::Indigo;
    const QString& d = m_item.domain;
    if (d == u"diet")
        return CardTone::Intake;
    if (d == u"transfer" || d == u"account" || d == u"time")
        return CardTone::Indigo;
    return CardTone::Warning;
}

QString PendingCardModel::headerVerb() const
{
    const QString k = kind();
    if (k == kUpdate)
        return QStringLiteral("待修改");
    if (k == kDelete)
        return QStringLiteral("待删除");
    return QStringLiteral("待审核");
}

// Accepts an integer or a double, since a number may arrive in either form: 12 and 12.0 both give
// "#12". An id that is missing, not a number or outside int64 gives an empty string.
QString PendingCardModel::recordIdLabel() const
{
    const auto* v = value(QStringLiteral("id"));
    if (!v)
        return {};
    if (const auto* i = v->integer())
        return u'#' + QString::number(*i);
    if (const auto* d = v->number()) {
        if (const auto whole = truncated(*d))
            return u'#' + QString::number(*whole);
    }
    return {};
}

// Builds the label from domain and kind. A create has just a noun, while an update or delete has a
// verb, the noun and the record number, as in "修改转账 #12".
QString PendingCardModel::domainLabel() const
{
    const QString k = kind();
    const QString& d = m_item.domain;
    const bool update = k == kUpdate;
    const bool remove = k == kDelete;
    QString label;
    if (d == u"transfer")
        label = update ? QStringLiteral("修改转账 ") : remove ? QStringLiteral("删除转账 ") : QStringLiteral("转账");
    else if (d == u"account")
        label = update ? QStringLiteral("修改账户 ") : remove ? QStringLiteral("删除账户 ") : QStringLiteral("新账户");
    else if (d == u"diet")
        label = update ? QStringLiteral("修改饮食 ") : remove ? QStringLiteral("删除饮食 ") : QStringLiteral("饮食");
    else {
        // A domain other than the four named ones is worded as finance, the same default the
        // headline, tag and detail rows use.
        const QString word = d == u"time" ? QStringLiteral("时间") : QStringLiteral("财务");
        if (!update && !remove)
            return word;
        label = (update ? QStringLiteral("修改 ") : QStringLiteral("删除 ")) + word + u' ';
    }
    // The update and delete labels end in a space so that the number can follow directly.
    if (update || remove)
        label += recordIdLabel();
    return label;
}

QString PendingCardModel::headerText() const
{
    return (headerVerb() + QStringLiteral(" · ") + domainLabel()).toUpper();
}

// A pending badge takes the accent of its kind and domain, whereas the settled states have fixed
// tones. An unknown status is shown as it stands, in gray.
std::pair<QString, CardTone> PendingCardModel::statusBadge() const
{
    const QString& s = m_item.status;
    if (s == u"pending")
        return {QStringLiteral("📋 pending"), accentColor()};
    if (s == u"committed")
        return {QStringLiteral("✓ committed"), CardTone::Success};
    if (s == u"rejected")
        return {QStringLiteral("✗ rejected"), CardTone::Gray500};
    return {s, CardTone::Gray500};
}

// Picks the card's main line, with the kind tested before the domain. Update and delete therefore
// look the same for every domain, and the payload's own figures appear only for the rest.
QString PendingCardModel::headlineText() const
{
    const QString k = kind();
    if (k == kDelete)
        return QStringLiteral("⚠️ 删除");
    // Counts the same list that kvRows() prints for an update, so the number matches the rows
    // below it.
    if (k == kUpdate)
        return QStringLiteral("改 ") + QString::number(mutationChangeFields().size()) + QStringLiteral(" 个字段");
    const QString& d = m_item.domain;
    if (d == u"transfer") {
        const auto currency = stringField(QStringLiteral("from_currency"));
        const auto amount = numberField(QStringLiteral("from_amount"));
        // A transfer amount is not shown without its currency, unlike a finance amount, which
        // falls back to CNY further down.
        if (!currency || !amount)
            return QStringLiteral("—");
        return DSFormat::symbol(currency) + formattedAmount(*amount);
    }
    if (d == u"account")
        return QStringLiteral("🎁 ") + stringField(QStringLiteral("name")).value_or(QStringLiteral("新账户"));
    if (d == u"diet")
        return roundedText(dietTotals().calories) + QStringLiteral(" kcal");
    if (d == u"time") {
        const auto minutes = numberField(QStringLiteral("duration_min"));
        return minutes ? formatMinutes(*minutes) : QStringLiteral("—");
    }
    const auto amount = numberField(QStringLiteral("amount"));
    if (!amount)
        return QStringLiteral("—");
    // Uses the currency code and a space instead of a symbol: with a comma as group separator,
    // -1234.5 in AUD reads "AUD -1,234.50".
    return stringField(QStringLiteral("currency")).value_or(QStringLiteral("CNY")) + u' ' + formattedAmount(*amount);
}

// Gives the one short fact that suits the domain: the route of a transfer, the type of an account,
// the meal, the activity or the category. Nullopt means there is no tag.
std::optional<QString> PendingCardModel::secondaryTag() const
{
    const QString k = kind();
    if (k == kUpdate || k == kDelete)
        return std::nullopt;
    const QString& d = m_item.domain;
    if (d == u"transfer") {
        const auto from = stringField(QStringLiteral("from_account_name"));
        const auto to = stringField(QStringLiteral("to_account_name"));
        // Both ends are required, since half a route would mislead.
        if (!from || !to)
            return std::nullopt;
        return *from + QStringLiteral(" → ") + *to;
    }
    if (d == u"account") {
        const auto kindText = stringField(QStringLiteral("kind"));
        return kindText ? std::optional(kindLabel(*kindText)) : std::nullopt;
    }
    // This branch yields a tag in every case, because dietMealLabel() has a general word for an
    // unknown or absent meal.
    if (d == u"diet")
        return dietMealLabel();
    if (d == u"time")
        return stringField(QStringLiteral("activity"));
    return stringField(QStringLiteral("category"));
}

// Applies only to a finance create. An account named in the payload wins; otherwise the currency
// selects a default account, and a currency other than the two listed gives nothing.
std::optional<QString> PendingCardModel::accountDisplay() const
{
    const QString& d = m_item.domain;
    if (kind() != kCreate || d == u"time" || d == u"transfer" || d == u"account" || d == u"diet")
        return std::nullopt;
    if (auto account = stringField(QStringLiteral("account")))
        return account;
    const auto* v = value(QStringLiteral("currency"));
    const QString* currency = v ? v->string() : nullptr;
    if (currency && *currency == u"AUD")
        return QStringLiteral("CommBank");
    if (currency && *currency == u"CNY")
        return QStringLiteral("微信钱包");
    return std::nullopt;
}

QString PendingCardModel::confirmIcon() const
{
    return kind() == kDelete ? QStringLiteral("trash") : QStringLiteral("checkmark");
}

QString PendingCardModel::confirmLabel() const
{
    const QString k = kind();
    if (k == kUpdate)
        return QStringLiteral("确认修改");
    if (k == kDelete)
        return QStringLiteral("确认删除");
    return QStringLiteral("确认");
}

// Delete alone gets the Expense tone, matching the trash icon from confirmIcon().
CardTone PendingCardModel::confirmBackground() const
{
    return kind() == kDelete ? CardTone::Expense : CardTone::Success;
}

// Builds the label and value rows in display order. The create layouts of transfer, account and
// diet come first and return early, then update and delete for whatever domain, then time, and
// finance as the remainder. Moving the update or delete block below the time block would give time
// changes the create layout.
std::vector<PendingCardModel::Row> PendingCardModel::kvRows() const
{
    std::vector<Row> rows;
    // Skips a row whose text is absent, so callers can pass optional fields straight through. The
    // labels are UTF-8 literals with Chinese characters, hence fromUtf8 and not fromLatin1 as for
    // the ASCII keys.
    const auto add = [&rows](const char* label, const std::optional<QString>& text) {
        if (text)
            rows.emplace_back(QString::fromUtf8(label), *text);
    };
    const QString k = kind();
    const QString& d = m_item.domain;
    const bool create = k == kCreate;

    if (d == u"transfer" && create) {
        const auto from = stringField(QStringLiteral("from_currency"));
        const auto to = stringField(QStringLiteral("to_currency"));
        // The arriving amount and the rate say something new only when the currencies differ. Each
        // of the two is still optional by itself.
        if (from && to && *from != *to) {
            if (const auto toAmount = numberField(QStringLiteral("to_amount")))
                add("到账", DSFormat::symbol(to) + formattedAmount(*toAmount));
            // Four decimals keep small rates readable: 4.7 from AUD to CNY gives "1 AUD = 4.7000
            // CNY".
            if (const auto rate = numberField(QStringLiteral("rate")))
                add("汇率", QStringLiteral("1 ") + *from + QStringLiteral(" = ") + fixedDecimals(*rate, 4) + u' ' + *to);
        }
        add("日期", stringField(QStringLiteral("date")));
        add("备注", stringField(QStringLiteral("note")));
        return rows;
    }
    if (d == u"account" && create) {
        const auto kindText = stringField(QStringLiteral("kind"));
        add("类型", kindText ? std::optional(kindLabel(*kindText)) : std::nullopt);
        const auto currency = stringField(QStringLiteral("currency"));
        add("币种", currency);
        const auto owner = stringField(QStringLiteral("owner"));
        add("号主", owner ? std::optional(ownerLabel(*owner)) : std::nullopt);
        // An opening balance of 0 still gets a row, because the test is for presence and not for
        // the value.
        if (const auto opening = numberField(QStringLiteral("opening_balance")))
            add("开账余额", DSFormat::symbol(currency) + formattedAmount(*opening));
        return rows;
    }
    if (d == u"diet" && create) {
        const auto lines = dietLines();
        // Name and portion come from the first food only, while the nutrition row below sums all
        // the lines. front() needs this check, as the list may be empty.
        if (!lines.empty()) {
            add("食物", lines.front().name);
            if (!lines.front().quantity.isEmpty())
                add("份量", lines.front().quantity);
        }
        add("营养", dietMacroLine());
        add("来源", dietSourceLine());
        add("日期", stringField(QStringLiteral("date")));
        const QStringList missing = dietMissingFields();
        if (!missing.isEmpty())
            add("待补", missing.join(QStringLiteral(" / ")));
        return rows;
    }
    if (k == kUpdate) {
        const auto changes = mutationChangeFields();
        // Uses emplace_back directly because these labels are already QString, whereas the helper
        // takes a C string.
        for (const auto& [key, newValue] : changes)
            rows.emplace_back(fieldLabel(key), changeLabel(newValue, key));
        if (changes.empty())
            add("提示", QStringLiteral("LLM 没指定要改的字段；建议撤销重说"));
        return rows;
    }
    if (k == kDelete) {
        // A delete describes the record through its own preview_ keys, not through the plain keys
        // a create uses. Time records have an activity and a duration; other domains have an
        // amount and a description.
        if (d == u"time") {
            add("活动", stringField(QStringLiteral("preview_activity")));
            add("时长", stringField(QStringLiteral("preview_duration")));
        } else {
            const auto amount = numberField(QStringLiteral("preview_amount"));
            add("金额", amount ? std::optional(fixedDecimals(*amount, 2)) : std::nullopt);
            add("描述", stringField(QStringLiteral("preview_desc")));
        }
        add("操作", QStringLiteral("不可恢复 — 确认前请核对 id"));
        return rows;
    }
    if (d == u"time") {
        add("分类", stringField(QStringLiteral("category")));
        if (const auto start = stringField(QStringLiteral("start_time"))) {
            const auto end = stringField(QStringLiteral("end_time"));
            // An end time appears only together with a start time; a start without an end is shown
            // alone.
            add("时段", end ? *start + QStringLiteral(" → ") + *end : *start);
        }
        add("日期", stringField(QStringLiteral("date")));
        add("备注", stringField(QStringLiteral("note")));
        return rows;
    }
    add("描述", stringField(QStringLiteral("description")));
    // A "split" spender gets no payer row, since splitItems() supplies the shares for that case.
    if (const auto spender = stringField(QStringLiteral("spender")); spender && *spender != u"split")
        add("付款", *spender == u"Arvel" ? QStringLiteral("我") : *spender);
    add("备注", stringField(QStringLiteral("note")));
    add("日期", stringField(QStringLiteral("date")));
    return rows;
}

// Collects the fields an update sets, as raw key and text pairs. Row order follows the key table,
// not the payload, and payload keys outside the table are ignored. A new key here also needs an
// entry in fieldLabel(), or its raw name is shown.
std::vector<PendingCardModel::Row> PendingCardModel::mutationChangeFields() const
{
    static const char* const keys[] = {"amount", "spender",    "category",   "description", "description_cn",
                                       "date",   "note",       "activity",   "start_time",  "end_time"};
    std::vector<Row> out;
    for (const char* raw : keys) {
        const QString key = QString::fromLatin1(raw);
        // Text is tried before number. An empty string satisfies neither branch, so it does not
        // count as a change.
        if (const auto text = stringField(key)) {
            out.emplace_back(key, *text);
        } else if (const auto number = numberField(key)) {
            const auto whole = truncated(*number);
            // Converting back to double shows whether truncation lost anything: 30.0 prints as
            // "30", while 12.5 comes back as 12 and so prints as "12.50". Numbers outside int64
            // take the second form too.
            out.emplace_back(key, whole && double(*whole) == *number ? QString::number(*whole) : fixedDecimals(*number, 2));
        }
    }
    return out;
}

// Shows "old → new" when the caller supplied a non-empty old value that differs, and otherwise
// just the new one. The comparison is of text, so "30" and "30.00" count as different.
QString PendingCardModel::changeLabel(const QString& newValue, const QString& key) const
{
    if (m_oldValues) {
        const auto it = m_oldValues->find(key);
        if (it != m_oldValues->end() && !it->second.isEmpty() && it->second != newValue)
            return it->second + QStringLiteral(" → ") + newValue;
    }
    return QStringLiteral("改成 ") + newValue;
}

std::vector<std::pair<QString, double>> PendingCardModel::splitItems() const
{
    std::vector<std::pair<QString, double>> out;
    const QString& d = m_item.domain;
    // The spender is an optional compared with a literal, so an absent spender also counts as
    // unequal and ends here with an empty list.
    if (kind() != kCreate || d == u"time" || d == u"diet" || stringField(QStringLiteral("spender")) != u"split")
        return out;
    const auto* items = value(QStringLiteral("items"));
    const auto* list = items ? items->array() : nullptr;
    if (!list)
        return out;
    // A malformed entry is skipped on its own and the valid ones around it are kept. Both a string
    // name and a numeric amount are required.
    for (const auto& element : *list) {
        const auto* object = element.dict();
        if (!object)
            continue;
        const auto name = object->find(QStringLiteral("name"));
        const auto amount = object->find(QStringLiteral("amount"));
        if (name == object->end() || !name->second.string() || amount == object->end())
            continue;
        if (const auto number = numberOf(&amount->second))
            out.emplace_back(*name->second.string(), *number);
    }
    return out;
}

// Turns the payload's line_items into typed lines and is the single source for the food row,
// totals and source text. A missing or malformed list gives an empty result.
std::vector<PendingDietLine> PendingCardModel::dietLines() const
{
    std::vector<PendingDietLine> out;
    const auto* items = value(QStringLiteral("line_items"));
    const auto* list = items ? items->array() : nullptr;
    if (!list)
        return out;
    for (const auto& element : *list) {
        const auto* object = element.dict();
        if (!object)
            continue;
        // Returns null both for a missing key and for a value that is not a string, so each field
        // below can choose its own fallback.
        const auto text = [object](const char* key) -> const QString* {
            const auto it = object->find(QString::fromLatin1(key));
            return it == object->end() ? nullptr : it->second.string();
        };
        const QString* name = text("food_name");
        // The name is the one required field. An entry without it is dropped entirely, so its
        // calories do not reach dietTotals() either.
        if (!name || name->isEmpty())
            continue;
        PendingDietLine line;
        line.name = *name;
        if (const QString* q = text("quantity_desc"))
            line.quantity = *q;
        const QString* source = text("source");
        // A line that does not state its source is marked as an estimate, which dietSourceLine()
        // then words as "AI 估算".
        line.source = source ? *source : QStringLiteral("llm_estimate");
        // Confidence stays empty when it is missing or not a number, unlike the nutrients, which
        // become 0. This keeps "unknown" apart from "0%".
        if (const auto it = object->find(QStringLiteral("confidence")); it != object->end())
            line.confidence = numberOf(&it->second);
        const auto nutrition = object->find(QStringLiteral("nutrition"));
        // A null pointer here is fine, because nutrient() answers 0 for it.
        const AnyDict* n = nutrition == object->end() ? nullptr : nutrition->second.dict();
        line.calories = nutrient(n, "calories_kcal");
        line.protein = nutrient(n, "protein_g");
        line.carb = nutrient(n, "carb_g");
        line.fat = nutrient(n, "fat_g");
        line.fiber = nutrient(n, "fiber_g");
        line.sodium = nutrient(n, "sodium_mg");
        out.push_back(std::move(line));
    }
    return out;
}

PendingDietTotals PendingCardModel::dietTotals() const
{
    PendingDietTotals t;
    for (const auto& l : dietLines()) {
        t.calories += l.calories;
        t.protein += l.protein;
        t.carb += l.carb;
        t.fat += l.fat;
        t.fiber += l.fiber;
        t.sodium += l.sodium;
    }
    return t;
}

// Rounds after summing, not line by line: two foods with 0.4 g of protein each give 0.8 and show
// as "P 1g".
QString PendingCardModel::dietMacroLine() const
{
    const auto t = dietTotals();
    return QStringLiteral("P ") + roundedText(t.protein) + QStringLiteral("g / C ") + roundedText(t.carb)
           + QStringLiteral("g / F ") + roundedText(t.fat) + u'g';
}

// Describes the first line only, in step with the food row of kvRows(). Source names not in the
// list below, and the default one, end in the "AI 估算" branch.
std::optional<QString> PendingCardModel::dietSourceLine() const
{
    const auto lines = dietLines();
    if (lines.empty())
        return std::nullopt;
    const QString& s = lines.front().source;
    QString label = s == u"label"            ? QStringLiteral("包装标签")
                    : s == u"fsanz"          ? QStringLiteral("FSANZ")
                    : s == u"ausnut"         ? QStringLiteral("AUSNUT")
                    : s == u"eat_for_health" ? QStringLiteral("Eat For Health")
                    : s == u"manual"         ? QStringLiteral("手动")
                                             : QStringLiteral("AI 估算");
    // The confidence is a fraction, so 0.85 adds " · 85%". Without one, the label stands alone.
    if (const auto c = lines.front().confidence)
        label += QStringLiteral(" · ") + roundedText(*c * 100) + u'%';
    return label;
}

QStringList PendingCardModel::dietMissingFields() const
{
    QStringList out;
    const auto* v = value(QStringLiteral("missing_fields"));
    if (const auto* list = v ? v->array() : nullptr) {
        // Entries that are not strings or are empty are left out, so the joined row has no blank
        // parts.
        for (const auto& e : *list)
            if (const QString* s = e.string(); s && !s->isEmpty())
                out.push_back(*s);
    }
    return out;
}

QString PendingCardModel::dietMealLabel() const
{
    const auto* v = value(QStringLiteral("meal"));
    const QString* meal = v ? v->string() : nullptr;
    if (meal && *meal == u"breakfast")
        return QStringLiteral("早餐");
    if (meal && *meal == u"lunch")
        return QStringLiteral("午餐");
    if (meal && *meal == u"dinner")
        return QStringLiteral("晚餐");
    if (meal && *meal == u"snack")
        return QStringLiteral("加餐/夜宵");
    return QStringLiteral("饮食");
}

// Formats the absolute value, groups the whole part by hand and puts the minus sign back at the
// end. Working without the sign keeps it out of the digit count that places the separators.
QString PendingCardModel::formattedAmount(double value)
{
    const QString digits = fixedDecimals(std::fabs(value), 2);
    const qsizetype dot = digits.indexOf(u'.');
    // Text without a decimal point has no whole part to group, so only the sign is added.
    if (dot < 0) // not finite
        return value < 0 ? u'-' + digits : digits;
    const QLocale locale;
    const QString whole = digits.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Places a separator wherever a multiple of three digits remains: "1234567" gets one
        // before index 1, with six left, and before index 4, with three left, giving 1,234,567
        // with commas. The i > 0 test prevents a leading separator for lengths such as 3 or 6.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += whole[i];
    }
    // The digits come with a plain '.', which is swapped here for the locale's decimal character.
    const QString text = grouped + locale.decimalPoint() + digits.mid(dot + 1);
    return value < 0 ? u'-' + text : text;
}

// Drops fractions of a minute and splits the rest into hours and minutes: 45 gives "45m", 120
// gives "2h", and 90.7 becomes 90 and gives "1h 30m".
QString PendingCardModel::formatMinutes(double value)
{
    const auto m = truncated(value);
    // NaN, infinity and values beyond int64 cannot be split, so they get the same dash as a
    // missing duration.
    if (!m)
        return QStringLiteral("—");
    if (*m < 60)
        return QString::number(*m) + u'm';
    const std::int64_t h = *m / 60;
    const std::int64_t r = *m % 60;
    if (r < 1)
        return QString::number(h) + u'h';
    return QString::number(h) + QStringLiteral("h ") + QString::number(r) + u'm';
}

// An unknown kind is returned unchanged, so a new account type still shows some text. ownerLabel()
// does the same for owners.
QString PendingCardModel::kindLabel(const QString& kind)
{
    if (kind == u"wallet")
        return QStringLiteral("钱包");
    if (kind == u"bank")
        return QStringLiteral("银行卡");
    if (kind == u"credit")
        return QStringLiteral("信用卡");
    if (kind == u"cash")
        return QStringLiteral("现金");
    return kind;
}

QString PendingCardModel::ownerLabel(const QString& owner)
{
    if (owner == u"Arvel")
        return QStringLiteral("我");
    if (owner == u"split")
        return QStringLiteral("共有");
    return owner;
}

QString PendingCardModel::fieldLabel(const QString& key)
{
    // Static, so the map is built once, on the first call. Its keys match the table in
    // mutationChangeFields().
    static const std::map<QString, QString> labels{
        {QStringLiteral("amount"), QStringLiteral("金额")},
        {QStringLiteral("spender"), QStringLiteral("付款")},
        {QStringLiteral("category"), QStringLiteral("类别")},
        {QStringLiteral("description"), QStringLiteral("描述")},
        {QStringLiteral("description_cn"), QStringLiteral("中文描述")},
        {QStringLiteral("date"), QStringLiteral("日期")},
        {QStringLiteral("note"), QStringLiteral("备注")},
        {QStringLiteral("activity"), QStringLiteral("活动")},
        {QStringLiteral("start_time"), QStringLiteral("开始")},
        {QStringLiteral("end_time"), QStringLiteral("结束")},
    };
    const auto it = labels.find(key);
    // A key without a translation is shown as it is.
    return it == labels.end() ? key : it->second;
}

} // namespace kovalt
