#pragma once
// The frame of every set-up page: an 820 x 544 white page with a title, a
// sub-title, the Back/Skip/Next bar and the five-step indicator. Bar and
// indicator start hidden; each page shows what it uses, sets its step and
// decides what its Next does. Back and Skip go to the wizard through the
// frame's delegate. Pages also get the accent-button look and the toast.

#include "menu/QOVAWeakDelegate.h"

#include "QOVAHalvexOOBBaseViewDelegate.h"
#include "QOVAHalvexPageControlDelegate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QOVAButton;
class QOVAHalvexPageControlView;
class QOVAHalvexPageIndicatorView;
class QOVALabel;

class QOVAHalvexOOBBaseView : public QWidget, public QOVAHalvexPageControlDelegate {
    Q_OBJECT
public:
    explicit QOVAHalvexOOBBaseView(QWidget *parent = nullptr);

    QOVALabel *titleLabel();
    QOVALabel *subTitleLabel();
    QOVAHalvexPageControlView *pageControlView();
    QOVAHalvexPageIndicatorView *pageIndicatorView();

    void setBaseViewDelegate(QOVAHalvexOOBBaseViewDelegate *delegate) { m_baseViewDelegate.set(delegate); }
    QOVAHalvexOOBBaseViewDelegate *baseViewDelegate() const { return m_baseViewDelegate.get(); }

    // Title and sub-title texts; the frame centres them again.
    void setTitleText(const QString &text);
    void setSubTitleText(const QString &text);

    // The outlined accent look of the page's own buttons.
    static void formatButton(QOVAButton *button);
    // A success (YES) or failure (NO) toast with the text.
    void showNotificationWindow(bool success, const QString &text);

    // QOVAHalvexPageControlDelegate: Back and Skip go to the wizard; Next is
    // each page's own.
    void pageControlGoPrevious(QOVAHalvexPageControlView *bar) override;
    void pageControlSkip(QOVAHalvexPageControlView *bar) override;

    // The field the keyboard starts in when the page arrives; null: the
    // page's first control.
    virtual QWidget *firstField() { return nullptr; }
    // Called by the wizard when the page comes to the front: the focus goes
    // to the first field, and the Back/Skip/Next bar comes after the page's
    // own controls in Tab order, as it does on screen. A first field that
    // waits for the device (disabled until a read answers) gets the focus
    // when it can take it; the page keeps it meanwhile. Without a first
    // field the focus goes to the page's first control that is not a switch,
    // else Skip or Next: Back, which undoes the step just taken, only when
    // it is all there is.
    void takeFocusOnArrival();

    // Controls outside the page that Tab goes round with it (the way back to
    // the device list); Tab and Shift+Tab stay within the page, the bar and
    // these. The page is then a keyboard scope (QOVAPageFocus) with these
    // as its extras.
    void setTabCycleExtras(const QList<QWidget *> &extras);
    // The page's Tab cycle as it is now: its controls in Tab order, then
    // the extras.
    QList<QWidget *> tabCycle() const;

protected:
    // Centres title, sub-title, indicator and bar again.
    void layoutFrame();
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Return that no control of the step takes (a closed drop-down, a
    // switch, a text field) is the step's default button: Next, where the
    // step shows it, once it can be used.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupBaseOOBView();

    QPointer<QOVALabel> m_titleLabel;
    QPointer<QOVALabel> m_subTitleLabel;
    QPointer<QOVAHalvexPageControlView> m_pageControlView;
    QPointer<QOVAHalvexPageIndicatorView> m_pageIndicatorView;
    // The first field the page keeps the focus for until it can take it.
    QPointer<QWidget> m_awaitedField;
    QOVAWeakDelegate<QOVAHalvexOOBBaseViewDelegate> m_baseViewDelegate;
};
