// SPDX-License-Identifier: MIT
// "贴标签": asks what a stretch away from the screen was. It only collects the label; the caller
// decides what to do with it. Return in the field does not confirm; Escape cancels.
#pragma once

#include "core/records/Models.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace kovalt {

class OffscreenLabelSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 240;

    explicit OffscreenLabelSheet(const TimeEntry& entry, QWidget* parent = nullptr);

    //! Opens a window-modal sheet over `parent` that frees itself when closed; `onConfirm` gets the
    //! trimmed label, once, just before the sheet closes.
    static OffscreenLabelSheet* present(QWidget* parent, const TimeEntry& entry,
                                        std::function<void(const QString&)> onConfirm);

    QLineEdit* field() const { return m_field; }
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }

signals:
    void labelConfirmed(const QString& label);

private:
    void confirm();

    QLineEdit* m_field;
    QAbstractButton* m_cancel;
    QAbstractButton* m_confirm;
};

} // namespace kovalt
