// SPDX-License-Identifier: MIT
// The relay token sheet: where the token comes from, the masked preview of the stored one, a
// field to paste a new one, and what storing and probing it gave.
#pragma once

#include "app/login/BrellinTokenSetupModel.h"

#include <QDialog>

class QAbstractButton;
class QPlainTextEdit;

namespace kovalt {

class KitLabel;
class Spinner;

class BrellinTokenSetupView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{520, 560};

    //! Window-modal over `parent`, 520 × 560; `options.onSaved` runs after every stored token.
    explicit BrellinTokenSetupView(BrellinTokenSetupModel::Options options = {}, QWidget* parent = nullptr);

    BrellinTokenSetupModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fitPasteField();
    void startSave();

    BrellinTokenSetupModel* m_model;
    QAbstractButton* m_toolbarSave;
    QWidget* m_existingBlock;
    KitLabel* m_existingText;
    QPlainTextEdit* m_paste;
    Spinner* m_spinner;
    QAbstractButton* m_saveButton;
    QWidget* m_errorRow;
    KitLabel* m_errorText;
    QWidget* m_noticeRow;
    KitLabel* m_noticeText;
    QWidget* m_successRow;
};

} // namespace kovalt
