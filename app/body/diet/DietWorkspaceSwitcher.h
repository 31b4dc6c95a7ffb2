// SPDX-License-Identifier: MIT
// The diet workbench's switcher: one checkable button per offered workspace (its symbol, title and
// subtitle) on the adaptive grid, the selected one in indigo on indigoSoft. It keeps no selection
// of its own: the page sets it and hears the clicks.
#pragma once

#include "app/body/diet/BodyDietModel.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <vector>

namespace kovalt {

class DietWorkspaceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DietWorkspaceButton(DietWorkspace workspace, QWidget* parent = nullptr);
    DietWorkspace workspace() const { return m_workspace; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! The title and subtitle, elided to `width` and laid out once for every paint at that width.
    struct Caption {
        int width = -1;
        QStaticText title, subtitle;
    };
    const Caption& caption(int width);
    //! What the background and outlines depend on.
    struct FaceKey {
        QSize size;
        qreal ratio = 0;
        bool on = false;
        bool ring = false;
        bool dark = false;
        bool operator==(const FaceKey&) const = default;
    };
    //! The background and outlines as painted for `m_faceKey`, kept for the paints that follow.
    const QPixmap& face();

    DietWorkspace m_workspace;
    Caption m_caption;
    FaceKey m_faceKey;
    QPixmap m_face;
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
