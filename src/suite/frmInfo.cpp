#include "suite/frmInfo.h"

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
#include <cstdio>

#include "lodrin4/CFormPosition.h"
#include "lodrin4/enums.h"
#include "platform/consoletext.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

const char* const kModule = "Info";

// Controls in twips: Left, Top, Width, Height.
struct TwipRect {
    double left, top, width, height;
};
constexpr TwipRect kPicInfo{180, 135, 735, 735};
constexpr TwipRect kLblInfo{1035, 135, 4380, 1050};

QRect PixelRect(const TwipRect& r) {
    plat::Ui& ui = plat::CurrentUi();
    double tx = ui.TwipsPerPixelX() > 0 ? ui.TwipsPerPixelX() : 15;
    double ty = ui.TwipsPerPixelY() > 0 ? ui.TwipsPerPixelY() : 15;
    return QRect(int(std::lround(r.left / tx)), int(std::lround(r.top / ty)), int(std::lround(r.width / tx)),
                 int(std::lround(r.height / ty)));
}

}  // namespace

QPixmap frmInfo::FramePixmap(int index) {
    // Four broad arrows around a square, pointing outward; in frame 0 the left and
    // right arrows are dark blue and the upper and lower ones light blue, in frame 1
    // the other way round.
    const QColor dark(0, 0, 139), light(110, 170, 255), square(70, 70, 90);
    QPixmap pm(46, 46);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(square);
    p.drawRect(QRectF(17, 17, 12, 12));
    // The upper arrow; the others are it turned about the centre.
    QPolygonF up;
    up << QPointF(23, 0) << QPointF(34, 10) << QPointF(28, 10) << QPointF(28, 15) << QPointF(18, 15)
       << QPointF(18, 10) << QPointF(12, 10);
    const QColor& vertical = index == 0 ? light : dark;
    const QColor& horizontal = index == 0 ? dark : light;
    for (int turn = 0; turn < 4; ++turn) {
        QTransform t;
        t.translate(23, 23);
        t.rotate(90.0 * turn);
        t.translate(-23, -23);
        p.setBrush(turn % 2 == 0 ? vertical : horizontal);
        p.drawPolygon(t.map(up));
    }
    p.end();
    return pm;
}

QPixmap frmInfo::IconPixmap() {
    return FramePixmap(0).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

frmInfo::frmInfo() : plat::Form("frmInfo") {
    SetWidth(kClientWidth);
    SetHeight(kDesignHeight);
    SetKeyPreview(true);
    m_tmrpic = AddTimer(500, [this] { tmrpic_Timer(); });
}

frmInfo::~frmInfo() = default;

void frmInfo::BuildWidgets(QWidget* window) {
    window->setWindowIcon(QIcon(IconPixmap()));
    m_picInfo = new QLabel(window);
    m_picInfo->setObjectName("picInfo");
    m_picInfo->setGeometry(PixelRect(kPicInfo));
    m_picInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picInfo->setFocusPolicy(Qt::NoFocus);
    m_lblInfo = new QLabel(window);
    m_lblInfo->setObjectName("lblInfo");
    m_lblInfo->setGeometry(PixelRect(kLblInfo));
    m_lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblInfo->setWordWrap(true);
    m_lblInfo->setTextFormat(Qt::PlainText);
    m_lblInfo->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setWeight(QFont::Normal);
    m_lblInfo->setFont(f);
    m_lblInfo->setText(QString::fromStdString(m_text));
    ShowFrame(m_shown);
}

void frmInfo::DropWidgets() {
    m_picInfo = nullptr;
    m_lblInfo = nullptr;
}

void frmInfo::ShowFrame(int index) {
    if (index < 0 || index > 1) plat::Raise(plat::errSubscript);  // picInfoBilder(0 To 1)
    m_shown = index;
    if (m_picInfo) m_picInfo->setPixmap(FramePixmap(index));
}

void frmInfo::SetInfoText(const std::string& text) {
    m_text = text;
    if (m_lblInfo) {
        m_lblInfo->setText(QString::fromStdString(text));
    } else if (plat::CurrentUi().Kind() == "console") {
        // Without a display the window's text lines go to standard error.
        std::fprintf(stderr, "[%s] %s\n", plat::ConsoleText(Caption()).c_str(), plat::ConsoleText(text).c_str());
        std::fflush(stderr);
    }
}

void frmInfo::Starten(int32_t& ParentHwnd, int32_t& RelativePosition) {
    trace::Proc fs(kModule, "Sub Starten");
    try {
        fs.at(10);
        Load();
        fs.at(20);
        if (!m_pos) m_pos = std::make_shared<CFormPosition>();
        fs.at(30);
        m_pos->SetParentHwnd(ParentHwnd);
        fs.at(40);
        m_pos->SetChildForm(std::static_pointer_cast<plat::Form>(shared_from_this()));
        fs.at(50);
        m_pos->Positionieren(RelativePosition);
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_Load() {
    {
        trace::Proc fs(kModule, "Sub Form_Load");
        try {
            fs.at(10);
            m_loadSized = false;
            SetHeight(Height() - ScaleHeight() + kClientHeight);
            m_loadSized = true;
            fs.at(20);
            SetCaption("Info");
            fs.at(30);
            m_frame = 0;
            ShowFrame(0);
        } catch (...) {
            fs.fail();
        }
    }
    if (onLoad) onLoad();
}

void frmInfo::Form_FrameChanged() {
    // A window system tells the frame only once the window is on the screen:
    // the load step's client size is made good then.
    if (m_loadSized && ScaleWidth() != kClientWidth) SetWidth(Width() - ScaleWidth() + kClientWidth);
    if (m_loadSized && ScaleHeight() != kClientHeight) SetHeight(Height() - ScaleHeight() + kClientHeight);
}

void frmInfo::Form_KeyDown(int16_t& keyCode, int16_t shift) {
    trace::Proc fs(kModule, "Sub Form_KeyDown");
    try {
        fs.at(10);
        if (keyCode == 27) {
            fs.at(20);
            if (onInfoAbbrechen) onInfoAbbrechen();
        }
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_QueryUnload(int16_t& cancel, int16_t unloadMode) {
    trace::Proc fs(kModule, "Sub Form_QueryUnload");
    try {
        fs.at(10);  // closing is never refused
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_Unload(int16_t& cancel) {
    trace::Proc fs(kModule, "Sub Form_Unload");
    try {
        fs.at(10);
        m_pos.reset();
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::tmrpic_Timer() {
    trace::Proc fs(kModule, "Sub tmrpic_Timer");
    try {
        fs.at(10);
        m_frame = static_cast<int16_t>(m_frame + 1);
        fs.at(20);
        ShowFrame(m_frame);
        fs.at(30);
        if (m_frame > 0) m_frame = -1;
    } catch (...) {
        fs.fail();
    }
}

}  // namespace lodrin4
