// SPDX-License-Identifier: MIT
// The diet page's "添加食物" as the user fills it in by hand.
#pragma once

#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietEntryEditor.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QTest>

namespace kovalt::test {

//! Opens the editor from the page's add button, types the name and the calories by hand and
//! saves; the editor is gone for the page afterwards.
inline void addMealByHand(BodyDietView* page, const QString& name, const QString& calories)
{
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    WAIT_TRUE(page->editor() && page->editor()->isVisible(), 5000);
    DietEntryEditor* e = page->editor();
    e->nameField()->setFocus();
    typeText(e->nameField(), name);
    QTest::mouseClick(e->manualButton(), Qt::LeftButton);
    QLineEdit* field = e->numberField(DietEntryEditorModel::NumberField::Calories);
    field->setFocus();
    typeText(field, calories);
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    WAIT_TRUE(!page->editor(), 5000);
}

} // namespace kovalt::test
