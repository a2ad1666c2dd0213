#pragma once
// An image view that never takes a click: presses and releases fall through
// to the widget behind it. It shows an application image looked up by name
// (":/images/<name>.svg", then ".png", then the name as a path) and can cycle
// through a list of image names every half second.

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QSvgRenderer;

// The image of a control that is off: grey (each pixel's lightness, its
// alpha kept) and drawn at low opacity, so that it cannot pass for one that
// is on.
constexpr double kGreyedImageOpacity = 0.35;
QImage greyedImage(const QImage &image);
// Draws what paint draws into a transparent image of the target's size,
// greyed and faint, onto the painter.
void drawGreyed(QPainter &painter, const QRect &target, double devicePixelRatio,
                const std::function<void(QPainter &)> &paint);

class QOVAImageView : public QWidget {
    Q_OBJECT
public:
    enum ImageScaling {
        ScaleProportionallyDown,  // shrink to fit, keeping the aspect (the default)
        ScaleAxesIndependently,   // fill the frame on both axes
        ScaleNone,
        ScaleProportionallyUpOrDown,
    };

    explicit QOVAImageView(QWidget *parent = nullptr);
    ~QOVAImageView() override;

    // Looks the image up among the application's images; an empty or unknown
    // name clears the view.
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }
    void setImage(const QPixmap &pixmap);
    bool hasImage() const;

    void setImageScaling(ImageScaling scaling);
    ImageScaling imageScaling() const { return m_scaling; }

    // Where an image name resolves to, or an empty text when there is none.
    static QString imagePath(const QString &name);

    // Opacity the image is drawn with (its owner may fade it).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // Shows the image greyed and faint, as a control that is off.
    void setGreyedOut(bool greyed);
    bool isGreyedOut() const { return m_greyed; }

    // Frame animation. The list is a copy held by the view; none by default.
    void setAnimationImages(const std::optional<QStringList> &names);
    std::optional<QStringList> animationImages() const { return m_animationImages; }
    // Shows the first name at once and then the next one every 0.5 s, until
    // the list is cleared. Each call runs its own cycle with its own position.
    void startAnimating();
    // Clears the list; the running cycle ends at its next tick.
    void stopAnimating();

signals:
    // The image was set by name (also by each step of an animation).
    void imageNameChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF targetRect(const QSizeF &imageSize) const;

    QString m_imageName;
    QPixmap m_pixmap;
    std::unique_ptr<QSvgRenderer> m_svg;
    ImageScaling m_scaling = ScaleProportionallyDown;
    double m_opacity = 1.0;
    bool m_greyed = false;
    std::optional<QStringList> m_animationImages;
};
