/*
 * Draws the preset tiles and the two panels built from them. A tile is a clickable rounded box
 * with a tag, a title, a border width and a picked flag reported to accessibility. The panel base
 * keeps the tiles in m_tiles, wires each click to pick, and owns the Select and Save buttons,
 * which pass m_presetIndex to the delegate. QOVAPresetView shows two tiles tagged 1 and 2 with
 * number badges; QOVAPresetsView shows Home tagged 0 and four tiles tagged 1 to 4. A pick sets
 * m_presetIndex to the tile's tag and enables both buttons; turning presets off clears the
 * highlight and disables them.
 */
#include "QOVAPresetView.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <climits>

// ------------------------------------------------------------------ tile

QOVAPresetTile::QOVAPresetTile(int tag, const QString &title, QWidget *parent)
    : QOVAClickable(parent), m_tag(tag), m_title(title)
{
    // The cast selects QAbstractButton's clicked, which the tile re-emits as its own signal
    // carrying the tile itself.
    connect(static_cast<QAbstractButton *>(this), &QAbstractButton::clicked, this, [this] { emit clicked(this); });
}

QString QOVAPresetTile::accessibleText() const
{
    // Tag 0, the Home tile, reads as its title; numbered tiles read as the numbered preset string,
    // whatever their title shows.
    return m_tag == 0 ? m_title.trimmed() : qtTrId("STRING_PRESET_NUMBER").arg(m_tag);
}

void QOVAPresetTile::addAccessibleStates(QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = m_picked;
}

void QOVAPresetTile::setPicked(bool picked)
{
    // Only a real change raises an accessibility event, with only checked marked as changed.
    if (m_picked == picked)
        return;
    m_picked = picked;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void QOVAPresetTile::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void QOVAPresetTile::setBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void QOVAPresetTile::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    update();
}

QColor QOVAPresetTile::textColor() const
{
    // An enabled title is the accent darkened for the tile's tint.
    return colorWithString(QLatin1String(isEnabled() ? QOVATextColor::accentOnTint : "b4b4b4"), 1.0);
}

void QOVAPresetTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled tiles are drawn at the 0.6 opacity set by setCameraPresetEnable.
    painter.setOpacity(m_alpha);
    // A tile that is off loses its colour: a grey fill and a faint grey title.
    const bool on = isEnabled();
    const QColor accent = colorWithString(QLatin1String(on ? "0277bd" : "b4b4b4"), 1.0);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(outer);
    // The border comes from filling the outer shape with the accent and then the inset shape over
    // it; a width of 0 leaves no accent visible.
    if (m_borderWidth > 0)
        painter.fillPath(outer, accent);
    QPainterPath inner;
    const double b = m_borderWidth;
    // The inner radius shrinks with the border: a border of 4 gives radius 4, and a border of 8 or
    // more gives square corners.
    inner.addRoundedRect(QRectF(rect()).adjusted(b, b, -b, -b), qMax(0.0, 8 - b), qMax(0.0, 8 - b));
    painter.fillPath(inner, colorWithString(QLatin1String(on ? "e9f7fe" : "f2f2f2"), 1.0));
    painter.setPen(textColor());
    painter.setFont(fontWithSFProDisplay(13, 1));
    painter.drawText(rect(), Qt::AlignCenter, m_title);
    // Clipping is turned off so the focus ring can be drawn outside the rounded shape.
    painter.setClipping(false);
    drawFocusRing(painter, QRectF(rect()), 8,
                  {colorWithString(QStringLiteral("e9f7fe"), 1.0), colorWithString(QStringLiteral("0277bd"), 1.0)});
}

// ------------------------------------------------------------------ base

QOVAPresetTile *QOVAPresetPanelBase::tileWithTag(int tag) const
{
    // Returns the first tile with that tag, or null when none has it.
    for (QOVAPresetTile *tile : m_tiles) {
        if (tile->tag() == tag)
            return tile;
    }
    return nullptr;
}

QString QOVAPresetPanelBase::presetName(quint64 index) const
{
    // Indexes above INT_MAX cannot be tags, including the quint64(-1) that QOVAPresetsView uses
    // for no pick; they get the numbered text.
    if (const QOVAPresetTile *tile = index <= quint64(INT_MAX) ? tileWithTag(int(index)) : nullptr)
        return tile->accessibleText();
    return qtTrId("STRING_PRESET_NUMBER").arg(index);
}

void QOVAPresetPanelBase::makeButtons(int cornerRadius)
{
    Q_UNUSED(cornerRadius);
    auto make = [this](const char *name, const char *key) {
        auto *button = new QOVAButton(this);
        button->setObjectName(QLatin1String(name));
        button->setQovaButtonType(1);
        button->setTextString(qtTrId(key));
        button->setTextFont(fontWithSFProDisplay(12, 1));
        button->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
        // Both buttons start disabled; pick enables them.
        button->setDisabled(true);
        button->show();
        return button;
    };
    m_selectButton = make("selectButton", "STRING_SELECT");
    m_saveButton = make("saveButton", "STRING_SAVE");
    connect(m_selectButton, &QOVAButton::clicked, this, [this] { clickSelectButton(); });
    connect(m_saveButton, &QOVAButton::clicked, this, [this] { clickSaveButton(); });
    for (QOVAPresetTile *tile : m_tiles)
        connect(tile, &QOVAPresetTile::clicked, this, [this](QOVAPresetTile *t) { pick(t); });
}

void QOVAPresetPanelBase::pick(QOVAPresetTile *tile)
{
    m_saveButton->setDisabled(false);
    m_selectButton->setDisabled(false);
    // The tag becomes the index passed to the delegate; the picked tile gets a 2 px border, and
    // the others get none.
    m_presetIndex = quint64(tile->tag());
    for (QOVAPresetTile *t : m_tiles) {
        t->setBorderWidth(t == tile ? 2 : 0);
        t->setPicked(t == tile);
    }
}

void QOVAPresetPanelBase::setCameraPresetEnable(bool enable)
{
    for (QOVAPresetTile *tile : m_tiles) {
        tile->setEnabled(enable);
        // Enabling restores only the opacity: the highlight and the buttons stay off until the
        // next pick, while m_presetIndex keeps its last value.
        if (enable) {
            tile->setAlphaValue(1.0);
        } else {
            tile->setBorderWidth(0);
            tile->setPicked(false);
            tile->setAlphaValue(0.6);
        }
    }
    if (!enable) {
        m_saveButton->setDisabled(true);
        m_selectButton->setDisabled(true);
    }
}

void QOVAPresetPanelBase::clickSelectButton()
{
    // Without a delegate, Select does nothing.
    if (m_delegate)
        m_delegate->restorePreset(m_presetIndex);
}

void QOVAPresetPanelBase::clickSaveButton()
{
    if (m_delegate)
        m_delegate->savePreset(m_presetIndex);
}

// ------------------------------------------------------------ two presets

QOVAPresetView::QOVAPresetView(QWidget *parent) : QOVAPresetPanelBase(parent)
{
    // 0 marks no pick here, since this panel's tags are 1 and 2; clickSaveButton relies on it.
    m_presetIndex = 0;
    for (int tag : {1, 2}) {
        auto *tile = new QOVAPresetTile(tag, qtTrId("STRING_PRESET"), this);
        tile->setObjectName(tag == 1 ? QStringLiteral("firstPreset") : QStringLiteral("secondPreset"));
        tile->show();
        m_tiles << tile;
    }
    m_preset1ImageView = new QOVAImageView(this);
    m_preset1ImageView->setImageName(QStringLiteral("preset1"));
    m_preset2ImageView = new QOVAImageView(this);
    m_preset2ImageView->setImageName(QStringLiteral("preset2"));
    makeButtons(12);
    // Raised after makeButtons so the badges sit above every sibling, including the tiles they
    // overlap.
    m_preset1ImageView->raise();
    m_preset2ImageView->raise();
    resize(524, 64);
}

void QOVAPresetView::resizeEvent(QResizeEvent *)
{
    // Tiles are centred vertically; at the default 524 x 64 size, top is 0. The second tile starts
    // at 212, and each badge covers its tile's top-right 24 px corner, at x 164 and 376.
    const int top = (height() - 64) / 2;
    m_tiles[0]->setGeometry(0, top, 188, 64);
    m_tiles[1]->setGeometry(188 + 24, top, 188, 64);
    m_preset1ImageView->setGeometry(188 - 24, 0, 24, 24);
    m_preset2ImageView->setGeometry(188 + 24 + 188 - 24, 0, 24, 24);
    // Select sits at the top right and Save at the bottom right: x 424, at y 0 and y 40 at the
    // default size.
    m_selectButton->setGeometry(width() - 100, 0, 100, 24);
    m_saveButton->setGeometry(width() - 100, height() - 24, 100, 24);
}

void QOVAPresetView::pick(QOVAPresetTile *tile)
{
    m_saveButton->setDisabled(false);
    m_selectButton->setDisabled(false);
    m_presetIndex = quint64(tile->tag());
    for (QOVAPresetTile *t : m_tiles) {
        const bool picked = t == tile;
        // The picked tile gets a thicker 4 px border and the setting title; the others go back to
        // the plain title.
        t->setBorderWidth(picked ? 4 : 0);
        t->setPicked(picked);
        t->setTitle(qtTrId(picked ? "STRING_PRESET_SETTING" : "STRING_PRESET"));
    }
}

void QOVAPresetView::setCameraPresetEnable(bool enable)
{
    QOVAPresetPanelBase::setCameraPresetEnable(enable);
    // The tiles' number badges go grey with them.
    m_preset1ImageView->setGreyedOut(!enable);
    m_preset2ImageView->setGreyedOut(!enable);
    if (!enable) {
        for (QOVAPresetTile *t : m_tiles)
            t->setTitle(qtTrId("STRING_PRESET"));
    }
}

void QOVAPresetView::clickSaveButton()
{
    // Save is ignored until a tile has been picked.
    if (m_presetIndex == 0)
        return;
    QOVAPresetPanelBase::clickSaveButton();
}

void QOVAPresetView::disableButtons()
{
    // Only the button style changes; the enabled state is left as it is.
    m_selectButton->setQovaButtonType(0);
    m_saveButton->setQovaButtonType(0);
}

void QOVAPresetView::enableButtons()
{
    m_selectButton->setQovaButtonType(1);
    m_saveButton->setQovaButtonType(1);
}

// ------------------------------------------------------- Home and four

QOVAPresetsView::QOVAPresetsView(QWidget *parent) : QOVAPresetPanelBase(parent)
{
    // quint64(-1) marks no pick, since 0 is the Home tile's tag.
    m_presetIndex = quint64(-1);
    m_presetsTitleLabel = new QOVALabel(this);
    m_presetsTitleLabel->setObjectName(QStringLiteral("presetsTitleLabel"));
    m_presetsTitleLabel->setFont(fontWithSFProDisplay(13, 2));
    m_presetsTitleLabel->setStringValue(qtTrId("STRING_PRESETS"));
    m_presetsTitleLabel->show();
    const char *names[] = {"homePreset", "firstPreset", "secondPreset", "thirdPreset", "fourthPreset"};
    for (int tag = 0; tag <= 4; ++tag) {
        // Home takes its translated title; tiles 1 to 4 show their own number.
        auto *tile = new QOVAPresetTile(tag, tag == 0 ? qtTrId("STRING_HOME") : QString::number(tag), this);
        tile->setObjectName(QLatin1String(names[tag]));
        tile->show();
        m_tiles << tile;
    }
    makeButtons(8);
    resize(516, 84);
}

void QOVAPresetsView::resizeEvent(QResizeEvent *)
{
    m_presetsTitleLabel->setGeometry(0, 0, 184, 36);
    m_tiles[0]->setGeometry(0, 36, 112, 48);
    // Numbered tiles follow Home 8 px apart, at x 120, 192, 264 and 336, aligned to the bottom; x
    // ends at 400.
    int x = 112;
    for (int i = 1; i <= 4; ++i) {
        x += 8;
        m_tiles[i]->setGeometry(x, height() - 48, 64, 48);
        x += 64;
    }
    // Buttons stand at x 408, with Save at the bottom and Select 8 px above it; at 516 x 84 these
    // are y 64 and y 36.
    m_saveButton->setGeometry(x + 8, height() - 20, 88, 20);
    m_selectButton->setGeometry(x + 8, height() - 20 - 8 - 20, 88, 20);
}
