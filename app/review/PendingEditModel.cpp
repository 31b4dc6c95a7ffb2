// SPDX-License-Identifier: MIT
#include "app/review/PendingEditModel.h"

#include "app/review/PendingCardModel.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/chat/KovaltChatStore.h"
#include "core/finance/FinanceStore.h"
#include "core/records/TrimBlanks.h"
#include "core/records/TimeDomainModels.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeStore.h"

#include <charconv>
#include <cmath>

namespace kovalt {
namespace {

// Keeps the edit form as text and turns it back into a typed payload on saving. populate() fills a
// string for each payload key and a row for each split entry, then keeps a copy of both as the
// baseline; the setters change the working set and emit changed(). buildPayload() compares the two
// and writes just the differences over the received payload, or returns a message that refuses the
// save. save() runs this through send(), which passes the result to the chat store. populate()
// must have run before a payload is built, since the baseline comes from there.
const QString kSpender = QStringLiteral("spender");
const QString kAmount = QStringLiteral("amount");
const QString kCategory = QStringLiteral("category");
const QString kAccount = QStringLiteral("account");
const QString kItems = QStringLiteral("items");
const QString kDuration = QStringLiteral("duration_min");
const QString kCategoryId = QStringLiteral("category_id");

// A decimal floating-point number filling the whole text (sign and exponent allowed); inf, nan
// and hexadecimal are not numbers here.
std::optional<double> parseDecimal(QStringView text)
{
    // from_chars accepts no leading plus, so one is dropped here: "+12.5" reads as 12.5.
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty() || text.startsWith(u'+'))
        return std::nullopt;
    for (const QChar c : text) // from_chars reads bytes; anything else is no number
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value, std::chars_format::general);
    // The whole text has to be used up: "12,5" stops at the comma and is refused. "1e999" fails as
    // out of range, and the finite check drops "inf", which from_chars itself would accept.
    if (ec != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Base-10 digits with an optional sign, within int64.
std::optional<std::int64_t> parseWhole(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    // Rejects a point or an exponent, so "3.0" is not whole here. Digits beyond int64, such as
    // 9223372036854775808, get past this loop and fail in from_chars.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

QString twoDigitTime(int hour, int minute)
{
    // Both parts are padded with zeros: 9 and 5 give "09:05".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

bool expectsNumber(const QString& key)
{
    // Asked when the payload holds no value for the key, or null, and so no received type can tell
    // what the text should become.
    return key == kAmount || key == kDuration || key == kCategoryId;
}

QString numberRefusal(const QString& key)
{
    const QString label = key == kDuration ? QStringLiteral("时长(分钟)") : PendingCardModel::fieldLabel(key);
    return QStringLiteral("「%1」不是数字 · 改成数字再保存").arg(label);
}

} // namespace

const QStringList PendingEditModel::currencies{QStringLiteral("CNY"), QStringLiteral("USD"), QStringLiteral("AUD"),
                                               QStringLiteral("EUR"), QStringLiteral("HKD"), QStringLiteral("GBP")};
const QStringList PendingEditModel::spenders{QStringLiteral("Arvel"), QStringLiteral("Selka"), QStringLiteral("split")};
const QStringList PendingEditModel::itemSpenders{QStringLiteral("Arvel"), QStringLiteral("Selka")};
// The two placeholders fill a list that has nothing to offer and are not values to store.
// buildPayload() refuses a finance item whose account is the first, and removes a category that
// was changed to the second.
const QString PendingEditModel::kNoAccount = QStringLiteral("（暂无账户）");
const QString PendingEditModel::kUncategorised = QStringLiteral("（未分类）");
const QString PendingEditModel::kAccountMessage = QStringLiteral("请先选择账户 · 或去「财务 → 账户」加一个");
const QString PendingEditModel::kSplitMessage =
    QStringLiteral("拆分模式需至少一行有效明细 · 想取消拆分请把付款人改回 我 / Selka");

PendingEditContext PendingEditContext::of(FinanceStore* finance, TimeStore* time, KovaltChatStore* chat)
{
    PendingEditContext c;
    c.chat = chat;
    // The functions hold guarded pointers and read the store on every call, so the choices follow
    // its current state, and a store that has been destroyed gives empty lists instead of a
    // dangling access.
    QPointer<FinanceStore> f(finance);
    QPointer<TimeStore> t(time);
    c.accounts = [f] { return f ? f->accounts() : std::vector<Account>{}; };
    c.financeCategories = [f] { return f ? f->categories() : std::vector<FinanceCategory>{}; };
    c.timeCategories = [t] { return t ? t->categories() : std::vector<TimeCategory>{}; };
    c.notifiers = {QPointer<QObject>(finance), QPointer<QObject>(time)};
    return c;
}

PendingEditContext PendingEditContext::of(AppState& app, KovaltChatStore* chat)
{
    return of(&app.finance(), &app.time(), chat);
}

PendingEditModel::PendingEditModel(PendingItem item, bool offersSaveAndConfirm, PendingEditContext context,
                                   QObject* parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_offersSaveAndConfirm(offersSaveAndConfirm)
    , m_context(std::move(context))
    , m_clock(m_context.clock ? m_context.clock : &Clock::system())
{
    // The notifiers are held as plain QObject pointers, whose type has no changed() to name, hence
    // the string form of connect. A change in a store thus refreshes the choices on offer.
    for (const auto& notifier : m_context.notifiers)
        if (notifier)
            connect(notifier.data(), SIGNAL(changed()), this, SIGNAL(changed()));
}

// ---- filling ----------------------------------------------------------------------------------

QString PendingEditModel::stringValue(const AnyCodableValue& value)
{
    if (const auto* s = value.string())
        return *s;
    if (const auto* i = value.integer())
        return QString::number(*i);
    if (const auto* d = value.number()) {
        // A whole number is shown without decimals and any other with two: 35.0 gives "35", 35.5
        // gives "35.50". Digits cut off here are not lost on saving, because a field whose text is
        // unchanged goes back with its received value.
        const double whole = std::trunc(*d);
        if (std::isfinite(*d) && whole == *d) {
            // The upper bound is exclusive because 2^63 itself does not fit int64 and casting it
            // would be undefined. Larger whole values are printed from the double.
            if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
                return QString::number(std::int64_t(whole));
            return fixedDecimals(whole, 0);
        }
        return fixedDecimals(*d, 2);
    }
    if (const auto* b = value.boolean())
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    // Null, lists and objects have no text form and show as empty.
    return {};
}

std::pair<QString, QString> PendingEditModel::parseItemName(const QString& name)
{
    // Splits the name that buildPayload() puts together: "Selka lunch" gives Selka and "lunch",
    // "Selka" alone gives an empty label. A name that starts with no known spender goes to Arvel
    // and is kept whole as the label.
    for (const QString& s : itemSpenders) {
        if (name.startsWith(s + u' '))
            return {s, name.mid(s.size() + 1)};
        if (name.startsWith(s))
            return {s, QString()};
    }
    return {QStringLiteral("Arvel"), name};
}

void PendingEditModel::populate()
{
    for (const auto& [key, value] : m_item.payload)
        m_fields[key] = stringValue(value);
    // Also makes sure the key exists before the baseline is copied, as buildPayload() reads it
    // there with at(), which throws on a missing key. Being part of the baseline, the default is
    // not sent unless the user changes it.
    if (m_fields[kSpender].isEmpty())
        m_fields[kSpender] = QStringLiteral("Arvel");
    const auto items = m_item.payload.find(kItems);
    if (items != m_item.payload.end() && items->second.array()) {
        m_items.clear();
        for (const auto& element : *items->second.array()) {
            const auto* object = element.dict();
            // Entries that are not objects get no row. They still go back with the received list
            // as long as the rows are not edited.
            if (!object)
                continue;
            const auto text = [object](const QString& key) {
                const auto it = object->find(key);
                return it == object->end() ? QString() : stringValue(it->second);
            };
            const auto [spender, label] = parseItemName(text(QStringLiteral("name")));
            // The fresh id is what setRowField() and removeSplitRow() find the row by.
            m_items.push_back({QUuid::createUuid(), spender, text(kAmount), label});
        }
    }
    // The baseline has to be taken before the account is filled in below. Taken later, that
    // account would count as unchanged and would be left out of the payload.
    m_populatedFields = m_fields;
    m_populatedItems = m_items;
    // The sheet starts from the account the card shows, and sends it, so that a save books what
    // the card promised; without such an open account the save refuses until one is picked.
    if (!isTime() && field(kAccount).isEmpty())
        if (const auto account = cardAccount())
            m_fields[kAccount] = *account;
    emit changed();
}

std::optional<QString> PendingEditModel::cardAccount() const
{
    // Asks the card's own model for the name, so both read the item by the same rules.
    const PendingCardModel card(m_item);
    const auto shown = card.accountDisplay();
    const auto currency = card.stringField(QStringLiteral("currency"));
    if (!shown || !currency || !m_context.accounts)
        return std::nullopt;
    // A proposal without an account is booked to the currency's default one, which the card names
    // as "CommBank": an open account of that currency named so, else one whose name begins with it
    // and a blank ("CommBank 日常账户").
    const std::vector<Account> accounts = m_context.accounts();
    // Two full passes, so an exact name wins wherever it stands: "CommBank" in third place is
    // preferred to "CommBank 日常账户" in first. Archived accounts and other currencies are passed
    // over in both.
    for (const bool exact : {true, false})
        for (const Account& a : accounts)
            if (!a.archived_at && a.currency == *currency
                && (exact ? a.name == *shown : a.name.startsWith(*shown + u' ')))
                return a.name;
    return std::nullopt;
}

// ---- header and choices -----------------------------------------------------------------------

QString PendingEditModel::title() const
{
    return QStringLiteral("修改 pending · ") + (isTime() ? QStringLiteral("时间") : QStringLiteral("财务"));
}

std::optional<QString> PendingEditModel::quotedSource() const
{
    if (!m_item.source_text || m_item.source_text->isEmpty())
        return std::nullopt;
    return u'「' + *m_item.source_text + u'」';
}

QStringList PendingEditModel::financeCategories() const
{
    QStringList out;
    if (m_context.financeCategories)
        for (const auto& c : m_context.financeCategories())
            out.push_back(c.name);
    const QString current = field(kCategory);
    // The item's own category stays on offer even if the store does not list it; otherwise the
    // picker could not show the present value.
    if (!current.isEmpty() && !out.contains(current))
        out.push_back(current);
    return out;
}

QStringList PendingEditModel::accountOptions() const
{
    QStringList out;
    if (m_context.accounts)
        for (const auto& a : m_context.accounts())
            if (!a.archived_at)
                out.push_back(a.name);
    if (out.isEmpty())
        out.push_back(kNoAccount);
    return out;
}

bool PendingEditModel::showsAccountHint() const
{
    return !m_context.accounts || m_context.accounts().empty();
}

QStringList PendingEditModel::timeCategoryOptions() const
{
    QStringList out;
    if (m_context.timeCategories)
        for (const auto& c : m_context.timeCategories())
            out.push_back(c.name);
    if (out.isEmpty())
        out.push_back(kUncategorised);
    return out;
}

bool PendingEditModel::showsTimeCategoryHint() const
{
    return !m_context.timeCategories || m_context.timeCategories().empty();
}

// ---- adapters ---------------------------------------------------------------------------------

QString PendingEditModel::field(const QString& key) const
{
    // A missing key reads the same as an empty text, and looking it up with find() does not add it
    // to the fields, which buildPayload() walks through.
    const auto it = m_fields.find(key);
    return it == m_fields.end() ? QString() : it->second;
}

void PendingEditModel::touch()
{
    emit changed();
}

QString PendingEditModel::string(const QString& key) const
{
    return field(key);
}

void PendingEditModel::setString(const QString& key, const QString& text)
{
    const auto it = m_fields.find(key);
    // No signal for the same text: an editor that writes back what changed() has just given it
    // would otherwise start another round.
    if (it != m_fields.end() && it->second == text)
        return;
    m_fields[key] = text;
    touch();
}

QString PendingEditModel::accountSelection() const
{
    const QStringList options = accountOptions();
    const QString current = field(kAccount);
    if (options.contains(current))
        return current;
    // Showing the first account would look chosen while the save still refuses: nothing shows
    // until the user picks, except the lone placeholder when there is no account to pick.
    return options == QStringList{kNoAccount} ? kNoAccount : QString();
}

void PendingEditModel::setAccount(const QString& name)
{
    m_fields[kAccount] = name;
    touch();
}

QString PendingEditModel::spenderSelection() const
{
    // Maps the stored value to one of the offered choices without writing it back, so merely
    // showing the form changes nothing in the payload.
    const auto it = m_fields.find(kSpender);
    const QString s = it == m_fields.end() ? QStringLiteral("Arvel") : it->second;
    if (s == u"公共")
        return QStringLiteral("split");
    return spenders.contains(s) ? s : QStringLiteral("Arvel");
}

void PendingEditModel::setSpender(const QString& value)
{
    m_fields[kSpender] = value;
    // A first switch to split starts with two equal rows: a total of 100 gives 50.00 for each
    // spender. Without a positive total the shares stay blank. Rows that already exist are kept,
    // so going to a single spender and back does not lose them.
    if (value == u"split" && m_items.empty()) {
        const double parent = parentAmount();
        const double half = parent > 0 ? parent * 0.5 : 0;
        const QString share = half > 0 ? fixedDecimals(half, 2) : QString();
        const QString note = field(kCategory);
        m_items.push_back({QUuid::createUuid(), QStringLiteral("Arvel"), share, note});
        m_items.push_back({QUuid::createUuid(), QStringLiteral("Selka"), share, note});
    }
    touch();
}

QString PendingEditModel::timeCategorySelection() const
{
    const QStringList options = timeCategoryOptions();
    const QString current = field(kCategory);
    if (options.contains(current))
        return current;
    return options.isEmpty() ? QString() : options.front();
}

void PendingEditModel::setTimeCategory(const QString& name)
{
    m_fields[kCategory] = name;
    touch();
}

bool PendingEditModel::hasTime(const QString& key) const
{
    return parseHM(field(key)).has_value();
}

QTime PendingEditModel::hhmm(const QString& key) const
{
    // The time is held in minutes since midnight: 545 is 9 hours and 5 minutes. Without a readable
    // time the current minute is returned for display, while the field stays as it is; hasTime()
    // tells the two apart.
    if (const auto m = parseHM(field(key)))
        return QTime(int(*m / 60), int(*m % 60));
    const QTime now = m_clock->now().toLocalTime().time();
    return QTime(now.hour(), now.minute());
}

void PendingEditModel::setHHMM(const QString& key, const QTime& time)
{
    m_fields[key] = twoDigitTime(time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0);
    // Done before touch(), so listeners find the new time and the matching duration together. An
    // invalid time has been stored as 00:00.
    recomputeDurationFromTimes();
    touch();
}

void PendingEditModel::setTimeAutomatic(const QString& key)
{
    // On saving, a time that was emptied has its key removed from the payload. The duration keeps
    // its last value, as it is not recomputed with one end missing.
    m_fields[key] = QString();
    recomputeDurationFromTimes();
    touch();
}

void PendingEditModel::setTimeToNow(const QString& key)
{
    const QTime now = m_clock->now().toLocalTime().time();
    setHHMM(key, QTime(now.hour(), now.minute()));
}

QDate PendingEditModel::ymd(const QString& key) const
{
    if (const auto day = DSDate::parseISO(field(key)))
        return *day;
    return m_clock->now().toLocalTime().date();
}

void PendingEditModel::setYMD(const QString& key, const QDate& date)
{
    // An invalid date gives an empty text, which clears the field.
    m_fields[key] = date.toString(QStringLiteral("yyyy-MM-dd"));
    touch();
}

// ---- splits -----------------------------------------------------------------------------------

double PendingEditModel::readNumber(const QString& text)
{
    // Text that is no number counts as 0, so a half-typed amount does not disturb the sums. Saving
    // parses the fields itself and can therefore tell unreadable from zero.
    return parseDecimal(trimBlanks(text)).value_or(0);
}

bool PendingEditModel::isSplit() const
{
    const auto it = m_fields.find(kSpender);
    return (it == m_fields.end() ? QStringLiteral("Arvel") : it->second) == u"split";
}

double PendingEditModel::parentAmount() const
{
    return readNumber(field(kAmount));
}

double PendingEditModel::itemsSum() const
{
    double sum = 0;
    for (const auto& row : m_items)
        sum += readNumber(row.amount);
    return sum;
}

std::optional<QString> PendingEditModel::splitSumWarning() const
{
    const double parent = parentAmount();
    // Without a positive total there is nothing to compare with, and the division below would have
    // no meaning.
    if (!isSplit() || !(parent > 0))
        return std::nullopt;
    const double sum = itemsSum();
    const double diff = parent - sum;
    // A gap under one cent counts as equal, which absorbs rounding in the shares.
    if (std::fabs(diff) < 0.01)
        return std::nullopt;
    // For a total of 100, rows adding up to 90 leave a gap of 10%, which gets the strong message;
    // 97 leaves 3% and the mild one. The gap is printed with its sign, so rows above the total
    // show a negative number.
    if (std::fabs(diff) / parent * 100 > 5)
        return QStringLiteral("拆分小计 %1 ≠ 总额 %2（差 %3，>5% 后端会丢弃 items）")
            .arg(fixedDecimals(sum, 2), fixedDecimals(parent, 2), fixedDecimals(diff, 2));
    return QStringLiteral("差 %1（5% 容差内 OK）").arg(fixedDecimals(diff, 2));
}

bool PendingEditModel::splitWarningIsAlarming() const
{
    const double parent = parentAmount();
    const double sum = itemsSum();
    const double diff = std::fabs(parent - sum);
    if (!(sum > 0))
        return false;
    // Above 1 the gap is measured as a share of the total: 200 against 188 gives 0.06, which is
    // alarming. For smaller totals the gap itself is held against 0.05, which also avoids dividing
    // by zero.
    return parent > 1 ? diff / parent > 0.05 : diff > 0.05;
}

QString PendingEditModel::spenderLabel(const QString& value)
{
    if (value == u"Arvel")
        return QStringLiteral("我");
    if (value == u"split" || value == u"公共")
        return QStringLiteral("拆分");
    return value;
}

void PendingEditModel::addSplitRow()
{
    // The amount starts blank, and until it is positive the row is left out of the saved list.
    m_items.push_back({QUuid::createUuid(), QStringLiteral("Arvel"), QString(), field(kCategory)});
    touch();
}

void PendingEditModel::removeSplitRow(const QUuid& id)
{
    std::erase_if(m_items, [&id](const SplitItemDraft& row) { return row.id == id; });
    touch();
}

void PendingEditModel::setRowField(const QUuid& id, RowField which, const QString& text)
{
    for (auto& row : m_items) {
        // Rows are found by id, not position, so an edit still reaches its row after another was
        // removed. An id that is gone changes nothing and sends no signal.
        if (row.id != id)
            continue;
        QString& target = which == RowField::Spender ? row.spender : which == RowField::Amount ? row.amount : row.label;
        if (target == text)
            return;
        target = text;
        touch();
        return;
    }
}

void PendingEditModel::recomputeDurationFromTimes()
{
    const auto s = parseHM(field(QStringLiteral("start_time")));
    if (!s)
        return;
    const auto e = parseHM(field(QStringLiteral("end_time")));
    if (!e)
        return;
    std::int64_t d = *e - *s;
    // An end before the start is taken as the next day: 23:30 to 00:15 is 15 - 1410 = -1395, plus
    // 1440 gives 45 minutes. Equal times give 0.
    if (d < 0)
        d += 1440;
    m_fields[kDuration] = QString::number(d);
}

// ---- save -------------------------------------------------------------------------------------

std::variant<AnyDict, QString> PendingEditModel::buildPayload() const
{
    // The account and split checks come first and concern finance items alone. A returned text is
    // the message for the user, and no payload exists in that case.
    if (!isTime()) {
        const QString account = field(kAccount).trimmed();
        if (account.isEmpty() || account == kNoAccount)
            return kAccountMessage;
        if (isSplit()) {
            const bool anyRow = std::any_of(m_items.begin(), m_items.end(),
                                            [](const SplitItemDraft& r) { return readNumber(r.amount) > 0; });
            if (!anyRow)
                return kSplitMessage;
        }
    }

    // The PATCH replaces the whole payload: start from the received one and replace only what
    // the user changed, so ids, rates, flags, lists and objects go back exactly as they came.
    AnyDict payload = m_item.payload;
    for (const auto& [key, text] : m_fields) {
        // The list has no text form; it is settled from the rows further down.
        if (key == kItems)
            continue;
        const auto before = m_populatedFields.find(key);
        // Equal to the baseline means untouched, and the received value stays with its type and
        // full precision.
        if (before != m_populatedFields.end() && before->second == text)
            continue;
        const QString trimmed = text.trimmed();
        const auto original = m_item.payload.find(key);
        // A null is treated like a missing key, so expectsNumber() decides the type in both cases.
        const AnyCodableValue* was =
            original == m_item.payload.end() || original->second.isNull() ? nullptr : &original->second;
        const auto kind = was ? std::optional(was->kind()) : std::nullopt;
        using Kind = AnyCodableValue::Kind;
        if (kind == Kind::Array || kind == Kind::Dict)
            continue; // no editor writes them
        // The received type outweighs the key: an amount that came as text is sent back as text.
        const bool number = kind ? (kind == Kind::Int || kind == Kind::Double) : expectsNumber(key);
        if (trimmed.isEmpty() || (key == kAccount && trimmed == kNoAccount)
            || (key == kCategory && trimmed == kUncategorised)) {
            // An emptied number is refused instead of removed, so clearing the amount by accident
            // cannot drop it from the item. Other emptied fields lose their key.
            if (number && trimmed.isEmpty())
                return numberRefusal(key);
            payload.erase(key);
            continue;
        }
        // A category id has to be whole, so "3.5" is refused. An integer field with unreadable
        // text ends up here as well and is refused, which is what lets the next branch dereference
        // parseDecimal() unchecked: there "35" stays an integer and "35.5" goes as a fraction.
        if (key == kCategoryId || (kind == Kind::Int && !parseDecimal(trimmed))) {
            const auto whole = parseWhole(trimmed);
            if (!whole)
                return numberRefusal(key);
            payload[key] = *whole;
        } else if (kind == Kind::Int) {
            // An integer stays one when the new text is whole; a fraction still goes as a number.
            if (const auto whole = parseWhole(trimmed))
                payload[key] = *whole;
            else
                payload[key] = *parseDecimal(trimmed);
        } else if (number) {
            const auto value = parseDecimal(trimmed);
            if (!value)
                return numberRefusal(key);
            payload[key] = *value;
        } else if (kind == Kind::Bool) {
            if (trimmed != u"true" && trimmed != u"false")
                return QStringLiteral("「%1」只能是 true 或 false").arg(PendingCardModel::fieldLabel(key));
            payload[key] = trimmed == u"true";
        } else {
            payload[key] = trimmed;
        }
    }

    const auto originalItems = m_item.payload.find(kItems);
    const bool hadItems = originalItems != m_item.payload.end();
    if (isSplit()) {
        // Untouched rows send the received list back as it came, with any keys the rows do not
        // show. Once a row is edited, added or removed, the list is rebuilt from name and amount.
        if (!(hadItems && originalItems->second.array() && m_items == m_populatedItems)) {
            AnyCodableValue::Array rows;
            for (const auto& row : m_items) {
                const auto amount = parseDecimal(trimBlanks(row.amount));
                // Rows with a blank, unreadable or non-positive amount are left out. The check at
                // the top has made sure that at least one remains for a finance item.
                if (!amount || !(*amount > 0))
                    continue;
                const QString label = trimBlanks(row.label);
                AnyDict object;
                // Joined the way parseItemName() takes it apart, so the saved item opens again
                // with the same spender and label.
                object[QStringLiteral("name")] = label.isEmpty() ? row.spender : row.spender + u' ' + label;
                object[kAmount] = *amount;
                rows.push_back(std::move(object));
            }
            payload[kItems] = std::move(rows);
        }
    } else if (hadItems && field(kSpender) != m_populatedFields.at(kSpender)) {
        payload.erase(kItems); // the split was turned off
    }
    return payload;
}

QCoro::Task<StoreReply<PendingItem>> PendingEditModel::send()
{
    auto built = buildPayload();
    StoreReply<PendingItem> refused;
    // A refusal takes the shape of a failed reply, so the caller handles both alike and nothing is
    // sent.
    if (const auto* refusal = std::get_if<QString>(&built)) {
        refused.error = *refusal;
        co_return refused;
    }
    if (!m_context.chat) {
        // The session the item came from has closed meanwhile.
        refused.error = QStringLiteral("会话已关闭，未能保存");
        co_return refused;
    }
    auto sending = m_context.chat->updatePending(m_item.id, std::get<AnyDict>(std::move(built)));
    co_return co_await std::move(sending);
}

QCoro::Task<void> PendingEditModel::save(bool thenConfirm)
{
    // The payload is built once the save shows as running, so a refusal ends it like a failure.
    auto saving = m_submit.run(this, [this] { return send(); });
    const std::optional<StoreReply<PendingItem>> reply = co_await std::move(saving);
    // Without a reply neither saved() nor saveEnded() goes out.
    if (!reply)
        co_return;
    // saved() comes before saveEnded(), because the card may delete the model on the latter. A
    // refused or failed save emits saveEnded() alone. The wish to confirm is passed on just where
    // the model was created to offer it.
    if (reply->value)
        emit saved(*reply->value, thenConfirm && m_offersSaveAndConfirm);
    emit saveEnded();
}

} // namespace kovalt
