// SPDX-License-Identifier: MIT
#include "standin/NutritionGuess.h"

#include "standin/Bounds.h"
#include "standin/DietBook.h"
#include "standin/Money.h"
#include "standin/SentenceParser.h"

#include <array>

namespace kovalt::standin {

namespace {

// Every `word` in `text` becomes one space. Written out in one pass: GCC 12 cannot tell that a
// string replace in a loop stays within the string, and warns of an overflow in its copy.
void blankOut(std::string& text, std::string_view word)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // `word` must not be empty, or `at` would never advance. Comparing bytes is enough for
        // UTF-8, where a whole character cannot match from the middle of another.
        if (text.compare(at, word.size(), word) == 0) {
            out += ' ';
            at += word.size();
        } else {
            out += text[at++];
        }
    }
    text = std::move(out);
}

struct CommonFood {
    const char* name;
    std::vector<const char*> aliases;
    const char* serving;  //!< the unit one serving is counted in
    bool perHundredGrams; //!< a serving is 100 g
    // In the order of DietBook::kNutrients, because scaled pairs figures and names by index.
    std::array<double, 6> perServing;
};

// Typical figures per serving (energy kcal, protein g, carbohydrate g, fat g, fibre g, sodium mg).
const std::vector<CommonFood>& commonFoods()
{
    static const std::vector<CommonFood> table{
        {"米饭", {"白饭", "饭"}, "碗", false, {232, 4.3, 51, 0.4, 0.6, 2}},
        {"鸡蛋", {"蛋", "煮蛋", "荷包蛋"}, "个", false, {78, 6.3, 0.6, 5.3, 0, 62}},
        {"牛奶", {"奶"}, "杯", false, {160, 8.5, 12, 9, 0, 110}},
        {"面包", {"吐司"}, "片", false, {80, 3, 14, 1, 1.2, 150}},
        {"鸡胸肉", {"鸡胸"}, "100g", true, {165, 31, 0, 3.6, 0, 74}},
        {"苹果", {}, "个", false, {95, 0.5, 25, 0.3, 4.4, 2}},
        {"香蕉", {}, "根", false, {105, 1.3, 27, 0.4, 3.1, 1}},
        {"拿铁", {"latte"}, "杯", false, {190, 10, 15, 9.5, 0, 150}},
        {"咖啡", {"美式", "黑咖啡"}, "杯", false, {5, 0.3, 0, 0, 0, 5}},
        {"面条", {"面", "拉面"}, "碗", false, {280, 10, 55, 2, 2.5, 600}},
        {"饺子", {"水饺"}, "个", false, {45, 2, 5.5, 1.8, 0.3, 90}},
        {"燕麦", {"麦片"}, "份", false, {150, 5, 27, 2.5, 4, 2}},
        {"酸奶", {}, "杯", false, {120, 6, 14, 4, 0, 70}},
        {"沙拉", {}, "份", false, {150, 3, 10, 11, 3, 300}},
        {"三明治", {}, "个", false, {350, 18, 36, 14, 3, 800}},
        {"牛肉", {}, "100g", true, {250, 26, 0, 15, 0, 72}},
        {"豆腐", {}, "块", false, {76, 8, 1.9, 4.8, 0.3, 7}},
        {"青菜", {"蔬菜", "西兰花"}, "份", false, {40, 2.5, 6, 0.5, 2.5, 60}},
        {"奶茶", {}, "杯", false, {300, 3, 50, 9, 0, 100}},
        {"披萨", {}, "块", false, {285, 12, 36, 10, 2.5, 640}},
    };
    return table;
}

// What amountOf reads off the front of a piece. "两个鸡蛋" gives count 2, grams 0, words "两个" and rest
// "鸡蛋"; "150g牛肉" gives count and grams 150, words "150g" and rest "牛肉". Without a number the count
// stays 1, and grams of 0 means no weight was given.
struct Amount {
    double count = 1;
    double grams = 0;
    std::string words;
    std::string rest;
};

// Leading amount of a piece: digits or Chinese numerals, then a unit word.
Amount amountOf(const std::string& piece)
{
    static const std::vector<std::pair<const char*, double>> numerals{
        {"半", 0.5}, {"一", 1}, {"两", 2}, {"二", 2}, {"三", 3}, {"四", 4}, {"五", 5}, {"六", 6}, {"七", 7}, {"八", 8}, {"九", 9}, {"十", 10}};
    static const std::vector<const char*> units{"个", "碗", "杯", "片", "份", "根", "块", "盒", "瓶", "只"};
    Amount a;
    std::size_t at = 0;
    if (at < piece.size() && piece[at] >= '0' && piece[at] <= '9') {
        std::size_t end = at;
        while (end < piece.size() && ((piece[end] >= '0' && piece[end] <= '9') || piece[end] == '.'))
            ++end;
        // Only the run of digits and dots goes to the parser, so the unit and food name after it
        // stay in the piece.
        a.count = bounds::leading("数量", std::string_view(piece).substr(at, end - at));
        at = end;
    } else {
        for (const auto& [word, value] : numerals) {
            const std::size_t n = std::char_traits<char>::length(word);
            if (piece.compare(at, n, word) == 0) {
                a.count = value;
                at += n;
                break;
            }
        }
    }
    const std::size_t numberEnd = at;
    for (const char* g : {"g", "克"}) {
        const std::size_t n = std::char_traits<char>::length(g);
        // A weight needs a number before it: without the test on `at`, a name that merely begins
        // with "g" would lose its first letter and be read as one gram.
        if (at > 0 && piece.compare(at, n, g) == 0) {
            a.grams = a.count;
            at += n;
        }
    }
    // A unit word counts even without a number: "杯牛奶" is taken as one cup, with "杯" as its words
    // and "牛奶" as the food. After a weight no unit is looked for, so the text that follows is left
    // to the name.
    if (a.grams == 0)
        for (const char* unit : units) {
            const std::size_t n = std::char_traits<char>::length(unit);
            if (piece.compare(at, n, unit) == 0) {
                at += n;
                break;
            }
        }
    a.words = piece.substr(0, at);
    a.rest = sentence::trimmed(piece.substr(at));
    if (numberEnd == 0 && at == 0)
        a.words.clear();
    return a;
}

Json scaled(const std::array<double, 6>& perServing, double factor)
{
    Json out = Json::object();
    // Rounding comes after the multiplication, so the error of a rounded serving is not
    // multiplied; the rounded figure then goes through the number bound.
    for (std::size_t i = 0; i < 6; ++i)
        out[DietBook::kNutrients[i]] = bounds::number(DietBook::kNutrients[i], cents(perServing[i] * factor));
    return out;
}

bool nameMatches(const std::string& text, const std::string& name)
{
    // An empty name would be found in any text, so a blank alias must be ruled out first.
    return !name.empty() && text.find(name) != std::string::npos;
}

} // namespace

FoodGuess NutritionGuess::food(const std::string& name, const std::string& quantity) const
{
    // With a separate quantity, the two are joined so that one parser reads both forms: "2个" and
    // "鸡蛋" are read as "2个鸡蛋". The parsed rest is then ignored and the given name is kept,
    // trimmed.
    const Amount amount = amountOf(quantity.empty() ? name : quantity + name);
    const std::string food = quantity.empty() ? amount.rest : sentence::trimmed(name);
    FoodGuess g;
    // When the text is an amount and nothing else, such as "两个", the rest is empty and the whole
    // text serves as the name.
    g.name = food.empty() ? name : food;
    // The first library food whose name or alias occurs in the text wins and ends the search, so
    // the order in which the store returns foods matters when several match. Library foods are not
    // added together as the common ones below are.
    for (const auto& item : s.dietFoods.all(m_user)) {
        bool hit = nameMatches(g.name, item["name"]);
        for (const auto& alias : item["aliases"])
            hit = hit || nameMatches(g.name, alias);
        if (!hit)
            continue;
        const double grams = item.value("serving_grams", 0.0);
        // A weight is converted through the food's own serving weight when both are known: 150 g
        // of a food with 50 g servings is a factor of 3. An amount in units is the factor itself.
        const double factor = amount.grams > 0 && grams > 0 ? amount.grams / grams : amount.count;
        std::array<double, 6> per{};
        for (std::size_t i = 0; i < 6; ++i)
            per[i] = item["per_serving"][DietBook::kNutrients[i]];
        g.name = item["name"];
        // The user's own wording is kept; the library's serving description stands in only when no
        // amount was written.
        g.quantity = amount.words.empty() ? item["serving_desc"].get<std::string>() : amount.words;
        g.nutrition = scaled(per, factor);
        g.source = item["source"];
        g.confidence = item["confidence"];
        g.known = true;
        return g;
    }
    // Every common food the name mentions counts ("牛肉面" is beef and noodles), each word read
    // whole: at each place the longest name or alias wins, so "面包" is bread and never noodles.
    std::vector<const CommonFood*> found;
    for (std::size_t at = 0; at < g.name.size();) {
        const CommonFood* best = nullptr;
        std::size_t bestLength = 0;
        for (const CommonFood& common : commonFoods()) {
            std::vector<const char*> words = common.aliases;
            words.push_back(common.name);
            for (const char* word : words) {
                const std::size_t n = std::char_traits<char>::length(word);
                // Lengths are in bytes, and the comparison is strict, so of two equally long
                // matches the earlier table row would be kept. For "鸡胸肉" the full name of 9 bytes
                // beats the alias "鸡胸" of 6.
                if (n > bestLength && g.name.compare(at, n, word) == 0) {
                    best = &common;
                    bestLength = n;
                }
            }
        }
        // Jumping past the whole match keeps a shorter word inside it from being counted again,
        // such as "蛋" within "鸡蛋".
        if (best) {
            found.push_back(best);
            at += bestLength;
        } else {
            // On to the next character: skip the continuation bytes of this one.
            ++at;
            while (at < g.name.size() && (static_cast<unsigned char>(g.name[at]) & 0xC0) == 0x80)
                ++at;
        }
    }
    if (!found.empty()) {
        std::array<double, 6> total{};
        for (const CommonFood* common : found) {
            // The one amount applies to each food found. "200g鸡胸肉" is 200 / 100 = 2 servings, 330
            // kcal; "两碗牛肉面" has no weight, so beef and noodles both count twice: 2 × 250 + 2 × 280
            // = 1060 kcal.
            const double factor = common->perHundredGrams && amount.grams > 0 ? amount.grams / 100 : amount.count;
            for (std::size_t i = 0; i < 6; ++i)
                total[i] += common->perServing[i] * factor;
        }
        // A single match takes the table's name, so "水煮蛋" becomes "鸡蛋". With several, the user's
        // wording stays, as no one row names the dish.
        if (found.size() == 1)
            g.name = found.front()->name;
        g.quantity = amount.words.empty() ? std::string("1") + found.front()->serving : amount.words;
        // The totals already include the amount, so the factor here is 1 and the call only rounds,
        // checks and names them.
        g.nutrition = scaled(total, 1);
        g.source = "ausnut";
        g.confidence = 0.75;
        g.known = true;
        return g;
    }
    g.quantity = amount.words.empty() ? "1份" : amount.words;
    // Nothing matched: a generic serving stands in, marked by its source, a low confidence and
    // `known` left false.
    g.nutrition = scaled({200, 8, 25, 7, 2, 300}, amount.count);
    g.source = "llm_estimate";
    g.confidence = 0.3;
    return g;
}

std::vector<FoodGuess> NutritionGuess::sentence(const std::string& text) const
{
    std::string cleaned = text;
    // Meal words have to go before foods are looked up: "晚饭" contains "饭", an alias of rice, and
    // would otherwise add a bowl of it.
    for (const char* word : {"早餐", "早饭", "午餐", "午饭", "晚餐", "晚饭", "加餐", "零食", "夜宵", "吃了", "喝了", "今天", "中午", "早上", "晚上"})
        blankOut(cleaned, word);
    // Separators become spaces as well, so the loop below has a single character to split on:
    // "两个鸡蛋，一杯牛奶" yields "两个鸡蛋" and "一杯牛奶".
    for (const char* sep : {"，", "、", "；", "和", "+", ",", ";", "。"})
        blankOut(cleaned, sep);
    std::vector<FoodGuess> out;
    std::size_t start = 0;
    while (start < cleaned.size()) {
        const auto space = cleaned.find(' ', start);
        const std::string piece = sentence::trimmed(cleaned.substr(start, space == std::string::npos ? std::string::npos : space - start));
        // Neighbouring blanks leave empty pieces between them, which must not turn into foods with
        // the generic estimate.
        if (!piece.empty())
            out.push_back(food(piece, ""));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return out;
}

std::string NutritionGuess::meal(const std::string& text, const QDateTime& local)
{
    // The order of these tests decides when a text names several meals: "晚上加餐" is dinner, because
    // "晚上" is tested before "加餐".
    if (sentence::mentions(text, {"早餐", "早饭", "早上"}))
        return "breakfast";
    if (sentence::mentions(text, {"午餐", "午饭", "中午"}))
        return "lunch";
    if (sentence::mentions(text, {"晚餐", "晚饭", "晚上"}))
        return "dinner";
    if (sentence::mentions(text, {"加餐", "零食", "夜宵", "下午茶"}))
        return "snack";
    const int hour = local.time().hour();
    // Each bound belongs to the later meal: 10:00 is lunch, 15:00 dinner and 21:00 a snack, while
    // the hours after midnight count as breakfast.
    return hour < 10 ? "breakfast" : hour < 15 ? "lunch" : hour < 21 ? "dinner" : "snack";
}

} // namespace kovalt::standin
