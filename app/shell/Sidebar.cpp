// SPDX-License-Identifier: MIT
#include "app/shell/Sidebar.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/page/BasicWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! A row of the list: Return and Enter open it, as Space does.
class SidebarRowButton final : public PlainRowButton {
public:
    using PlainRowButton::PlainRowButton;

protected:
    // Return and Enter go through click(), which emits clicked just as a mouse press and release
    // does, so a row needs one connection for both mouse and keyboard. The other keys go to the
    // base class, Space among them.
    void keyPressEvent(QKeyEvent* event) override
    {
        // A held key sends auto-repeat events. These skip this branch, so holding Return does not
        // open the row again and again.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        PlainRowButton::keyPressEvent(event);
    }
};

} // namespace

// The model is kept by reference and must outlive the sidebar. The layout has to exist before
// rebuild() runs, because rebuild() clears and fills it.
Sidebar::Sidebar(RootViewModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(200);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(4);
    followTheme(this);
    // A change of route can switch between the two lists or move the active mark, so the whole
    // list is built anew instead of being patched.
    connect(&m_model, &RootViewModel::routeChanged, this, &Sidebar::rebuild);
    // The signal reports later changes only; the first list is built here.
    rebuild();
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is asked for at each paint instead of being stored, so a repaint picks up its
    // current value.
    painter.fillRect(rect(), DSColor::gray50());
}

// Builds one clickable row as a child of the sidebar but does not place it; rebuild() adds the
// result to the layout.
QWidget* Sidebar::row(const RootViewModel::SidebarRow& r)
{
    auto* button = new SidebarRowButton(this);
    button->setObjectName(QStringLiteral("sidebarRow"));
    button->setAccessibleName(r.name);
    button->setProperty("active", r.isActive);
    button->setFill(r.isActive ? std::optional<DynamicColor>(DSColor::indigoSoft) : std::nullopt, 6);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    // A text icon wins over a symbol name when a row has both. With neither, the name starts at
    // the left margin.
    if (!r.icon.isEmpty()) {
        auto* icon = new KitLabel(r.icon, Fonts::ui(14), DSColor::gray900, button);
        // The label covers part of the button, so the mouse has to pass through it to reach the
        // button below.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
    } else if (!r.systemImage.isEmpty()) {
        layout->addWidget(new SymbolLabel(r.systemImage, 15, DSColor::gray500, button));
    }
    auto* name = new KitLabel(r.name, Fonts::ui(15), r.isActive ? DSColor::gray900 : DSColor::gray700, button);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name);
    layout->addStretch(1);
    // Copied because r refers to an element of a list that rebuild() holds only while it runs,
    // whereas the click comes later.
    const KovaltRoute target = r.target;
    connect(button, &QAbstractButton::clicked, this, [this, target] { m_model.setRoute(target); });
    return button;
}

void Sidebar::rebuild()
{
    // Starting from an empty layout lets rebuild() run any number of times without doubling rows.
    clearLayout(m_layout);
    auto divider = [this] { return new Hairline(this, DSColor::gray200, 6); };
    if (!m_model.showsOrganSidebar()) {
        const auto rows = m_model.rootSidebarRows();
        // The first two rows stand above the divider and the rest under the caption: with eight
        // rows, 0 and 1 go above and 2 to 7 below. The indexing is unchecked, so the model must
        // supply at least two.
        m_layout->addWidget(row(rows[0]));
        m_layout->addWidget(row(rows[1]));
        m_layout->addWidget(divider());
        auto* caption = new KitLabel(QStringLiteral("BOARDS"), Fonts::ui(12, QFont::Medium), DSColor::gray500, this);
        QFont f = caption->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        caption->setFont(f);
        caption->setContentsMargins(10, 0, 10, 2);
        m_layout->addWidget(caption);
        for (std::size_t i = 2; i < rows.size(); ++i)
            m_layout->addWidget(row(rows[i]));
    } else {
        const OrganID organ = m_model.route().organ;
        // Built by hand and not by row(), since it has no active state and uses a grey chevron and
        // text. It leads to the home route.
        auto* back = new SidebarRowButton(this);
        back->setObjectName(QStringLiteral("sidebarBack"));
        back->setAccessibleName(QStringLiteral("返回主菜单"));
        auto* backLayout = new QHBoxLayout(back);
        backLayout->setContentsMargins(10, 6, 10, 6);
        backLayout->setSpacing(8);
        backLayout->addWidget(new SymbolLabel(QStringLiteral("chevron.left"), 15, DSColor::gray500, back));
        auto* backText = new KitLabel(QStringLiteral("返回主菜单"), Fonts::ui(15), DSColor::gray500, back);
        backText->setAttribute(Qt::WA_TransparentForMouseEvents);
        backLayout->addWidget(backText);
        backLayout->addStretch(1);
        connect(back, &QAbstractButton::clicked, this, [this] { m_model.setRoute(KovaltRoute::home()); });
        m_layout->addWidget(back);
        m_layout->addWidget(divider());
        auto* header = new QWidget(this);
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(10, 0, 10, 0);
        headerLayout->setSpacing(6);
        headerLayout->addWidget(new KitLabel(emoji(organ), Fonts::ui(14), DSColor::gray900, header));
        headerLayout->addWidget(new KitLabel(title(organ), Fonts::ui(15, QFont::Medium), DSColor::gray900, header));
        headerLayout->addStretch(1);
        m_layout->addWidget(header);
        for (const auto& r : m_model.organSidebarRows(organ))
            m_layout->addWidget(row(r));
    }
    // Takes up the spare height, so the rows stay packed at the top.
    m_layout->addStretch(1);
}

} // namespace kovalt
