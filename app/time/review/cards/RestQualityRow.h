// SPDX-License-Identifier: MIT
// The rest-quality question under a confirmed leisure or rest segment: "主动休息", "没忍住",
// "跳过", a spinner while an answer is out and the answer's error.
#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace kovalt {

class KitLabel;
class RestQualityRowModel;
class Spinner;

class RestQualityRow : public QWidget {
    Q_OBJECT
public:
    explicit RestQualityRow(RestQualityRowModel& model, QWidget* parent = nullptr);

    RestQualityRowModel& model() const { return m_model; }

private:
    void refresh();

    RestQualityRowModel& m_model;
    std::vector<QAbstractButton*> m_answers;
    Spinner* m_spinner;
    KitLabel* m_error;
};

} // namespace kovalt
