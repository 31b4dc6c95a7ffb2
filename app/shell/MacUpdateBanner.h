// SPDX-License-Identifier: MIT
// The offer of a newer build, or what the updater refused, at the window's bottom-left corner.
#pragma once

#include "app/shell/MacUpdateChecker.h"

#include <QWidget>

namespace kovalt {

class KitLabel;
class Slide;
class Spinner;
class PlainRowButton;

//! It comes in from the window's leading edge while it fades in, and leaves the same way, on a
//! spring (response 0.35 s, damping 0.85); it places itself over its parent.
class MacUpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit MacUpdateBanner(MacUpdateChecker& checker, QWidget* parent = nullptr);
    //! Shown while there is an offer or a message.
    bool wantsToShow() const;
    QRect placement(const QRect& area) const;
    Slide* slide() const { return m_slide; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MacUpdateChecker& m_checker;
    KitLabel* m_title;
    KitLabel* m_subtitle;
    Spinner* m_spinner;
    PlainRowButton* m_update;
    Slide* m_slide;
};

} // namespace kovalt
