// SPDX-License-Identifier: MIT
#include "standin/SentenceParser.h"

#include "standin/Bounds.h"
#include "standin/Dates.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace kovalt::standin::sentence {

namespace {

// Works byte by byte: in the default "C" locale only A-Z change, so UTF-8 Chinese text passes
// through intact.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct Keywords {
    const char* result;
    std::vector<const char*> words;
};

// The first matching row wins, so order decides overlaps: "超市买面" is 买菜, although "面" also belongs
// to 餐饮 further down. Words must be lower case, because they are searched for in lowered text.
const std::vector<Keywords>& financeCategories()
{
    static const std::vector<Keywords> table{
        {"工资", {"工资", "薪水", "发薪", "收入", "奖金"}},
        {"房租", {"房租", "租金"}},
        {"水电网", {"电费", "水费", "网费", "话费", "燃气", "宽带"}},
        {"交通", {"打车", "uber", "didi", "地铁", "火车", "公交", "油费", "加油", "myki", "停车", "机票", "高铁"}},
        {"买菜", {"超市", "买菜", "蔬菜", "水果", "coles", "woolworths", "aldi", "菜市场"}},
        {"餐饮", {"午饭", "午餐", "晚饭", "晚餐", "早饭", "早餐", "咖啡", "奶茶", "外卖", "火锅", "饭", "餐", "面", "kfc", "麦当劳"}},
        {"娱乐", {"电影", "游戏", "ktv", "演唱会", "门票"}},
        {"订阅", {"订阅", "会员", "netflix", "spotify", "icloud"}},
        {"购物", {"衣服", "鞋", "淘宝", "京东", "amazon", "亚马逊", "网购"}},
        {"医疗", {"药", "医院", "看病", "体检", "牙"}},
        {"教育", {"书", "课", "学费", "教材"}},
    };
    return table;
}

// Pairs a category id with its words, and here too the first match wins: "和朋友吃饭" gives 3 through
// "吃饭" before "朋友" could give 5.
const std::vector<std::pair<std::int64_t, std::vector<const char*>>>& timeCategories()
{
    static const std::vector<std::pair<std::int64_t, std::vector<const char*>>> table{
        {12, {"做饭"}},
        {1, {"工作", "开会", "会议", "写代码", "代码", "加班", "上班"}},
        {2, {"学习", "上课", "作业", "复习", "论文"}},
        {3, {"吃饭", "午饭", "晚饭", "早饭", "午餐", "晚餐", "早餐"}},
        {4, {"家务", "打扫", "洗衣", "收拾"}},
        {5, {"社交", "聚会", "朋友", "聊天"}},
        {10, {"睡觉", "睡眠"}},
        {6, {"休息", "午休", "发呆"}},
        {7, {"娱乐", "游戏", "电影", "刷手机", "视频", "追剧"}},
        {8, {"运动", "健身", "跑步", "游泳", "散步"}},
        {9, {"通勤", "开车", "坐车"}},
        {11, {"阅读", "看书"}},
        {13, {"洗漱", "洗澡"}},
        {14, {"学校"}},
    };
    return table;
}

// CNY has to stay last, since its "元" is also part of "澳元" and "美元"; placed first, it would claim
// both.
const std::vector<Keywords>& currencies()
{
    static const std::vector<Keywords> table{
        {"AUD", {"澳元", "澳币", "刀", "aud", "a$"}},
        {"USD", {"美元", "美金", "usd"}},
        {"CNY", {"人民币", "元", "块", "rmb", "cny", "¥", "￥"}},
    };
    return table;
}

// The search restarts from the beginning after each removal, so a word formed by joining the two
// sides is removed too. The word must not be empty, or the loop would not end.
void eraseAll(std::string& s, const std::string& word)
{
    for (auto at = s.find(word); at != std::string::npos; at = s.find(word))
        s.erase(at, word.size());
}

} // namespace

bool mentions(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string l = lower(text);
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return l.find(w) != std::string::npos; });
}

std::string trimmed(const std::string& text)
{
    static const std::vector<std::string> junk{" ", "\t", "\n", "\r", "，", "。", "、", ",", ".", "：", ":", "！", "!", "；", ";"};
    std::string s = text;
    // Passes repeat until one removes nothing, because junk can be mixed: "。 午饭，" loses characters
    // of different kinds from both ends. Whole UTF-8 sequences are compared, so no character is
    // cut in half.
    for (bool changed = true; changed && !s.empty();) {
        changed = false;
        for (const auto& j : junk) {
            if (s.size() >= j.size() && s.compare(0, j.size(), j) == 0) {
                s.erase(0, j.size());
                changed = true;
            }
            if (s.size() >= j.size() && s.compare(s.size() - j.size(), j.size(), j) == 0) {
                s.erase(s.size() - j.size());
                changed = true;
            }
        }
    }
    return s;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the sentence's bytes; literals are UTF-8 sequences.
struct Cursor {
    const std::string& text;
    std::size_t at = 0;

    // Moves the cursor only on a match, which lets takeAny try one literal after another from the
    // same place.
    bool take(const char* literal)
    {
        const std::size_t n = std::char_traits<char>::length(literal);
        if (text.compare(at, n, literal) != 0)
            return false;
        at += n;
        return true;
    }
    bool takeAny(std::initializer_list<const char*> literals)
    {
        return std::any_of(literals.begin(), literals.end(), [&](const char* l) { return take(l); });
    }
    //! Up to `maxDigits` digits; -1 when there are none.
    int digits(std::size_t maxDigits)
    {
        std::size_t n = 0;
        int value = 0;
        while (n < maxDigits && at < text.size() && isDigit(text[at])) {
            value = value * 10 + (text[at++] - '0');
            ++n;
        }
        return n == 0 ? -1 : value;
    }
    void blanks()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }
};

// "9:30", "9：30", "9点", "9点半", "9点15分"; with `needMark` false a bare hour is allowed too.
std::optional<int> clockAt(Cursor& c, bool needMark)
{
    // Returns minutes since midnight without a range check; timeRange does that. A failed parse
    // may leave the cursor advanced, so callers must drop it.
    const int hour = c.digits(2);
    if (hour < 0)
        return std::nullopt;
    if (c.takeAny({":", "："})) {
        const int minute = c.digits(2);
        return minute < 0 ? std::nullopt : std::optional(hour * 60 + minute);
    }
    // "9点半" gives 570 and "9点15分" gives 555; a plain "9点" keeps minute 0, and "分" is optional.
    if (c.take("点")) {
        int minute = 0;
        if (c.take("半"))
            minute = 30;
        else if (const int m = c.digits(2); m >= 0)
            minute = m;
        c.take("分");
        return hour * 60 + minute;
    }
    if (needMark)
        return std::nullopt;
    return hour * 60;
}

} // namespace

// Only the first number counts. "午饭 35.5元" gives 35.5, currency CNY through "元", label "午饭" and
// category 餐饮. Text without a digit, or with an amount of zero, gives nothing.
std::optional<Amount> amount(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && !isDigit(text[begin]))
        ++begin;
    if (begin == text.size())
        return std::nullopt;
    std::size_t end = begin;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    // The dot belongs to the number only when a digit follows, so a full stop after "35" stays out
    // of it.
    if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
    }
    Amount a;
    a.amount = bounds::leading("金额", std::string_view(text).substr(begin, end - begin));
    if (a.amount <= 0)
        return std::nullopt;
    // The space keeps the text on either side of the number from fusing into a new word.
    std::string rest = text.substr(0, begin) + " " + text.substr(end);
    const std::string l = lower(text);
    a.currency = "AUD";
    for (const auto& c : currencies()) {
        if (std::any_of(c.words.begin(), c.words.end(), [&](const char* w) { return l.find(w) != std::string::npos; })) {
            a.currency = c.result;
            break;
        }
    }
    // Words of all currencies are removed, in table order: erasing "元" before "美元" would leave a
    // stray "美" in the label. Since rest keeps its original case, the upper-case spelling is
    // removed as well.
    for (const auto& c : currencies())
        for (const char* w : c.words) {
            eraseAll(rest, w);
            std::string upper = w;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
            eraseAll(rest, upper);
        }
    a.label = trimmed(rest);
    a.category = "日用";
    for (const auto& k : financeCategories()) {
        if (std::any_of(k.words.begin(), k.words.end(), [&](const char* w) { return l.find(w) != std::string::npos; })) {
            a.category = k.result;
            break;
        }
    }
    a.income = a.category == "工资" || mentions(text, {"退款", "报销", "收到", "红包"});
    if (a.label.empty())
        a.label = a.category;
    return a;
}

std::optional<TimeRange> timeRange(const std::string& text)
{
    for (std::size_t from = 0; from < text.size(); ++from) {
        // Starts only at the first digit of a number; otherwise "12:30" could be tried again as
        // "2:30".
        if (!isDigit(text[from]) || (from > 0 && isDigit(text[from - 1])))
            continue;
        Cursor c{text, from};
        // The start needs a colon or "点", so "3-5" alone is no time range, while the end may be a
        // bare hour: "9:30-11" gives 570 and 660.
        auto start = clockAt(c, true);
        if (!start)
            continue;
        c.blanks();
        if (!c.takeAny({"-", "~", "～", "到", "至", "—", "–"}))
            continue;
        c.blanks();
        auto end = clockAt(c, false);
        if (!end)
            continue;
        int sh = *start / 60;
        int eh = *end / 60;
        const int sm = *start % 60;
        const int em = *end % 60;
        // Hours below 12 move to the afternoon at both ends: "下午2点到4点" becomes 14 and 16, while
        // "下午14点" stays as it is.
        if (mentions(text, {"下午", "晚上"})) {
            sh += sh < 12 ? 12 : 0;
            eh += eh < 12 ? 12 : 0;
        }
        // An impossible or zero-length range ends the search instead of trying later digits. An
        // end earlier than the start is let through.
        if (sh > 23 || eh > 23 || sm > 59 || em > 59 || (sh == eh && sm == em))
            return std::nullopt;
        TimeRange r;
        r.start = dates::clockText(sh * 60 + sm);
        r.end = dates::clockText(eh * 60 + em);
        // Drops the range itself, as c.at now stands just past its end. "昨天9点到11点写代码" leaves "昨天
        // 写代码", and removing the day word below yields the activity "写代码" with dayOffset -1.
        std::string rest = text.substr(0, from) + " " + text.substr(c.at);
        if (mentions(text, {"前天"}))
            r.dayOffset = -2;
        else if (mentions(text, {"昨天", "昨晚"}))
            r.dayOffset = -1;
        for (const char* w : {"前天", "昨天", "昨晚", "今天", "上午", "下午", "晚上", "早上", "从"})
            eraseAll(rest, w);
        r.activity = trimmed(rest);
        if (r.activity.empty())
            r.activity = "未命名活动";
        return r;
    }
    return std::nullopt;
}

std::optional<std::int64_t> timeCategory(const std::string& activity)
{
    const std::string l = lower(activity);
    for (const auto& [id, words] : timeCategories())
        if (std::any_of(words.begin(), words.end(), [&](const char* w) { return l.find(w) != std::string::npos; }))
            return id;
    return std::nullopt;
}

} // namespace kovalt::standin::sentence
