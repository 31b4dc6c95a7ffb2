// SPDX-License-Identifier: MIT
// The dashboard's deadline card (the nearest open deadlines, marked done in place) and the undo
// toast the root view lays over the window's bottom edge.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class AppState;
class Spinner;
class KitLabel;

class DDLDashboardCard : public QWidget {
    Q_OBJECT
public:
    explicit DDLDashboardCard(AppState& appState, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppState& m_appState;
    Spinner* m_spinner;
    QVBoxLayout* m_body;
};

class DDLUndoToast : public QWidget {
    Q_OBJECT
public:
    explicit DDLUndoToast(AppState& appState, QWidget* parent = nullptr);
    //! The toast's place at the bottom centre of `area`.
    QRect placement(const QRect& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
    KitLabel* m_text;
};

} // namespace kovalt
