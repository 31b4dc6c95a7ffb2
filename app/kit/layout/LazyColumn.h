// SPDX-License-Identifier: MIT
// A column of rows built only as they come near the view of the scroll area that holds it.
#pragma once

#include "app/kit/layout/KeptHeights.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

//! A column of rows built only when they come near the view of the scroll area that holds it
//! (all of them when no scroll area does); a row not built yet keeps an estimated height.
class LazyColumn : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(std::size_t index)>;
    LazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent = nullptr);

    std::size_t count() const { return m_rows.size(); }
    //! The row at `index`, or null while it is not built.
    QWidget* rowAt(std::size_t index) const { return m_rows[index]; }
    std::size_t builtCount() const;
    //! `count` rows: the built ones before it stay, those from it on go (deleted later, as one of
    //! them may be running the action that led here); the new ones are built as they come near.
    void setCount(std::size_t count);
    //! Rows are built from the first on, none before all above it: the built ones are always the
    //! first rows of the list.
    void buildInOrder() { m_inOrder = true; }
    //! A line of `color` across the column between each two rows, `margin` clear of each: the rows
    //! stand 1 + 2 × `margin` apart.
    void setDivider(const DynamicColor& color, int margin);
    //! While set, only the rows in the view are built, none around it: for a list shown only until
    //! another one replaces it. Cleared, the rows around the view follow on the next turn.
    void setBuildsOnlyInSight(bool only);
    //! Builds the rows near the view now, until their real heights bring no more near (else on
    //! the next turn of the event loop after a change).
    void buildNearView();
    //! The same for every column of `columns` at once: the layouts between passes run once for
    //! all of them, not once for each.
    static void buildNearView(const QList<LazyColumn*>& columns);
    //! Shows `widget` with the rows near the view of every column in it, built together, all of it
    //! painted in the paint already asked for.
    static void showWithRows(QWidget* widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    //! Rows were built; they joined the window's focus chain at its end.
    void rowsBuilt();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    int rowHeight(std::size_t index, int width) const;
    //! Builds the rows near the view where the layouts have placed the column; whether it built any.
    bool buildPass();
    void arrange();
    void scheduleBuild();

    std::vector<QWidget*> m_rows;
    int m_spacing;
    int m_estimate;
    Build m_build;
    QWidget* m_viewport = nullptr;
    bool m_scheduled = false;
    bool m_inOrder = false;
    bool m_onlyInSight = false;
    std::optional<DynamicColor> m_divider;
    int m_dividerMargin = 0;
    //! The heights last asked for, by width (the layouts above ask at three or four), until the
    //! rows or their sizes change.
    mutable HeightsAtWidths<4> m_heights;
};

} // namespace kovalt
