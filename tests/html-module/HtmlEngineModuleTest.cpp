// SPDX-License-Identifier: MIT
// The HTML view as the application has it: the web engine loaded as a module when the first
// document is shown, not linked into the executable (the screen tests link it, and its start-up
// hook then prepares what the module must prepare itself), on a display that makes no OpenGL
// context.
#include "app/kit/html/HtmlView.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(HtmlEngineModule, ShowsADocumentOnADisplayWithoutOpenGL)
{
    test::TempHome home;
    HtmlView view;
    view.resize(400, 300);
    view.setHtml(QStringLiteral("<body style=\"margin:0;background:#00ff00\"></body>"));
    view.show();
    EXPECT_TRUE(test::waitPainted(&view, qRgb(0, 255, 0), std::chrono::milliseconds(40000)));
}

} // namespace
} // namespace kovalt
