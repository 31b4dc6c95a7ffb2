// SPDX-License-Identifier: MIT
#include "tests/app/BackendOutageFixture.h"

#include "tests/app/time/TimeShellFixture.h"
#include "tests/standin/StandinFixture.h"

#include <array>

namespace kovalt::test {

namespace {

//! The headers the client sends that the stand-in reads.
constexpr std::array kPassedHeaders{"authorization", "content-type", "accept"};

} // namespace

void BackendOutage::SetUp()
{
    StandinBackendTest::SetUp();
    if (HasFatalFailure())
        return;
    const int port = standin.port();
    // Runs per request, so goDown() and comeBack() take effect with the next one, without a new
    // connection or sign-in.
    gateway.fallback([this, port](const ReceivedRequest& r) {
        if (m_down)
            return FakeReply::json(QByteArray(), 503);
        httplib::Request forward;
        forward.method = r.method.toStdString();
        forward.path = r.target.toStdString();
        for (const char* name : kPassedHeaders)
            if (r.hasHeader(name))
                forward.headers.emplace(name, r.header(name).toStdString());
        forward.body = r.body.toStdString();
        httplib::Client to = standin::test::standinClient(port);
        const httplib::Result answer = to.send(forward);
        if (!answer)
            return FakeReply::json(QByteArray(), 502);
        FakeReply reply;
        reply.status = answer->status;
        reply.body = QByteArray::fromStdString(answer->body);
        reply.contentType = QByteArray::fromStdString(answer->get_header_value("Content-Type"));
        return reply;
    });
    clock.set(melbourneTime(QDate(2025, 3, 12), QTime(12, 0)));
    // Before the sign-in, so that the login and the first loads pass through the gateway too and
    // appear in its log.
    connectTo(gateway.baseUrl());
    signIn(QStringLiteral("owner"));
}

} // namespace kovalt::test
