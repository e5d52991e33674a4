/*
 * Builds the Qt controls for the frmInfo design: a picture label and a word-wrapped plain-text
 * label, placed at design positions given in twips and converted to pixels. It also draws the two
 * animation frames and the window icon. AddInfoWindowDesign registers a factory with the backend,
 * which calls it with the new window. The resulting InfoControls then receive SetText and
 * SetPicture by control name. InfoFramePixmap paints one arrow and turns it about the centre to
 * draw all four.
 */
#include "suite/qt/info_window.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>
#include <QWidget>

#include <cmath>

namespace lodrin4::qt {

namespace {

// Controls in twips: Left, Top, Width, Height.
struct TwipRect {
    double left, top, width, height;
};
constexpr TwipRect kPicInfo{180, 135, 735, 735};
constexpr TwipRect kLblInfo{1035, 135, 4380, 1050};

// Each value is divided by the screen's twips per pixel and rounded. At 15 twips per pixel, for
// example, kPicInfo becomes 12, 9, 49, 49.
QRect PixelRect(const TwipRect& r) {
    const double tx = plat::qt::TwipsPerPixelX(), ty = plat::qt::TwipsPerPixelY();
    return QRect(int(std::lround(r.left / tx)), int(std::lround(r.top / ty)), int(std::lround(r.width / tx)),
                 int(std::lround(r.height / ty)));
}

class InfoControls : public plat::qt::FormControls {
public:
    explicit InfoControls(QWidget* window) {
        window->setWindowIcon(QIcon(InfoIconPixmap()));
        picInfo_ = new QLabel(window);
        picInfo_->setObjectName("picInfo");
        picInfo_->setGeometry(PixelRect(kPicInfo));
        picInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picInfo_->setFocusPolicy(Qt::NoFocus);
        lblInfo_ = new QLabel(window);
        lblInfo_->setObjectName("lblInfo");
        lblInfo_->setGeometry(PixelRect(kLblInfo));
        lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblInfo_->setWordWrap(true);
        // Plain text keeps markup-like characters in the info text from being interpreted.
        lblInfo_->setTextFormat(Qt::PlainText);
        lblInfo_->setFocusPolicy(Qt::NoFocus);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8.25);
        f.setWeight(QFont::Normal);
        lblInfo_->setFont(f);
    }
    void SetText(const std::string& control, const std::string& text) override {
        // Control names other than lblInfo are ignored here, and names other than picInfo in
        // SetPicture.
        if (control == "lblInfo") lblInfo_->setText(QString::fromStdString(text));
    }
    void SetPicture(const std::string& control, int picture) override {
        if (control == "picInfo") picInfo_->setPixmap(InfoFramePixmap(picture));
    }

private:
    // Children of the window: they go with it.
    QLabel* picInfo_;
    QLabel* lblInfo_;
};

}  // namespace

void AddInfoWindowDesign(plat::qt::QtBackend& backend) {
    backend.AddDesign("frmInfo", [](QWidget* window) { return std::make_unique<InfoControls>(window); });
}

QPixmap InfoFramePixmap(int index) {
    // Four broad arrows around a square, pointing outward; in frame 0 the left and
    // right arrows are dark blue and the upper and lower ones light blue, in frame 1
    // the other way round.
    const QColor dark(0, 0, 139), light(110, 170, 255), square(70, 70, 90);
    // The 46-pixel square has its centre at 23, 23, the point that every arrow is turned about.
    QPixmap pm(46, 46);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(square);
    p.drawRect(QRectF(17, 17, 12, 12));
    // The upper arrow; the others are it turned about the centre.
    QPolygonF up;
    // The arrow's tip touches the top edge and its stem ends at 15, two pixels short of the
    // square's edge at 17.
    up << QPointF(23, 0) << QPointF(34, 10) << QPointF(28, 10) << QPointF(28, 15) << QPointF(18, 15)
       << QPointF(18, 10) << QPointF(12, 10);
    // Any index other than 0 gets the frame-1 colouring.
    const QColor& vertical = index == 0 ? light : dark;
    const QColor& horizontal = index == 0 ? dark : light;
    // Even turns (0 and 180 degrees) draw the upper and lower arrows, and odd turns draw the two
    // side arrows.
    for (int turn = 0; turn < 4; ++turn) {
        QTransform t;
        t.translate(23, 23);
        t.rotate(90.0 * turn);
        t.translate(-23, -23);
        p.setBrush(turn % 2 == 0 ? vertical : horizontal);
        p.drawPolygon(t.map(up));
    }
    // Ending the painter finishes the drawing before the pixmap is returned.
    p.end();
    return pm;
}

QPixmap InfoIconPixmap() {
    // The icon is frame 0 smoothly scaled to 32 by 32 pixels.
    return InfoFramePixmap(0).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace lodrin4::qt
