/*
 * Builds one file-choosing row, places its parts by position, and keeps the path the shared open
 * panel returns; the label shows only the file's name.
 */
#include "QOVAOOBChooseFileView.h"

#include "QOVANetworkStyle.h"
#include "QOVAOpenPanel.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QFileInfo>
#include <QtMath>

const int QOVAOOBChooseFileView::kRowHeight = qovanet::kChooseFileHeight;

QOVAOOBChooseFileView::QOVAOOBChooseFileView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    m_titleLabel = qovanet::rowLabel(this, title, systemFontOfSize(13));

    m_chooseButton = qovanet::chooseFileButton(this);
    connect(m_chooseButton, &QOVAButton::clicked, this, [this] { openFileSelector(); });

    m_fileLabel = qovanet::fileNameLabel(this);
    // Choose File is read with the file chosen (or that none is).
    QOVAAccessibility::setDescriptionLabel(m_chooseButton, m_fileLabel);

    // m_title is already set, but setTitle is what puts the title into the label.
    setTitle(title);
    resize(400, kRowHeight);
    layoutChooseView();
}

void QOVAOOBChooseFileView::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setStringValue(title);
}

void QOVAOOBChooseFileView::layoutChooseView()
{
    const int h = height();
    // The title and the file name are 15 high and centred vertically; the button fills the row's
    // height at x 194, 16 past the title column.
    m_titleLabel->setGeometry(0, (h - 15) / 2, 178, 15);
    const int buttonWidth = qCeil(m_chooseButton->textLength()) + qovanet::kChooseFileMargins;
    m_chooseButton->setGeometry(178 + 16, 0, buttonWidth, h);
    const int fileX = m_chooseButton->geometry().right() + 1 + 5;
    const int fileWidth = qCeil(m_fileLabel->textSize(10000).width()) + 2;
    // The name gets its text width plus 2, cut to the rest of the row and never negative, so a
    // long name is clipped.
    m_fileLabel->setGeometry(fileX, (h - 15) / 2, qMin(fileWidth, qMax(0, width() - fileX)), 15);
}

void QOVAOOBChooseFileView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChooseView();
}

void QOVAOOBChooseFileView::openFileSelector()
{
    // The panel answers later, so the QPointer turns the callback into a no-op if the row was
    // destroyed meanwhile.
    QPointer<QOVAOOBChooseFileView> self(this);
    QOVAOpenPanel::shared().chooseFile([self](std::optional<QString> path) {
        if (!self)
            return;
        if (!path) {
            qInfo("Cancel");
            return;
        }
        self->m_filePath = *path;
        self->m_fileLabel->setStringValue(QFileInfo(*path).fileName());
        // The row lays out again because the label's width follows the new name.
        self->layoutChooseView();
    });
}
