// SPDX-License-Identifier: MIT
// The HTML view as the application has it: the web engine loaded as a module when the first
// document is shown, not linked into the executable (the screen tests link it, and its start-up
// hook then prepares what the module must prepare itself), on a display that makes no OpenGL
// context.
#include "app/kit/html/HtmlView.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <vector>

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

//! Every message Qt's logging lets through while it lives, kept instead of printed.
class Printed {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    Printed() { s_previous = qInstallMessageHandler(&Printed::keep); }
    ~Printed()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    const std::vector<Line>& lines() const { return s_lines; }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_lines.push_back({type, QString::fromLatin1(context.category), text});
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<Line> s_lines;
};

bool engineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The engine starts with the first document a process shows (a run of its own: see
// tests/CMakeLists.txt). It starts without its warning about being started from a plugin and
// without its account of how it started, while its warnings would still show.
TEST(HtmlEngineModuleStart, SaysNothingOfItsOwnStart)
{
    if (engineLoaded())
        GTEST_SKIP() << "the engine was started before, in this process";
    test::TempHome home;
    const Printed printed;
    HtmlView view;
    view.resize(400, 300);
    view.setHtml(QStringLiteral("<body style=\"margin:0;background:#00ff00\"></body>"));
    view.show();
    ASSERT_TRUE(test::waitPainted(&view, qRgb(0, 255, 0), std::chrono::milliseconds(40000)));

    for (const Printed::Line& line : printed.lines()) {
        EXPECT_FALSE(line.text.contains(QLatin1String("initialized from a plugin"))) << line.text.toStdString();
        EXPECT_FALSE(line.category == QLatin1String("qt.webenginecontext") && line.type == QtInfoMsg)
            << line.text.toStdString();
    }
    const QLoggingCategory engineContext("qt.webenginecontext");
    EXPECT_TRUE(engineContext.isWarningEnabled());
    EXPECT_TRUE(engineContext.isCriticalEnabled());
}

} // namespace
} // namespace kovalt
