// SPDX-License-Identifier: MIT
// The left pane: the root list (home, conversation, the six organs) or an organ's sub-screens.
#pragma once

#include "app/shell/RootViewModel.h"

#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(RootViewModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* row(const RootViewModel::SidebarRow& r);

    RootViewModel& m_model;
    QVBoxLayout* m_layout;
};

} // namespace kovalt
