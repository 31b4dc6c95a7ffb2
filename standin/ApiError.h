// SPDX-License-Identifier: MIT
// The error every handler throws to answer with a status and a `{"detail": …}` body.
#pragma once

#include <stdexcept>
#include <string>

namespace kovalt::standin {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& detail)
        : std::runtime_error(detail)
        , m_status(status)
    {
    }
    int status() const { return m_status; }

private:
    int m_status;
};

[[noreturn]] inline void fail(int status, const std::string& detail)
{
    throw ApiError(status, detail);
}

[[noreturn]] inline void notFound(const std::string& what)
{
    throw ApiError(404, what + "不存在");
}

[[noreturn]] inline void badInput(const std::string& detail)
{
    throw ApiError(422, detail);
}

} // namespace kovalt::standin
