/*
 * The last set-up step. The page retitles the page bar's Next as Finish, hides Skip and shows the
 * indicator at step 4. It centres a 76-square image under the subtitle and a 280-wide tip under
 * the image. The tip keeps its place and x whenever its text changes, and only its height follows
 * the text. Finish goes to the delegate's finishOOBSetting.
 */
#include "QOVAHalvexCompleteView.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"

#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QtMath>

QOVAHalvexCompleteView::QOVAHalvexCompleteView(QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
{
    setupOOBCompleteView();
}

void QOVAHalvexCompleteView::setupOOBCompleteView()
{
    setSubTitleText(qtTrId("OOB_COMPLETE"));
    pageControlView()->nextButton()->setTextString(qtTrId("BUTTON_ITEM_FINISH"));
    pageControlView()->setPageControlDelegate(this);
    pageControlView()->skipButton()->setHidden(true);
    pageControlView()->setHidden(false);
    pageIndicatorView()->setCurrentStep(4);
    pageIndicatorView()->setHidden(false);

    m_finishImageView = new QOVAImageView(this);
    m_finishImageView->setImageName(QStringLiteral("oob_complete"));
    // The image is centred on the page width at construction and placed 52 below the subtitle's
    // last row.
    m_finishImageView->setGeometry((width() - 76) / 2, subTitleLabel()->geometry().bottom() + 1 + 52, 76, 76);

    m_finishTipLabel = new QOVALabel(this);
    m_finishTipLabel->setFont(fontWithSFProDisplay(18, 5));
    m_finishTipLabel->setAlignment(QOVALabel::AlignCenter);
    m_finishTipLabel->setStringValue(qtTrId("OOB_COMPLETE_TIP"));
    m_finishTipLabel->setToolTip(QString());
    // layoutTip needs the image's geometry, so it runs only after the image is placed.
    layoutTip();
}

void QOVAHalvexCompleteView::setFinishTipText(const QString &text)
{
    m_finishTipLabel->setStringValue(text);
    m_finishTipLabel->setToolTip(QString());
    // New text is laid out again straight away, so a longer text grows the label downwards from
    // the same top.
    layoutTip();
}

void QOVAHalvexCompleteView::layoutTip()
{
    const double height = m_finishTipLabel->textSize(280).height();
    // The top is 46 below the image, and the height is the text wrapped within 280, rounded up.
    m_finishTipLabel->setGeometry((width() - 280) / 2, m_finishImageView->geometry().bottom() + 1 + 46, 280,
                                  qCeil(height));
}

QWidget *QOVAHalvexCompleteView::firstField()
{
    return pageControlView()->nextButton();
}

void QOVAHalvexCompleteView::pageControlGoNext(QOVAHalvexPageControlView *)
{
    // With no delegate, Finish does nothing.
    if (auto *d = delegate())
        d->finishOOBSetting();
}
