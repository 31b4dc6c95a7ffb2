// SPDX-License-Identifier: MIT
#include "standin/CsvText.h"

#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/Dates.h"
#include "standin/Secrets.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace kovalt::standin::csv {

// Turns CSV text into statement rows in two passes. parse() splits the text into rows of fields,
// one character at a time, handling quotes and dropping blank lines. statement() then picks
// columns from the first row's headings, or falls back to fixed positions, and converts each row.
// Rows without a readable date or amount are skipped. A row with no reference gets one hashed from
// its content and its count among equal rows.
std::vector<std::vector<std::string>> parse(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Tells a blank line from a row of empty fields: a line holding just "" sets it and is kept,
    // an empty line is dropped.
    bool any = false;
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // byte-order mark
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            // A doubled quote is one literal quote: "a ""b""" reads as a "b". Commas and line
            // breaks inside quotes stay in the field.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"') {
            quoted = true;
            any = true;
        } else if (ch == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !field.empty()) {
                row.push_back(field);
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    // Saves a last row that has no line break after it.
    if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

namespace {

std::string lower(std::string s)
{
    // std::tolower needs a value in the unsigned char range; a plain char from UTF-8 text may be
    // negative.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A plain number as it stands ("-12.50", "1e3"), else the digits, points and minus signs of what
// banks write around amounts ("$1,234.50", "-12.00 AUD"). Either way held to the JSON routes' bound.
std::optional<double> amountOf(const std::string& cell, const std::string& what)
{
    // Comes first because the filter below would drop the exponent and read "1e3" as 13.
    if (const auto plain = bounds::parse(what, cell))
        return plain;
    std::string digits;
    for (const char c : cell)
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            digits += c;
    return bounds::parse(what, digits);
}

std::optional<std::string> dateOf(const std::string& cell)
{
    // Ten bytes drop a time of day: "2024/03/05 10:22" becomes "2024/03/05", then "2024-03-05".
    std::string d = trim(cell).substr(0, 10);
    if (d.size() == 10 && d[4] == '/' && d[7] == '/') {
        d[4] = '-';
        d[7] = '-';
    }
    if (const auto day = dates::parseLedgerDay(d))
        return dates::dayText(*day);
    return std::nullopt;
}

int column(const std::vector<std::string>& header, std::initializer_list<const char*> names)
{
    // The leftmost heading containing one of the names wins, whatever the order of names;
    // "Transaction Date" matches "date".
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string h = lower(trim(header[i]));
        for (const char* n : names)
            if (h.find(n) != std::string::npos)
                return int(i);
    }
    return -1;
}

} // namespace

std::vector<StatementRow> statement(const std::string& text)
{
    const auto rows = parse(text);
    if (rows.empty())
        badInput("账单文件是空的");
    const auto& header = rows.front();
    int date = column(header, {"date", "日期", "时间"});
    int amount = column(header, {"amount", "金额"});
    int description = column(header, {"description", "描述", "摘要", "商品", "narrative", "details"});
    const int reference = column(header, {"reference", "ref", "交易号", "流水号", "单号"});
    const int currency = column(header, {"currency", "币种"});
    std::size_t first = 1;
    if (date < 0 || amount < 0) {
        // No heading row: the common bank export of date, amount, description.
        date = 0;
        amount = 1;
        description = 2;
        // The first row is data here, so reading starts with it.
        first = 0;
    }
    std::vector<StatementRow> out;
    std::map<std::string, int> seen;
    for (std::size_t r = first; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        // A column that was not found (-1) or a row too short gives empty text instead of reading
        // out of range.
        const auto cell = [&](int c) { return c >= 0 && std::size_t(c) < cells.size() ? trim(cells[std::size_t(c)]) : std::string(); };
        const auto day = dateOf(cell(date));
        if (!day)
            continue;
        const std::string line = "第 " + std::to_string(r + 1) + " 行的";
        const auto value = amountOf(cell(amount), line + "金额");
        if (!value)
            continue;
        StatementRow row;
        // Counts kept rows, so a skipped row leaves no gap.
        row.index = int(out.size());
        row.date = *day;
        row.amount = *value;
        row.currency = cell(currency);
        row.description = cell(description);
        row.reference = cell(reference);
        bounds::text(line + "币种", row.currency);
        bounds::text(line + "描述", row.description);
        bounds::text(line + "参考号", row.reference);
        if (row.reference.empty()) {
            // Made from the content, so the same statement gives the same references again; equal
            // rows of one file are told apart by their occurrence.
            const std::string content = row.date + "|" + cell(amount) + "|" + row.description;
            // The count starts at 0, so two equal rows hash their content with #0 and #1. The
            // amount is used as written, so a change in its formatting gives another reference.
            const auto hash = secrets::sha256(content + "#" + std::to_string(seen[content]++));
            row.reference = "csv-" + secrets::hex(Blob(hash.begin(), hash.begin() + 8));
        }
        out.push_back(row);
    }
    if (out.empty())
        badInput("账单里没有可读的行（需要日期、金额两列）");
    return out;
}

} // namespace kovalt::standin::csv
