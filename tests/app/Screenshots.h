// SPDX-License-Identifier: MIT
// Screenshots of widgets for people to look at (never compared): written under the folder named
// by KOVALT_SCREENSHOTS when it is set.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace kovalt::test {

struct ShotOptions {
    bool dark = false;   //!< dark appearance
    double ratio = 1.0;  //!< device pixel ratio
    QSize size;          //!< the widget's size; its size hint (at least 200 wide) when empty
};

//! Renders `widget` and fails the test when a shown child is clipped or nothing was drawn; writes
//! the picture to <KOVALT_SCREENSHOTS>/<area>/<name>.png when that folder is set. Returns the file
//! written, or an empty text when screenshots are off.
QString screenshot(QWidget* widget, const QString& area, const QString& name, const ShotOptions& options = {});

//! The kit's four renderings: <name>-light@1x, -light@2x, -dark@1x, -dark@2x under "kit". The
//! appearance is restored to light afterwards.
void kitScreenshots(QWidget* widget, const QString& name, QSize size = {});

} // namespace kovalt::test
