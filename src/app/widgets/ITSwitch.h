#pragma once
// The on/off switch of the settings pages: a rounded track with a round knob
// that moves from left (off) to right (on). A checkable button like every
// other clickable of the kit, so its state and every change of it reach
// assistive technology from Qt itself (read as a check box).
//
// The user flips it by clicking, by dragging the knob (the side of the
// control's middle the pointer is on when released decides), with the space
// bar, or through accessibility; each user change emits triggered() and the
// knob slides there with a slight overshoot.
// No other key is the switch's: the arrows flip nothing, and Return and
// Enter go on to the window's default action, so a Return meant for Next or
// OK never flips a switch that has the focus.
// setChecked() (a value read from the device) never emits triggered() and
// puts the knob in its place at once: only the user's own flip moves.
//
// While disabled the switch is drawn at half opacity with the disabled fill
// and ignores clicks, drags, keys and accessibility changes alike; the look
// changes at once, so a switch held while its page reads again does not
// fade out and back.

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QVariantAnimation;

class ITSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ITSwitch(QWidget *parent = nullptr);

    bool checked() const { return isChecked(); }
    // Shows the state at once; reports a different value through
    // checkedChanged() (for whatever the state is bound to), never through
    // triggered().
    void setChecked(bool checked);
    // No value to show (the device's could not be read): the track is drawn
    // empty, with no knob on either side, until setChecked gives a value or
    // the user flips it.
    void showNoValue();
    bool showsValue() const { return m_showsValue; }

    // Track fill when on; rgb(0.27, 0.86, 0.36) until set.
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    // Track border in every state; black at alpha 0.5 until set (3:1 and
    // more against a white page, the edge of an off switch's empty track).
    QColor disabledBorderColor() const;
    void setDisabledBorderColor(const QColor &color);
    // Track fill while disabled; black at alpha 0.2 until set.
    QColor disabledBackgroundColor() const;
    void setDisabledBackgroundColor(const QColor &color);

    bool hasDragged() const { return m_dragged; }
    bool isDraggingTowardsOn() const { return m_draggingTowardsOn; }

    // The knob's rectangle at rest for the current state, in widget
    // coordinates: 12 x 12, 3 up from the bottom, 1 in from the side.
    QRectF rectForKnob() const;
    // Where the knob is drawn now (it differs while animating).
    QRectF currentKnobRect() const;
    // What is drawn now, for tests and the gallery.
    QColor currentTrackColor() const;
    QColor currentKnobInsideColor() const;
    double currentOpacity() const;
    bool isAnimating() const;

    QSize sizeHint() const override { return QSize(38, 18); }

    // Flips the state as a user action (accessibility press, space bar).
    void toggleByUser();
    // Sets the state as a user action; emits triggered() when it changed.
    void setCheckedByUser(bool checked);

signals:
    // The user changed the state.
    void triggered(ITSwitch *sender);
    void checkedChanged(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Disabled with the focus while its request is out, it keeps the focus
    // (QOVAPageFocus::setUsable).
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A click through QAbstractButton (click(), animateClick()) is a user flip.
    void nextCheckState() override;
    // Any change of the state, by whatever path, redraws.
    void checkStateSet() override;

private:
    struct Look {
        double knobX = 1;
        QColor track;
        QColor border;
        QColor knobInside;
        double opacity = 1;
    };
    bool knobIsOn() const;
    Look targetLook() const;
    // Draws the current state: sliding there from what is drawn now when
    // animate, else at once.
    void reloadLayer(bool animate);
    void reloadLayerSize();
    void invokeTargetAction();
    // Sets the state as the user's own flip: the knob slides, triggered()
    // is emitted when the state changed.
    void flipByUser(bool checked);

    bool m_userFlip = false;
    bool m_showsValue = true;
    bool m_dragged = false;
    bool m_draggingTowardsOn = false;
    std::optional<QColor> m_tintColor;
    std::optional<QColor> m_disabledBorderColor;
    std::optional<QColor> m_disabledBackgroundColor;
    Look m_from;
    Look m_to;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};
