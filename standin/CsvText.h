// SPDX-License-Identifier: MIT
// Bank statement rows from a CSV export: the date, amount, description and reference columns are
// found by their headings (English or Chinese), or taken as date, amount, description when the file
// has no heading row.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin::csv {

std::vector<std::vector<std::string>> parse(const std::string& text);

struct StatementRow {
    int index = 0;            //!< position among the data rows, from 0
    std::string date;         //!< "yyyy-MM-dd"
    double amount = 0;        //!< as the bank shows it: money out is negative
    std::string currency;     //!< empty when the file does not say
    std::string description;
    std::string reference;    //!< the bank's own, or one made from the row's content
};

//! The rows of a statement; 422 when none can be read, 400 when a row's amount or texts pass the
//! limits that the JSON routes hold to.
std::vector<StatementRow> statement(const std::string& text);

} // namespace kovalt::standin::csv
