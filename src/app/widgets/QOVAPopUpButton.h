#pragma once
// The application's drop-down list: a flat face (white, or ececec while
// disabled) with a thin edge and a down arrow, the title 5 points further
// left than usual. setFontWithString() gives the items present now the
// application's colour and font. The list ignores the mouse wheel, which goes
// on to the enclosing view. activated(int) reports the user's pick.
//
// Tab reaches it; it draws the kit's focus ring; Space, F4, an arrow (Alt+Down
// too) or a letter opens the list, where the arrows move and Return (or a
// click) picks: nothing is picked, and activated() not sent, on the way
// through; closed, the list stands on the choice, wherever the keys left
// it. Return on the closed list goes on to the window's default action
// (unless it chooses an item stepped to). Assistive technology reads it as a
// combo box named by its label (QOVAAccessibility::setLabel), its value the
// chosen item.

#include <QComboBox>
#include <QStringList>

#include <functional>

class QOVAPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit QOVAPopUpButton(QWidget *parent = nullptr);

    // Restyles the titles of the items present now: colour from the text and
    // alpha, the application font of the size and type, an ellipsis at the
    // end of a title that does not fit. Items added later keep plain titles.
    void setFontWithString(const QString &color, double alpha, double size, int type);

    // Item operations as the pages use them. Adding or inserting a title that
    // is already present first removes the earlier item.
    void addItemWithTitle(const QString &title);
    void addItemsWithTitles(const QStringList &titles);
    void insertItemWithTitle(const QString &title, int index);
    void removeAllItems();
    // Makes the items anew (removes them all, then fill adds them) while the
    // user may be walking the open list: the row they are on stays theirs
    // while it is listed.
    void refillKeepingTheRowOn(const std::function<void()> &fill);
    void selectItemAtIndex(int index);
    void selectItemWithTitle(const QString &title);
    QStringList itemTitles() const;
    int indexOfSelectedItem() const { return currentIndex(); }
    QString titleOfSelectedItem() const { return currentText(); }

    // Where the title of the selected item is drawn, and what is drawn there.
    QRect titleRect() const;
    QString shownTitle() const;
    // The colour of the face.
    QColor faceColor() const;

    // Whether the item shown was stepped to with the list closed and is not
    // chosen yet.
    bool hasPendingChoice() const { return m_pendingFrom >= 0; }

    void hidePopup() override;

signals:
    // The user chose the item at index: from the open list (Return or a
    // click, also on the item already shown), or a change made with the list
    // closed, on Return or as the focus left.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintFace();
    void paintFocus();
    void stepClosed(QKeyEvent *event);
    void commitPending();
    // Closed, the list's row (its current and selected item) is the choice.
    void keepRowsOnChoice();

    // While QComboBox handles a key with the list closed: its activated()
    // is then a step, not a choice.
    bool m_steppingClosed = false;
    // The index shown before the first step not yet chosen; -1 when none.
    int m_pendingFrom = -1;
};
