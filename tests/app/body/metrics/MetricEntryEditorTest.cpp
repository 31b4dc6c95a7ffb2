// SPDX-License-Identifier: MIT
// The manual entry sheet over a scripted server: its defaults, the one request a save sends,
// cancelling, and typed values it refuses with everything kept.
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/kit/theme/Paint.h"
#include "tests/app/body/metrics/BodyMetricsFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

// Opens the entry sheet over a server that answers each post with the same body plus an id and a
// time, so a save succeeds with whatever was sent. A test calls open(), enters a value through
// type() and reads the posted bodies with sent(), which first waits for the client to go quiet.
// The request list covers the whole test, so bodies from several sheets add up in it. The sheet is
// built from the base fixture's app and context, so the destructor drops it before the base is
// torn down.
class MetricEntryEditorScripted : public BodyMetricsBackend {
protected:
    MetricEntryEditorScripted()
    {
        server.on("POST", "/body/metrics", [](const ReceivedRequest& r) {
            Json created = Json::parse(r.body.toStdString());
            created["id"] = 501;
            created["recorded_at"] = "2025-03-05T01:00:00Z";
            return FakeReply::json(created.dump().c_str());
        });
    }
    ~MetricEntryEditorScripted() override { editor.reset(); }

    MetricEntryEditor& open()
    {
        // The new sheet is built first and the old one destroyed on assignment, so a reference
        // from an earlier open() is dead after the next.
        editor = std::make_unique<MetricEntryEditor>(app->body(), context());
        editor->show();
        return *editor;
    }
    void type(const QString& text)
    {
        editor->valueField()->clear();
        // Key events pass through the field's validator and edit signals as a user's typing would,
        // which setText() would partly skip.
        QTest::keyClicks(editor->valueField(), text);
    }
    //! The bodies of the writes sent, once every request has ended.
    std::vector<Json> sent()
    {
        // A write still in flight may be absent from the server's list, and an empty result would
        // then prove nothing.
        EXPECT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; }));
        std::vector<Json> bodies;
        for (const ReceivedRequest& r : requestsTo("POST", "/body/metrics"))
            bodies.push_back(Json::parse(r.body.toStdString()));
        return bodies;
    }

    std::unique_ptr<MetricEntryEditor> editor;
};

TEST_F(MetricEntryEditorScripted, ANewSheetIsWeightTodayAndCannotSave)
{
    MetricEntryEditor& e = open();
    EXPECT_EQ(e.windowModality(), Qt::WindowModal);
    EXPECT_EQ(e.typeBox()->currentText(), QStringLiteral("体重"));
    EXPECT_EQ(e.typeBox()->count(), 12);
    EXPECT_FALSE(e.typeBox()->itemIcon(0).isNull());
    EXPECT_EQ(e.valueSectionTitle()->text(), QStringLiteral("数值（kg）"));
    EXPECT_EQ(e.unitLabel()->text(), QStringLiteral("kg"));
    EXPECT_EQ(e.dateField()->date(), QDate(2025, 3, 5));
    EXPECT_TRUE(e.valueField()->text().isEmpty());
    EXPECT_TRUE(e.notesField()->toPlainText().isEmpty());
    // An empty field blocks saving but shows no message.
    EXPECT_FALSE(e.saveButton()->isEnabled());
    EXPECT_TRUE(e.valueMessage()->isHidden());
    shots(editor.get(), QStringLiteral("MetricEntryEditor"), QSize(440, 560));
}

TEST_F(MetricEntryEditorScripted, SavingSendsOneRequestAndCloses)
{
    MetricEntryEditor& e = open();
    type(QStringLiteral("72.4"));
    ASSERT_TRUE(e.saveButton()->isEnabled());
    // Nothing waits between these clicks and the checks, so the sheet must close and the store
    // must show the value without the server's reply.
    e.saveButton()->click();
    e.saveButton()->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(app->body().latest(QStringLiteral("weight_kg"))) << "the store shows it at once";
    const std::vector<Json> bodies = sent();
    ASSERT_EQ(bodies.size(), 1u) << "a double click sends one request";
    // The whole object is compared, so an extra key such as notes fails too.
    EXPECT_EQ(bodies[0], (Json{{"date", "2025-03-05"}, {"metric_type", "weight_kg"}, {"value", 72.4}, {"unit", "kg"},
                              {"source", "manual"}}));
}

TEST_F(MetricEntryEditorScripted, ATypeChangeKeepsTheValueAndNotesGoAsTyped)
{
    struct Case {
        const char* name;
        const char* value;
        const char* typed;  //!< notes typed
        bool thenCleared;   //!< and emptied again
        double sent;
        std::optional<std::string> notes;
    };
    // The value leaves as a number, 1e2 as 100. Two spaces are sent as notes unchanged, while
    // notes typed and cleared leave no key.
    const Case cases[] = {
        {"exponent", "1e2", "", false, 100, std::nullopt},
        {"blank notes", "450", "  ", false, 450, std::string("  ")},
        {"emptied notes", "450", "早上", true, 450, std::nullopt},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        MetricEntryEditor& e = open();
        // Typed while the sheet is still on weight, so the switch to sleep has a value to lose.
        type(QString::fromLatin1(c.value));
        e.typeBox()->setCurrentIndex(e.typeBox()->findText(QStringLiteral("睡眠")));
        EXPECT_EQ(e.valueField()->text(), QString::fromLatin1(c.value)) << c.name;
        EXPECT_EQ(e.valueSectionTitle()->text(), QStringLiteral("数值（min）")) << c.name;
        EXPECT_EQ(e.unitLabel()->text(), QStringLiteral("min")) << c.name;
        e.dateField()->setDate(QDate(2031, 1, 2));
        e.notesField()->insertPlainText(QString::fromUtf8(c.typed));
        if (c.thenCleared)
            e.notesField()->clear();
        e.saveButton()->click();
        const std::vector<Json> bodies = sent();
        ASSERT_EQ(bodies.size(), ++count) << c.name;
        const Json& body = bodies.back();
        EXPECT_EQ(body["metric_type"], "sleep_min") << c.name;
        EXPECT_EQ(body["unit"], "min") << c.name;
        EXPECT_EQ(body["value"].get<double>(), c.sent) << c.name;
        EXPECT_EQ(body["date"], "2031-01-02") << c.name << ": a future day goes as chosen";
        EXPECT_FALSE(body.contains("recorded_at")) << c.name;
        if (c.notes) {
            EXPECT_EQ(body["notes"], *c.notes) << c.name;
        } else {
            EXPECT_FALSE(body.contains("notes")) << c.name;
        }
    }
}

TEST_F(MetricEntryEditorScripted, BadValuesKeepTheSheetOpenWithEverything)
{
    // Each value here disables saving, but only some show the message: 0, -3, inf, nan and 1e309,
    // which is above the largest finite double of about 1.8e308. A comma, an outer space, a hex
    // float and an empty field stay silent.
    struct Case {
        const char* value;
        bool message; //!< "请输入有效数字"
    };
    // The sheet opens on weight, which may not be 0 either.
    const Case cases[] = {{"0", true},    {"-3", true},     {"72,4", false}, {" 72", false}, {"72 ", false},
                          {"", false},    {"inf", true},    {"nan", true},   {"0x1p3", false}, {"1e309", true}};
    MetricEntryEditor& e = open();
    e.notesField()->insertPlainText(QStringLiteral("晨起"));
    for (const Case& c : cases) {
        type(QString::fromLatin1(c.value));
        EXPECT_FALSE(e.saveButton()->isEnabled()) << c.value;
        // Return in a dialog can press its default button, so the keyboard is tried as well as the
        // button's state.
        QTest::keyClick(e.valueField(), Qt::Key_Return);
        EXPECT_TRUE(e.isVisible()) << c.value;
        EXPECT_EQ(e.valueField()->text(), QString::fromLatin1(c.value));
        EXPECT_EQ(e.valueMessage()->isHidden(), !c.message) << c.value;
        if (c.message) {
            EXPECT_EQ(e.valueMessage()->text(), QStringLiteral("请输入有效数字"));
        }
    }
    EXPECT_EQ(e.notesField()->toPlainText(), QStringLiteral("晨起"));
    EXPECT_TRUE(sent().empty());

    // "取消" sends nothing, whatever was typed.
    type(QStringLiteral("72"));
    // A good value after the refused ones enables saving again, so the cancel drops something that
    // could have been sent.
    EXPECT_TRUE(e.saveButton()->isEnabled());
    QTest::mouseClick(e.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(e.result(), QDialog::Rejected);
    EXPECT_TRUE(sent().empty());
}

} // namespace
} // namespace kovalt::test
