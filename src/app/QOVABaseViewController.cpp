/*
 * Base for page controllers. view() builds the page on first call through loadView and then
 * viewDidLoad, and the controller deletes it on destruction. The default viewDidLoad gives the
 * page a white, fixed 820 × 600 background; subclasses override loadView, viewDidLoad and the
 * empty appear and leave hooks. A dimming mask and a spinner above it are made on first use as
 * children of the page and toggled through showMask and its wrappers.
 */
#include "QOVABaseViewController.h"

#include "QOVAMaskView.h"
#include "QOVAProgressIndicator.h"

#include "QOVAColor.h"
#include "QOVAGeometry.h"
#include "QOVATabOrder.h"

#include <QPalette>

QOVABaseViewController::QOVABaseViewController(QObject *parent)
    : QObject(parent)
{
}

QOVABaseViewController::~QOVABaseViewController()
{
    // The default loadView makes the page without a parent, so the controller owns it.
    delete m_view.data();
}

QWidget *QOVABaseViewController::view()
{
    if (!m_view) {
        // m_view is set before viewDidLoad runs, so a view() call inside viewDidLoad returns the
        // page instead of loading it again.
        m_view = loadView();
        // Tab goes through the page as it stands on screen.
        QOVATabOrder::setRegion(m_view);
        viewDidLoad();
    }
    return m_view;
}

QWidget *QOVABaseViewController::loadView()
{
    return new QWidget;
}

void QOVABaseViewController::viewDidLoad()
{
    setupBasicUI();
}

void QOVABaseViewController::viewWillAppear() {}
void QOVABaseViewController::viewDidAppear() {}
void QOVABaseViewController::didLeaveMainWindow() {}

void QOVABaseViewController::setupBasicUI()
{
    setupBackgroundColor();
    // A fixed size sets both the minimum and the maximum, so the page cannot be resized.
    m_view->setFixedSize(820, 600);
    m_view->resize(820, 600);
}

void QOVABaseViewController::setupBackgroundColor()
{
    // Pages are white under their own content.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_view->setPalette(palette);
    m_view->setAutoFillBackground(true);
}

QOVAMaskView *QOVABaseViewController::maskView()
{
    if (!m_maskView) {
        // view() is called here, so asking for the mask loads the page if it is not yet loaded.
        m_maskView = new QOVAMaskView(view());
        m_maskView->hide();
        qovaSetFrame(m_maskView, 0, 0, 820, 600);
    }
    return m_maskView;
}

QOVAProgressIndicator *QOVABaseViewController::progressIndicator()
{
    if (!m_progressIndicator) {
        m_progressIndicator = new QOVAProgressIndicator(view());
        m_progressIndicator->setSpokeColor(Qt::white);   // it turns over the dimming mask
        m_progressIndicator->hide();
        // Centred on the page: (820 − 44) / 2 = 388 and (600 − 44) / 2 = 278.
        qovaSetFrame(m_progressIndicator, 388, 278, 44, 44);
        m_progressIndicator->startAnimation();
    }
    return m_progressIndicator;
}

void QOVABaseViewController::showMask(bool show, double alpha)
{
    QOVAMaskView *mask = maskView();
    // The alpha is set even when hiding, so the next show uses the last value passed.
    mask->setAlphaValue(alpha);
    if (show) {
        qovaSetFrame(mask, 0, 0, 820, 600);
        mask->show();
        mask->raise();
    } else {
        mask->hide();
    }
}

void QOVABaseViewController::showMaskView(bool show)
{
    showMask(show, 0.3);
}

void QOVABaseViewController::showInvisibleMaskView(bool show)
{
    showMask(show, 0.0);
}

void QOVABaseViewController::showMaskViewWithProgress(bool show)
{
    // The mask is raised first, so the spinner raised after it sits on top. The spinner is also
    // created on a hiding call.
    showMaskView(show);
    QOVAProgressIndicator *spinner = progressIndicator();
    if (show) {
        spinner->show();
        spinner->raise();
    } else {
        spinner->hide();
    }
}
