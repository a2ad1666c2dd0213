#pragma once
// The refresh button of the kit: an image that makes one turn about its
// centre each time it spins. Reached with Tab, pressed with Return or Space,
// and it draws the kit's focus ring while it has the focus.

#include "QOVAButton.h"

class QVariantAnimation;

class QOVARefreshButton : public QOVAClickable {
    Q_OBJECT
public:
    explicit QOVARefreshButton(QWidget *parent = nullptr);

    // One whole turn in a second (two half turns).
    void spin();
    bool isSpinning() const;
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_angle = 0;
    QVariantAnimation *m_animation = nullptr;
};
