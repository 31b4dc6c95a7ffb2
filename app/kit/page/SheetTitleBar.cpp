// SPDX-License-Identifier: MIT
#include "app/kit/page/SheetTitleBar.h"

#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kovalt {

// Builds the bar and hands back raw pointers to its parts. The layout and widgets are created
// without a parent, so they belong to nothing until the caller adds the layout to its sheet's.
SheetTitleBar sheetTitleBar(const QString& title, const QString& confirm, QFont::Weight confirmWeight)
{
    SheetTitleBar bar;
    bar.layout = new QHBoxLayout;
    bar.layout->setContentsMargins(ds::marginBar);
    bar.cancel = new QPushButton(QStringLiteral("取消"));
    // A push button inside a QDialog is auto-default from the start, so with the focus it would
    // take Return.
    bar.cancel->setAutoDefault(false);
    bar.layout->addWidget(bar.cancel);
    bar.layout->addStretch(1);
    bar.title = new KitLabel(title, Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900);
    bar.layout->addWidget(bar.title);
    bar.layout->addStretch(1);
    bar.confirm = new QPushButton(confirm);
    bar.confirm->setFont(Fonts::ui(ds::fontSmall, confirmWeight));
    bar.layout->addWidget(bar.confirm);
    // Only the Tab order is registered here; no click is connected.
    SheetKeyboard::setAction(bar.cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(bar.confirm, SheetKeyboard::Action::Confirm);
    return bar;
}

} // namespace kovalt
