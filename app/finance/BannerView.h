// SPDX-License-Identifier: MIT
// The export screen's dismissable message banner on a tinted panel, and the settings cards' pair
// of them.
#pragma once

#include "app/kit/cards/TintedPanel.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace kovalt {

class KitLabel;

//! A message with a symbol and a close button on a tinted panel; `dismissed` when closed.
class BannerView : public TintedPanel {
    Q_OBJECT
public:
    enum class Style { Error, Success };
    //! Regular: the export screen's banner. Compact: the settings cards' (8 px inset and radius,
    //! no outline, 13 px symbol).
    enum class Density { Regular, Compact };
    BannerView(const QString& message, Style style, QWidget* parent = nullptr, Density density = Density::Regular);
    void setMessage(const QString& message);
    QString message() const;
    Style style() const { return m_style; }

signals:
    void dismissed();

private:
    Style m_style;
    KitLabel* m_message;
};

//! A card's error banner over its success banner, each shown while its text is set, and the
//! pair taking no room while neither is. The banners are named `<prefix>ErrorBanner` and
//! `<prefix>SuccessBanner`.
class BannerPair : public QWidget {
    Q_OBJECT
public:
    BannerPair(const QString& namePrefix, int spacing, QWidget* parent = nullptr);
    void setMessages(const std::optional<QString>& error, const std::optional<QString>& success);

signals:
    void errorDismissed();
    void successDismissed();

private:
    BannerView* m_error;
    BannerView* m_success;
};

} // namespace kovalt
