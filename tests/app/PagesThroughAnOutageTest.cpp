// SPDX-License-Identifier: MIT
// Every page that shows a load's failure, over the stand-in: loaded, then a load made while the
// backend is down, then, once it is back, the user's retry or the page's next load: no message of
// the outage is left.
#include "tests/app/BackendOutageFixture.h"
#include "tests/app/PageLoadCases.h"
#include "tests/support/Wait.h"

#include <functional>

namespace kovalt::test {
namespace {

std::vector<OutageCase> casesWhere(const std::function<bool(const OutageCase&)>& keep)
{
    std::vector<OutageCase> kept;
    for (const OutageCase& c : outageCases())
        if (keep(c))
            kept.push_back(c);
    return kept;
}

std::string caseName(const ::testing::TestParamInfo<OutageCase>& info)
{
    return info.param.name;
}

class PagesThroughAnOutage : public BackendOutage, public ::testing::WithParamInterface<OutageCase> {
protected:
    bool settled(const PageUnderTest& p) const { return quiet() && p.idle(); }
    //! The page over the signed-in state, once its first load has ended.
    PageUnderTest opened()
    {
        PageUnderTest page = GetParam().open(Screen{*app, clock});
        EXPECT_TRUE(waitUntil([&] { return settled(page); }, std::chrono::seconds(20)));
        return page;
    }
    //! Runs the page's failing load with the backend down, to its end.
    void fail(const PageUnderTest& page)
    {
        goDown();
        const std::size_t asked = gateway.requestCount();
        page.failing();
        ASSERT_TRUE(
            waitUntil([&] { return gateway.requestCount() > asked && settled(page); }, std::chrono::seconds(20)))
            << "the failing load did not end";
    }
};

using PageMessagesAfterAnOutage = PagesThroughAnOutage;
using PageDataThroughAnOutage = PagesThroughAnOutage;

TEST_P(PageMessagesAfterAnOutage, ASuccessAfterTheBackendIsBackLeavesNoMessage)
{
    PageUnderTest page = opened();
    ASSERT_FALSE(page.message()) << "loaded with the backend up: " << page.message()->toStdString();
    fail(page);
    ASSERT_TRUE(page.message()) << "the failure shows";

    comeBack();
    const std::size_t asked = gateway.requestCount();
    page.again();
    EXPECT_TRUE(waitUntil([&] { return gateway.requestCount() > asked && settled(page); }, std::chrono::seconds(20)))
        << "the page asked the backend nothing once it was back";
    EXPECT_FALSE(page.message()) << "still shows: " << page.message().value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, PageMessagesAfterAnOutage,
                         ::testing::ValuesIn(casesWhere([](const OutageCase& c) { return c.failureShown; })), caseName);

TEST_P(PageDataThroughAnOutage, AFailedLoadKeepsWhatThePageShows)
{
    PageUnderTest page = opened();
    ASSERT_TRUE(page.shown);
    const QString before = page.shown();
    fail(page);
    EXPECT_EQ(page.shown().toStdString(), before.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Pages, PageDataThroughAnOutage,
                         ::testing::ValuesIn(casesWhere([](const OutageCase& c) { return c.viewKept; })), caseName);

} // namespace
} // namespace kovalt::test
