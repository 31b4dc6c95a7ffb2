// SPDX-License-Identifier: MIT
// One row per backend operation: what it must send and what it must make of the reply.
#pragma once

#include "tests/core/client/ClientFixture.h"

#include <functional>
#include <optional>
#include <vector>

namespace kovalt::test {

//! What a 2xx reply holds, and so how a malformed one looks.
enum class Shape {
    Object,      //!< one record
    List,        //!< an array of records or texts
    Map,         //!< a free object
    BareBudgets, //!< the budgets' unwrapped object of numbers
    Html,        //!< the report page
    Upload,      //!< a multipart request with a record reply
};

struct Contract {
    const char* name;
    //! Runs the operation and gives its typed result written back as JSON.
    std::function<QByteArray(OrvaneAPIClient&)> call;
    QByteArray method;
    QByteArray target;              //!< raw path and query, exactly as they must arrive
    std::optional<QByteArray> body; //!< the JSON body expected; none for no body (and uploads)
    bool bearer;
    QByteArray reply;
    Shape shape;
    //! The result expected, as JSON; the reply itself when none.
    std::optional<QByteArray> result = std::nullopt;
};

inline void PrintTo(const Contract& c, std::ostream* os)
{
    *os << c.name;
}

//! Wraps an operation for the table.
template <class F>
std::function<QByteArray(OrvaneAPIClient&)> op(F f)
{
    return [f](OrvaneAPIClient& client) { return encode(await(f(client))); };
}

//! A record's default JSON with some keys set: a complete reply without writing every key.
template <class T>
QByteArray sample(const char* patch = "{}")
{
    Json j = json::parse(encode(T{}));
    j.merge_patch(json::parse(QByteArray(patch)));
    return json::dump(j);
}

std::vector<Contract> authTimeServerContracts();
std::vector<Contract> financeContracts();
std::vector<Contract> bodyContracts();
std::vector<Contract> otherContracts();

} // namespace kovalt::test
