// SPDX-License-Identifier: MIT
// The rule-based reading of one Chinese sentence that the agent, the relay and the voice entry share:
// an amount with its currency and category, a clock-time range with its activity, and keywords.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace kovalt::standin::sentence {

struct Amount {
    double amount = 0;       //!< positive; `income` says which way it goes
    std::string currency;    //!< "AUD" unless the sentence names another
    std::string label;       //!< the sentence without the amount and currency words
    std::string category;    //!< finance category by keyword ("日用" when none fits)
    bool income = false;
};

struct TimeRange {
    std::string start;       //!< "HH:mm"
    std::string end;         //!< "HH:mm"
    std::string activity;
    int dayOffset = 0;       //!< 0 today, -1 yesterday, -2 the day before
};

//! The first amount of the sentence; none when it has none, 400 when it passes the number bound.
std::optional<Amount> amount(const std::string& text);
std::optional<TimeRange> timeRange(const std::string& text);
//! The time category id that the activity's keywords suggest.
std::optional<std::int64_t> timeCategory(const std::string& activity);
bool mentions(const std::string& text, std::initializer_list<const char*> words);
//! Trims ASCII blanks and Chinese punctuation at both ends.
std::string trimmed(const std::string& text);

} // namespace kovalt::standin::sentence
