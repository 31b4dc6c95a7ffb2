// SPDX-License-Identifier: MIT
// The scroll area of every scrolling page, sheet body and strip.
#pragma once

#include <Qt>

class QScrollArea;
class QWidget;

namespace kovalt {

//! A borderless scroll area that sizes its widget to its width, never scrolls sideways and lets
//! the background of what holds it show through. `vertical` is the vertical bar's policy (off for
//! a strip that scrolls without an indicator).
QScrollArea* scrollingPage(QWidget* parent = nullptr, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded);

//! A borderless row holding `content` that scrolls sideways without bars, as tall as its content:
//! the content keeps the width it needs, the wheel (either way) or a focus change brings the rest
//! in, and the background of what holds the strip shows through it.
QScrollArea* sidewaysStrip(QWidget* content, QWidget* parent = nullptr);

} // namespace kovalt
