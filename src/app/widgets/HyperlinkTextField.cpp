/*
 * Shows rich text from a QTextDocument and makes its links work. hyperlinkInfos walks the
 * document's fragments to find the link runs and where each one starts on screen; the mouse, key
 * and paint handlers all build on that list. The cursor turns to a hand over a link's first-line
 * rectangle, a release over a link's characters opens its URL through QOVALinkOpener, and Return
 * or Space opens the first link. The widget takes Tab focus only while the text holds a link, and
 * the document's wrapping width follows the widget's width.
 */
#include "HyperlinkTextField.h"

#include "QOVAAccessibility.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVALinkOpener.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

HyperlinkTextField::HyperlinkTextField(QWidget *parent)
    : QWidget(parent)
    , m_document(new QTextDocument(this))
{
    // A zero margin makes document coordinates equal widget coordinates, which hitTest and the
    // link rectangles rely on.
    m_document->setDocumentMargin(0);
    // Text without a face of its own is drawn in the application font.
    m_document->setDefaultFont(fontWithSFProDisplay(13, QOVAFontRegular));
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    QOVAAccessibility::install();
    connect(m_document, &QTextDocument::contentsChanged, this, [this] {
        // A text with a link is reached with Tab; Return or Space opens it.
        setFocusPolicy(hyperlinkInfos() ? Qt::TabFocus : Qt::NoFocus);
        update();
    });
}

void HyperlinkTextField::openFirstLink()
{
    // Only the first link is opened, even when the text holds several.
    if (const auto infos = hyperlinkInfos())
        QOVALinkOpener::openURL(infos->first().url);
}

void HyperlinkTextField::keyPressEvent(QKeyEvent *event)
{
    if (QOVAFocus::isActivationKey(event) && hyperlinkInfos()) {
        event->accept();
        openFirstLink();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HyperlinkTextField::setHtml(const QString &html)
{
    m_document->setHtml(html);
    // Wraps at the current width, which may still be the default width if the widget has not yet
    // been resized.
    m_document->setTextWidth(width());
    update();
}

QSize HyperlinkTextField::sizeHint() const
{
    // The document's size after wrapping, so the hint changes with the widget's width.
    return m_document->size().toSize();
}

void HyperlinkTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

void HyperlinkTextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_document->drawContents(&p, QRectF(rect()));
    if (!QOVAFocus::showsFocus(this))
        return;
    // The ring goes round the link that Return opens.
    if (const auto infos = hyperlinkInfos()) {
        // The ring is padded 4 pixels sideways and 3 vertically, then cut to the widget's
        // rectangle.
        const QRectF around = infos->first().rect.adjusted(-4, -3, 4, 3).intersected(QRectF(rect()));
        QOVAFocus::drawRing(p, around, 3, {QColor(Qt::white)});
    }
}

// Returns the rectangle of the part of a run that sits on the line where the run starts. For
// example, a run starting at 10 with length 20, on a first line holding positions 0 to 24, ends at
// min(30, 25) = 25.
QRectF HyperlinkTextField::firstLineRect(int start, int length) const
{
    const QTextBlock block = m_document->findBlock(start);
    if (!block.isValid() || !block.layout())
        return {};
    const QTextLayout *layout = block.layout();
    const int inBlock = start - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const int end = std::min(inBlock + length, line.textStart() + line.textLength());
    const QPointF origin = m_document->documentLayout()->blockBoundingRect(block).topLeft() + layout->position();
    const double x1 = line.cursorToX(inBlock);
    const double x2 = line.cursorToX(end);
    // min and abs give a positive width even when x2 lies left of x1, as in right-to-left text.
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height());
}

std::optional<QList<HyperlinkTextField::HyperlinkInfo>> HyperlinkTextField::hyperlinkInfos() const
{
    QList<HyperlinkInfo> infos;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // Fragments that are not anchors, or whose address is empty, are skipped.
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href.isEmpty())
                continue;
            // Adjacent fragments with the same address form one run.
            if (!infos.isEmpty() && infos.last().url == QUrl(href)
                && infos.last().start + infos.last().length == fragment.position()) {
                // For example, a link with a bold word in its middle comes as three fragments with
                // the same address, which merge here into one run.
                infos.last().length += fragment.length();
                continue;
            }
            infos.append({fragment.position(), fragment.length(), {}, QUrl(href)});
        }
    }
    // nullopt rather than an empty list, so callers can test the result directly.
    if (infos.isEmpty())
        return std::nullopt;
    // The rectangles are measured after merging, so each one starts at the start of a whole run.
    for (HyperlinkInfo &info : infos)
        info.rect = firstLineRect(info.start, info.length);
    return infos;
}

void HyperlinkTextField::resetHyperlinkCursor(const QPointF &position)
{
    bool overLink = false;
    // The runs are worked out afresh on every mouse move.
    if (const auto infos = hyperlinkInfos()) {
        for (const HyperlinkInfo &info : *infos)
            overLink = overLink || info.rect.contains(position);
    }
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HyperlinkTextField::mouseMoveEvent(QMouseEvent *event)
{
    resetHyperlinkCursor(event->position());
    event->accept();
}

void HyperlinkTextField::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void HyperlinkTextField::mousePressEvent(QMouseEvent *event)
{
    // Nothing to select and no caret to place.
    event->accept();
}

void HyperlinkTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // ExactHit gives -1 away from the text. Because the test below uses character positions, a
    // click on the second line of a wrapped link still opens it, even though the cursor there
    // stays an arrow.
    const int index = m_document->documentLayout()->hitTest(event->position(), Qt::ExactHit);
    if (index < 0)
        return;
    const auto infos = hyperlinkInfos();
    if (!infos)
        return;
    for (const HyperlinkInfo &info : *infos) {
        // Runs never overlap, so at most one link opens per click.
        if (index >= info.start && index < info.start + info.length)
            QOVALinkOpener::openURL(info.url);
    }
}
