#pragma once
// QOVAClickable is the base of every clickable widget the application draws
// itself (this button, the device tiles, the side menu's rows, the camera
// page's pad buttons and preset tiles). It is a QAbstractButton, so Qt gives
// each of them the focus, the space bar, the enabled state and a button's
// place in the accessibility tree; the kit adds Return (which clicks as
// Space does), Tab without a click taking the focus, arrows that are left
// to the widget or its parent, and the focus ring from QOVAFocus.
//
// The application's push button: a flat self-drawn rectangle with a title and
// an optional 16 x 16 image in its lower right corner. It tracks the pointer
// itself and emits clicked() for a press and release inside it, on the next
// turn of the event loop.
//
// Two looks: type 0 keeps whatever colours the caller sets; type 1 is the
// outlined accent button that turns filled while hovered and pressed.
//
// Tab reaches it (a click does not take the focus), it shows the focus with
// the kit's ring, and Return or Space clicks it. Assistive technology sees a
// push button (a link for linkButton) named by its title; a button that shows
// only an image needs an accessible name from its owner.

#include "QOVAAccessibility.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QOVAImageView;
class QPainter;
class QVariantAnimation;

class QOVAClickable : public QAbstractButton, public QOVAAccessibleItem {
    Q_OBJECT
public:
    explicit QOVAClickable(QWidget *parent = nullptr);

    // QOVAAccessibleItem: the enabled state and the press are Qt's own.
    QString accessibleText() const override { return text(); }
    bool accessibleEnabled() const override { return isEnabled(); }
    void accessiblePress() override { click(); }

protected:
    // Return and Enter click; Space is QAbstractButton's (down while held,
    // a click on release). The arrows are not Tab here: a widget of a group
    // moves in it, any other leaves them to its parent.
    void keyPressEvent(QKeyEvent *event) override;
    // Disabled with the focus while its request is out, it keeps the focus
    // (QOVAPageFocus::setUsable).
    bool focusNextPrevChild(bool next) override;
    // Only the focus ring; a widget with a look of its own draws it first.
    void paintEvent(QPaintEvent *event) override;
    // The kit's ring inside bounds while the widget shows the focus.
    void drawFocusRing(QPainter &painter, const QRectF &bounds, double radius,
                       std::initializer_list<QColor> neighbours) const;
};

class QOVAButton : public QOVAClickable {
    Q_OBJECT
    Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)
public:
    explicit QOVAButton(QWidget *parent = nullptr);
    // A text link: the title in blue at the left edge, no fill.
    static QOVAButton *linkButton(QWidget *parent, const QString &text, const QFont &font);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // The colour the rectangle is filled with.
    QColor effectBackgroundColor() const { return m_backgroundColor; }

    QString textString() const { return m_textString; }
    void setTextString(const QString &text);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    // Regular 13 until set. Setting the font does not redraw by itself.
    QFont textFont() const { return m_textFont; }
    void setTextFont(const QFont &font);
    // 1 centred title, 0 title at the left edge.
    int textAlignment() const { return m_textAlignment; }
    void setTextAlignment(int alignment);

    int qovaButtonType() const { return m_type; }
    void setQovaButtonType(int type);

    // While disabled (Qt's enabled state, set on the button itself) the
    // button ignores the pointer and emits nothing. A type 1 button is then
    // drawn at opacity 0.3. A button that had the focus keeps it through the
    // time it is disabled (QOVAPageFocus::setUsable).
    bool disabled() const { return testAttribute(Qt::WA_ForceDisabled); }
    void setDisabled(bool disabled);

    // The corner image, by application image name.
    QOVAImageView *imageView() const { return m_imageView; }
    void setImage(const QString &imageName);
    void hiddenImage(bool hidden);
    // The image in the middle of the button instead of its corner, for a
    // button that is an image alone (a close cross).
    void setImageCentred(bool centred);

    // Clicks the button as the keyboard and assistive technology do:
    // clicked() on the next turn of the event loop, unless disabled.
    void performClick();
    bool isLink() const { return m_isLink; }
    // The colour around the button where its own fill is clear (the bar it
    // sits on), which the focus ring must stand out against. White until set.
    void setFocusBackdrop(const QColor &color)
    {
        m_focusBackdrop = color;
        update();
    }

    // QOVAAccessibleItem
    QAccessible::Role accessibleRole() const override { return m_isLink ? QAccessible::Link : QAccessible::Button; }
    // The title without its mnemonic marker ("&Save" is read "Save").
    QString accessibleText() const override;

    // The width the title needs: its width in the title font plus 10.
    double textLength() const;
    // Where a title at the left starts: clear of the focus ring.
    static constexpr double kTitleInset = 4.0;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Opacity of the whole button (title, fill, border and image).
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    // Look of a type 1 button, for tests and subclasses.
    int borderWidth() const { return m_borderWidth; }
    // A border of its own, for a look set by the caller.
    void setBorder(const QColor &color, int width)
    {
        m_borderColor = color;
        m_borderWidth = width;
        update();
    }
    QColor borderColor() const { return m_borderColor; }
    // Rounded corners (radius in points, at most half the height): the fill
    // and the border follow them, antialiased. 0, the default, is square.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool isMouseInside() const { return m_mouseIn; }

    // Where the title is drawn, in widget coordinates.
    QRectF titleRect() const;

signals:
    // A press and release inside an enabled button; emitted on the next turn
    // of the event loop, after the release has been handled.
    void clicked(QOVAButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The ring over what paintEvent drew, while the button has the focus.
    void drawFocus(QPainter &painter);

private:
    void pointerEntered();
    void pointerLeft();
    void animateAlphaToOne();
    void setOutlinedLook();
    void setHoverLook();
    void setPressedLook();
    void layoutImageView();
    void applyEnabledLook();

    QColor m_backgroundColor;
    QString m_textString;
    QColor m_textColor;
    QFont m_textFont;
    int m_textAlignment = 1;
    int m_type = 0;
    int m_tag = 0;
    double m_alpha = 1.0;
    int m_borderWidth = 0;
    QColor m_borderColor;
    double m_cornerRadius = 0;
    bool m_imageCentred = false;
    bool m_isLink = false;
    QColor m_focusBackdrop = Qt::white;
    bool m_mouseDown = false;
    bool m_mouseIn = false;
    QOVAImageView *m_imageView = nullptr;
    QVariantAnimation *m_alphaAnimation = nullptr;
};
