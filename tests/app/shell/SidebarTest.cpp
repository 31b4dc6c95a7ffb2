// SPDX-License-Identifier: MIT
// The sidebar by the keyboard: a focused row opens its section on Return, Enter and Space, and so
// does the row back to the main menu.
#include "app/shell/RootViewModel.h"
#include "app/shell/Sidebar.h"
#include "tests/app/shell/ShellFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace kovalt::test {
namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class SidebarKeys : public ShellTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    //! The row named `name` (the rows a rebuild took away have no object name).
    QAbstractButton* row(const char* objectName, const QString& name = {}) const
    {
        for (auto* button : sidebar.findChildren<QAbstractButton*>(QString::fromLatin1(objectName)))
            if (name.isEmpty() || button->accessibleName() == name)
                return button;
        return nullptr;
    }

    RootViewModel model{*app};
    Sidebar sidebar{model};
};

TEST_P(SidebarKeys, AFocusedRowOpensItsSection)
{
    sidebar.show();
    QApplication::setActiveWindow(&sidebar);
    const RootViewModel::SidebarRow section = model.rootSidebarRows().at(2);
    QAbstractButton* open = row("sidebarRow", section.name);
    ASSERT_TRUE(open) << section.name.toStdString();
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open, GetParam().key);
    EXPECT_EQ(model.route(), section.target);

    QAbstractButton* back = row("sidebarBack");
    ASSERT_TRUE(back);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, GetParam().key);
    EXPECT_EQ(model.route(), KovaltRoute::home());
}

INSTANTIATE_TEST_SUITE_P(Keys, SidebarKeys,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return}, KeyCase{"Enter", Qt::Key_Enter},
                                           KeyCase{"Space", Qt::Key_Space}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
