// SPDX-License-Identifier: MIT
// The diet workbench's switcher: one checkable button per offered workspace (its symbol, title and
// subtitle) on the adaptive grid, the selected one in indigo on indigoSoft; a new selection takes
// its look over 0.18 s (ease-in-out). It keeps no selection of its own: the page sets it and hears
// the clicks.
#pragma once

#include "app/body/diet/BodyDietModel.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <utility>
#include <vector>

class QPainter;

namespace kovalt {

class Ease;

class DietWorkspaceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DietWorkspaceButton(DietWorkspace workspace, QWidget* parent = nullptr);
    DietWorkspace workspace() const { return m_workspace; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    //! Forgets the faces kept for all buttons: the next paints make them afresh.
    static void forgetKept();
    //! How far the button has taken its selected look (0..1).
    double selectedLook() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! What the button's look depends on.
    struct FaceKey {
        DietWorkspace workspace;
        QSize size;
        qreal ratio = 0;
        bool on = false;
        bool ring = false;
        bool dark = false;
        QFont title, subtitle;
        bool operator==(const FaceKey&) const = default;
    };
    //! The button as painted selected (`on`) or not: background, outlines, symbol and texts.
    const QPixmap& face(bool on);
    void paintFace(QPainter& painter, const FaceKey& key) const;

    DietWorkspace m_workspace;
    Ease* m_selected;
    //! Every page makes its buttons anew: the faces are kept for all buttons, by what they are
    //! painted from.
    static std::vector<std::pair<FaceKey, QPixmap>> s_faces;
};

class DietWorkspaceSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumColumn = 132;

    explicit DietWorkspaceSwitcher(const std::vector<DietWorkspace>& workspaces, QWidget* parent = nullptr);

    //! Highlights `selection` alone; none when it is not offered.
    void setSelection(DietWorkspace selection);
    const std::vector<DietWorkspaceButton*>& buttons() const { return m_buttons; }
    //! Null when not offered.
    DietWorkspaceButton* button(DietWorkspace workspace) const;
    //! Columns at the current width.
    int columns() const;

signals:
    //! A click, also on the button already selected.
    void picked(DietWorkspace workspace);

private:
    std::vector<DietWorkspaceButton*> m_buttons;
};

} // namespace kovalt
