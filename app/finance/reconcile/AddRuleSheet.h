// SPDX-License-Identifier: MIT
// The sheet in which an auto-ignore rule is typed: keyword, match type and an optional reason.
#pragma once

#include "app/finance/reconcile/ReconcileSheetFrame.h"

#include <functional>

class QComboBox;
class QLineEdit;

namespace kovalt {

class KitLabel;

class AddRuleSheet : public ReconcileSheetFrame {
    Q_OBJECT
public:
    using Add = std::function<void(const QString& pattern, const QString& matchType, const QString& reason)>;

    AddRuleSheet(Add onAdd, std::function<void()> onCancel, QWidget* parent = nullptr);

    QLineEdit* patternField() const { return m_pattern; }
    QComboBox* matchTypePicker() const { return m_matchType; }
    QLineEdit* reasonField() const { return m_reason; }
    KitLabel* hint() const { return m_hint; }

private:
    void refresh();

    Add m_onAdd;
    std::function<void()> m_onCancel;
    QLineEdit* m_pattern;
    QComboBox* m_matchType;
    QLineEdit* m_reason;
    KitLabel* m_hint;
};

} // namespace kovalt
