// SPDX-License-Identifier: MIT
// The content of the finance settings' database-credentials card: explanation, URL and masked
// token fields, the save row and the banners.
#pragma once

#include "app/finance/settings/TursoConfigModel.h"

#include <QWidget>

class QLineEdit;

namespace kovalt {

class BannerPair;
class DSButton;
class Spinner;

class TursoConfigSection : public QWidget {
    Q_OBJECT
public:
    explicit TursoConfigSection(TursoConfigModel& model, QWidget* parent = nullptr);

protected:
    //! Masks the token when focus leaves the token field and its eye button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeUrlBlock();
    QWidget* makeTokenBlock();
    void sync();

    TursoConfigModel& m_model;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_token = nullptr;
    DSButton* m_eye = nullptr;
    Spinner* m_saving = nullptr;
    DSButton* m_save = nullptr;
    BannerPair* m_banners = nullptr;
};

} // namespace kovalt
