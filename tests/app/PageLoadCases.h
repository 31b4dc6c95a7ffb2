// SPDX-License-Identifier: MIT
// Every page that shows a load's failure, opened over the signed-in application state: what it
// shows of a failure and of its data, the load it makes while the backend is down, and the
// user's retry (or its next load) once the backend is back.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/time/TimeViewModel.h"
#include "core/appstate/AppState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovalt::test {

//! One page's model as the cases drive it.
struct PageUnderTest {
    std::unique_ptr<QObject> model;
    //! What the page shows of a failure; none when it shows none.
    std::function<std::optional<QString>()> message;
    //! A load made while the backend is down.
    std::function<void()> failing;
    //! The user's retry, or the page's next load, once the backend is back.
    std::function<void()> again;
    //! The page runs no load of its own.
    std::function<bool()> idle = [] { return true; };
    //! What the page shows of its data, for a page whose failing load leaves the same view.
    std::function<QString()> shown;
};

//! What a page is made over: the signed-in state and the test's clock, in Melbourne.
struct Screen {
    AppState& app;
    const Clock& clock;
    TimeScreenContext time() const;
    BodyScreenContext body() const;
};

//! One page of the table, and what its outage case expects of it.
struct OutageCase {
    const char* name;
    //! The page over the signed-in state, shown once with the backend up.
    std::function<PageUnderTest(const Screen&)> open;
    //! The page shows a message for its failing load (a page that shows what it holds instead
    //! says nothing).
    bool failureShown = true;
    //! The failing load leaves the page on the same view: what it shows stays (`shown`).
    bool viewKept = false;
};

//! Every page that shows a load's failure, with the case that drives it.
const std::vector<OutageCase>& outageCases();

} // namespace kovalt::test
