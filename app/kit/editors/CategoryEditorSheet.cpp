// SPDX-License-Identifier: MIT
#include "app/kit/editors/CategoryEditorSheet.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/theme/ColorText.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

//! The live preview: a dot and the trimmed name on a faint capsule of the colour. A new name or
//! colour crossfades in (0.15 s, ease-out) while the sheet shows.
class CategoryPreviewChip : public QWidget {
public:
    // The model is kept by reference and must stay alive as long as follow() can be called.
    // m_shown is a copy of what is on screen, which is what lets follow() notice a change.
    explicit CategoryPreviewChip(const CategoryEditorModel& model)
        : m_model(model), m_shown(lookOf(model)), m_change(new Crossfade(this))
    {
        setObjectName(QStringLiteral("previewChip"));
        setMinimumHeight(QFontMetrics(Fonts::ui(15, QFont::Medium)).height() + 16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followTheme(this);
    }

    //! Takes up the model's name and colour.
    void follow()
    {
        const Look now = lookOf(m_model);
        // The sheet calls this after every edit, so an edit that leaves the look unchanged must
        // not start another crossfade.
        if (now == m_shown)
            return;
        // The new look is stored inside the callback, which leaves Crossfade to decide when the
        // switch happens. paintEvent() reads only m_shown, so it keeps painting the old look until
        // then.
        m_change->change([this, now] {
            m_shown = now;
            update();
        }, MotionCurve::easeOut(0.15));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A half-typed colour is not valid hex; capsule and dot then turn gray instead of using
        // whatever colorFromHex() returned.
        const bool valid = isValidHex(m_shown.color);
        const QColor color = colorFromHex(m_shown.color);
        p.fillPath(capsulePath(rect()), valid ? withAlpha(color, 0.1) : DSColor::gray100());
        p.setPen(Qt::NoPen);
        p.setBrush(valid ? color : DSColor::gray200());
        p.drawEllipse(QRectF(16, (height() - 14) / 2.0, 14, 14));
        const QFont font = Fonts::ui(15, QFont::Medium);
        p.setFont(font);
        p.setPen(m_shown.placeholder ? DSColor::gray400() : DSColor::gray700());
        // The text starts after a 16 px margin, the 14 px dot and an 8 px gap, and ends 16 px
        // before the right edge: a 300 px wide chip leaves 300 - 38 - 16 = 246 px. Longer names
        // are elided to that width.
        const QRectF text(16 + 14 + 8, 0, width() - 16 - 14 - 8 - 16, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(m_shown.text, Qt::ElideRight, int(text.width())));
    }

private:
    struct Look {
        QString text;
        bool placeholder;
        QString color;
        // Compares all three members, so a change in text, placeholder state or colour alone is
        // enough for follow() to react.
        bool operator==(const Look&) const = default;
    };
    static Look lookOf(const CategoryEditorModel& model)
    {
        return {model.previewText(), model.previewIsPlaceholder(), model.color()};
    }

    const CategoryEditorModel& m_model;
    Look m_shown;
    Crossfade* m_change;
};

namespace {

//! A rounded panel in the control background colour, optionally with the card shadow.
class Panel : public QWidget {
public:
    Panel(int radius, bool shadow, const DynamicColor& fill, std::optional<DynamicColor> border = std::nullopt)
        : m_radius(radius), m_shadow(shadow), m_fill(fill), m_border(std::move(border))
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r = rect();
        if (m_shadow) {
            // A widget cannot paint outside its own rectangle, so the panel shrinks to leave room
            // for the shadow: 100 x 50 becomes 94 x 44 at (3, 2). Content laid out in a shadowed
            // panel needs margins that allow for this.
            r = r.adjusted(3, 2, -3, -4);
            paintCardShadow(p, r, m_radius);
        }
        p.fillPath(roundedPath(r, m_radius), m_fill());
        if (m_border)
            strokeInside(p, r, m_radius, (*m_border)(), 1);
    }

private:
    int m_radius;
    bool m_shadow;
    DynamicColor m_fill;
    std::optional<DynamicColor> m_border;
};

QLabel* sectionLabel(const QString& title)
{
    auto* label = new KitLabel(title.toUpper(), Fonts::ui(12, QFont::Medium), DSColor::gray400);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(f);
    return label;
}

constexpr int kCategorySheetWidth = 420;
constexpr int kCategorySheetMinHeight = 500;

} // namespace

// Builds the whole form around m_model; the widgets' handlers write to the model and refresh()
// reads it back. bool(onDelete) must be evaluated before onDelete is moved from, so m_model has to
// be declared ahead of m_onDelete.
CategoryEditorSheet::CategoryEditorSheet(Mode mode, SaveHandler onSave, std::function<void()> onDelete, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(mode), bool(onDelete))
    , m_onSave(std::move(onSave))
    , m_onDelete(std::move(onDelete))
{
    setWindowTitle(m_model.title());
    setWindowModality(Qt::WindowModal);
    // A provisional size; the final height is set at the end, when the content can be measured.
    setFixedSize(kCategorySheetWidth, kCategorySheetMinHeight);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const SheetTitleBar bar = sheetTitleBar(m_model.title(), m_model.confirmLabel());
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar.title->setObjectName(QStringLiteral("sheetTitle"));
    m_confirm = bar.confirm;
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // Return triggers saving, as long as refresh() has the button enabled.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &CategoryEditorSheet::save);
    outer->addLayout(bar.layout);

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(ds::marginSheet);
    layout->setSpacing(ds::spacingSection);

    m_chip = new CategoryPreviewChip(m_model);
    layout->addWidget(m_chip);

    auto* nameSection = new QVBoxLayout;
    nameSection->setSpacing(ds::spacingSmall);
    nameSection->addWidget(sectionLabel(QStringLiteral("名称")));
    auto* namePanel = new Panel(ds::radiusField, false, SystemColor::controlBackground, DSColor::gray200);
    auto* nameLayout = new QHBoxLayout(namePanel);
    nameLayout->setContentsMargins(ds::marginCard);
    m_name = new QLineEdit(m_model.name());
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("例：餐饮 / 交通 / 娱乐"));
    m_name->setFont(Fonts::ui(ds::fontCallout));
    m_name->setFrame(false);
    m_name->setAccessibleName(QStringLiteral("名称"));
    // textEdited fires only for the user's typing, unlike textChanged. The model is updated first
    // because refresh() takes its state from there.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setName(text);
        refresh();
    });
    nameLayout->addWidget(m_name);
    nameSection->addWidget(namePanel);
    layout->addLayout(nameSection);

    auto* colorSection = new QVBoxLayout;
    colorSection->setSpacing(ds::spacingSmall);
    colorSection->addWidget(sectionLabel(QStringLiteral("颜色")));
    auto* colorPanel = new Panel(ds::radiusButton, true, SystemColor::controlBackground);
    auto* colorLayout = new QVBoxLayout(colorPanel);
    // The shadow margins are added to the normal padding because this panel draws its shadow
    // inside its own rectangle.
    colorLayout->setContentsMargins(ds::margins(ds::spacingLarge) + Card::kShadowMargins);
    colorLayout->setSpacing(ds::spacing);
    m_colors = new ColorPresetRow(m_model.color());
    connect(m_colors, &ColorPresetRow::hexChanged, this, [this](const QString& hex) {
        m_model.setColor(hex);
        refresh();
    });
    colorLayout->addWidget(m_colors);
    m_warning = new KitLabel(Symbols::glyph(u"exclamationmark.circle") + QStringLiteral(" ") + CategoryEditorModel::warningText(),
                             Fonts::ui(ds::fontSmall), DSColor::expense);
    QFont warningFont = Fonts::ui(ds::fontSmall);
    // The label mixes an icon glyph with ordinary text, so its font lists both families;
    // characters missing from the first are looked up in the second.
    warningFont.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
    m_warning->setFont(warningFont);
    m_warning->setObjectName(QStringLiteral("colorWarning"));
    colorLayout->addWidget(m_warning);
    colorSection->addWidget(colorPanel);
    layout->addLayout(colorSection);

    // The delete button is created only when the model asks for it, so other code must not assume
    // that it exists.
    if (m_model.showsDelete()) {
        layout->addWidget(new Hairline);
        m_delete = new QPushButton(Symbols::glyph(u"trash") + QStringLiteral("  删除此分类"));
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        m_delete->setAccessibleName(QStringLiteral("删除此分类"));
        QFont deleteFont = Fonts::ui(ds::fontCallout, QFont::Medium);
        deleteFont.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
        m_delete->setFont(deleteFont);
        m_delete->setFlat(true);
        // Keeps the button from becoming the dialog's default when it has focus, so Return does
        // not press it.
        m_delete->setAutoDefault(false);
        const QColor expense = DSColor::expense();
        // The first arg() fills %1, and the two-argument call then fills %2 and %3. The background
        // uses the HexArgb form because a plain name() drops the alpha and would give a solid
        // fill.
        m_delete->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px; border-radius: %1px;"
                                               " color: %2; background: %3; }")
                                    .arg(ds::radiusField)
                                    .arg(expense.name(), withAlpha(expense, 0.06).name(QColor::HexArgb)));
        connect(m_delete, &QPushButton::clicked, this, &CategoryEditorSheet::askDelete);
        layout->addWidget(m_delete);
    }
    // Takes up the spare height when the form is shorter than the sheet, so the sections keep
    // their size at the top.
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Has to come after the chip, warning and confirm button exist, and before the measuring
    // below: a hidden warning takes no space in the layout, so its visibility changes the
    // content's height.
    refresh();
    // As tall as the whole form, and never less than the usual 500; where the screen has less
    // room, the form scrolls.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The outer layout has no margins or spacing, so the title bar and the content are all that
    // needs adding up.
    const int wanted = bar.layout->sizeHint().height() + content->sizeHint().height();
    const int room = screen ? screen->availableGeometry().height() - 2 * ds::spacingSection : wanted;
    // The minimum is applied last and wins over the screen's limit: 700 wanted with room for 620
    // gives 620, 430 wanted gives 500, and room for only 450 still gives 500.
    setFixedSize(kCategorySheetWidth, std::max(kCategorySheetMinHeight, std::min(wanted, room)));
}

// Brings the widgets in line with the model and changes nothing in it, so it can be called
// repeatedly. Each handler that edits the model must call it afterwards, or the confirm button,
// warning and chip go stale.
void CategoryEditorSheet::refresh()
{
    m_confirm->setEnabled(m_model.canSave());
    m_warning->setVisible(m_model.showsColorWarning());
    m_chip->follow();
}

void CategoryEditorSheet::save()
{
    // Checks the model itself instead of relying on the button being disabled.
    if (!m_model.canSave())
        return;
    // The handler gets the model's saved forms of name and colour, not the raw field text, and it
    // runs before the dialog finishes.
    if (m_onSave)
        m_onSave(m_model.savedName(), m_model.savedColor());
    accept();
}

void CategoryEditorSheet::askDelete()
{
    // A non-null m_confirmBox means the question is already open, so another click does not ask
    // twice. Both callbacks below reset it, which allows asking again after a cancel.
    if (m_confirmBox)
        return;
    m_confirmBox = askToDelete(
        this, QStringLiteral("确认删除"), QStringLiteral("已有记录会保留分类引用，但该分类不再出现在列表中。"),
        [this] {
            m_confirmBox = nullptr;
            if (m_onDelete)
                m_onDelete();
            // Deleting ends the dialog with the same accepted result as saving; the two differ
            // only in which handler ran.
            accept();
        },
        [this] { m_confirmBox = nullptr; });
}

namespace {

class NewCategoryRowButton : public PlainRowButton {
public:
    NewCategoryRowButton() { setFill(DSColor::indigoSoft, ds::radiusButton); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base paints first so that the outline lies on top of its fill. Both use the same
        // radius, which keeps the line on the fill's edge.
        PlainRowButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        strokeInside(p, QRectF(rect()), ds::radiusButton, withAlpha(DSColor::indigoRing(), 0.4), 1);
    }
};

} // namespace

QAbstractButton* newCategoryRow()
{
    // Returned without a parent and with no click handler: the caller places it in a layout and
    // connects it.
    auto* button = new NewCategoryRowButton;
    button->setObjectName(QStringLiteral("addRow"));
    // The visible text belongs to a child label and the button has none of its own, so assistive
    // tools need the name set here.
    button->setAccessibleName(QStringLiteral("新增分类"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(ds::margins(ds::spacingLarge, ds::spacing));
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("plus.circle.fill"), ds::fontSymbol, DSColor::indigo));
    row->addWidget(new KitLabel(QStringLiteral("新增分类"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::indigo));
    row->addStretch(1);
    return button;
}

} // namespace kovalt
