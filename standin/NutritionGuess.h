// SPDX-License-Identifier: MIT
// Reads a meal sentence ("两个鸡蛋，一杯牛奶") into foods with amounts and estimated nutrition:
// the user's food library first, then a small table of common foods. An amount or a figure past the
// number bound of the JSON routes is refused with 400.
#pragma once

#include "standin/Services.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin {

struct FoodGuess {
    std::string name;
    std::string quantity;   //!< as the sentence says it, or the serving in words
    Json nutrition;         //!< the six figures for that amount
    std::string source;     //!< a `DietNutritionSource` raw value
    double confidence = 0;
    bool known = false;
};

class NutritionGuess {
public:
    NutritionGuess(Services& services, std::int64_t user)
        : s(services)
        , m_user(user)
    {
    }

    //! One food with an optional amount in words.
    FoodGuess food(const std::string& name, const std::string& quantity) const;
    //! Every food of a sentence.
    std::vector<FoodGuess> sentence(const std::string& text) const;
    //! "breakfast", "lunch", "dinner" or "snack" from the words, else from the local hour.
    static std::string meal(const std::string& text, const QDateTime& local);

private:
    Services& s;
    std::int64_t m_user;
};

} // namespace kovalt::standin
