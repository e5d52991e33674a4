/*
 * Builds the progress window as a top-level Qt widget laid out from twip design coordinates. The
 * constructor creates captions, value labels, the buttons Info and Abbrechen wired to the run's
 * callbacks, and a sunken track holding a highlight-coloured bar. Laden translates the captions
 * and widens their column when needed. During the run SetzeText fills the value labels,
 * SetzeBalken resizes the bar and marks it changed, and BalkenNeuZeichnen repaints it only when
 * marked. Only Schliessen lets the window really close.
 */
#include "checker/fenster/qt/frmORVALIS.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_backend.h"

namespace orvalis::qt {

// The window's close box: the window itself stays until the run ends (the test
// sequence never looks at whether it is open), so closing it asks the same
// question as the button Abbrechen.
class FrmORVALIS::Fenster : public QWidget {
public:
    // Holds the run's Abbrechen callback, which may be empty; then the close box does nothing.
    explicit Fenster(std::function<void()> abbrechen) : abbrechen_(std::move(abbrechen)) {}
    // Set only by Schliessen, so a close from the window manager is refused while the run goes on.
    bool schliessenErlaubt = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (schliessenErlaubt) {
            e->accept();
            return;
        }
        // The close is refused first; anything further is left to the cancel callback.
        e->ignore();
        if (abbrechen_) abbrechen_();
    }

private:
    std::function<void()> abbrechen_;
};

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

FrmORVALIS::FrmORVALIS(Fenstertexte texte, Fensterknoepfe knoepfe)
    : texte_(std::move(texte)), knoepfe_(std::move(knoepfe)), fenster_(std::make_unique<Fenster>(knoepfe_.Abbrechen)) {
    tppX_ = plat::qt::TwipsPerPixelX();
    tppY_ = plat::qt::TwipsPerPixelY();
    // Rounded pixel conversion using the screen's twips per pixel, for example 7800 twips at 15
    // give 520 pixels.
    auto px = [this](int tw) { return static_cast<int>(std::lround(double(tw) / tppX_)); };
    auto py = [this](int tw) { return static_cast<int>(std::lround(double(tw) / tppY_)); };
    auto setze = [&](QWidget* w, const char* name, int l, int t, int b, int h) {
        w->setObjectName(name);
        w->setGeometry(px(l), py(t), px(b), py(h));
    };
    auto label = [&](QWidget* parent, const char* name, const char* text, int l, int t, int b, int h) {
        auto* w = new QLabel(Q(text), parent);
        w->setTextFormat(Qt::PlainText);
        setze(w, name, l, t, b, h);
        return w;
    };

    QWidget* f = fenster_.get();
    f->setObjectName("frmORVALIS");
    f->setWindowTitle(Q(kFenstertitel));
    f->setFixedSize(px(7800), py(2655));

    label(f, "Label1", "Austauschdatei", 105, 210, 1590, 225);
    lblAustauschdatei_ = label(f, "lblAustauschdatei", "", 1890, 210, 4530, 225);
    label(f, "Label2", "Projekt", 105, 630, 1590, 225);
    lblProjekt_ = label(f, "lblProjekt", "", 1890, 630, 4530, 225);
    label(f, "Label4", "Dokument", 105, 1050, 1590, 225);
    lblDokument_ = label(f, "lblDokument", "", 1890, 1050, 4530, 225);

    auto* cmdInfo = new QPushButton(Q("Info"), f);
    setze(cmdInfo, "cmdInfo", 6510, 210, 1170, 330);
    // The callback is checked on each click, so an empty Info or Abbrechen makes its button do
    // nothing.
    QObject::connect(cmdInfo, &QPushButton::clicked, [this] {
        if (knoepfe_.Info) knoepfe_.Info();
    });
    auto* cmdAbbrechen = new QPushButton(Q("Abbrechen"), f);
    setze(cmdAbbrechen, "cmdAbbrechen", 6510, 630, 1170, 330);
    QObject::connect(cmdAbbrechen, &QPushButton::clicked, [this] {
        if (knoepfe_.Abbrechen) knoepfe_.Abbrechen();
    });

    auto* frame1 = new QGroupBox(Q("Fortschritt"), f);
    setze(frame1, "Frame1", 105, 1470, 7575, 1065);
    lblFortschritt_ = label(frame1, "lblFortschritt", "", 210, 315, 7260, 225);
    picFS_ = new QFrame(frame1);
    picFS_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picFS_->setLineWidth(2);
    setze(picFS_, "picFS", 210, 630, 7155, 225);
    // The bar lies inside the track's sunken border, as high as the inside.
    picFSBalken_ = label(picFS_, "picFSBalken", "", 15, 15, 855, 135);
    const QRect innen = picFS_->contentsRect();
    // Clamped to the track's inside so the design width never overflows the sunken border.
    picFSBalken_->setGeometry(innen.x(), innen.y(), std::min(picFSBalken_->width(), innen.width()), innen.height());
    picFSBalken_->setAutoFillBackground(true);
    QPalette pal = picFSBalken_->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    picFSBalken_->setPalette(pal);
}

FrmORVALIS::~FrmORVALIS() = default;

QWidget* FrmORVALIS::Widget() const { return fenster_.get(); }

void FrmORVALIS::Laden() {
    QWidget* f = fenster_.get();
    // The title, every group box, every QLabel (also the still empty value labels and the bar) and
    // every button pass through Uebersetze.
    f->setWindowTitle(Q(texte_.Uebersetze(S(f->windowTitle()))));
    for (QGroupBox* g : f->findChildren<QGroupBox*>()) g->setTitle(Q(texte_.Uebersetze(S(g->title()))));
    for (QLabel* l : f->findChildren<QLabel*>()) l->setText(Q(texte_.Uebersetze(S(l->text()))));
    for (QPushButton* b : f->findChildren<QPushButton*>()) b->setText(Q(texte_.Uebersetze(S(b->text()))));
    PasseBeschriftungenAn();
}

void FrmORVALIS::PasseBeschriftungenAn() {
    // Label1, Label2 and Label4 share one column: a translation wider than the
    // design's column (French "Fichier de transfert") widens the column and
    // moves the value labels right by as much, their right edge staying.
    QWidget* f = fenster_.get();
    QLabel* beschriftungen[] = {f->findChild<QLabel*>("Label1"), f->findChild<QLabel*>("Label2"),
                                f->findChild<QLabel*>("Label4")};
    QLabel* werte[] = {lblAustauschdatei_, lblProjekt_, lblDokument_};
    int noetig = 0;
    for (QLabel* l : beschriftungen) noetig = std::max(noetig, l->sizeHint().width());
    const int mehr = noetig - beschriftungen[0]->width();
    // For example, with a design column of 106 px and a widest hint of 130 px, mehr is 24: the
    // captions become 130 px wide and the value labels move 24 px right and shrink by 24. If the
    // captions fit, the layout stays as designed.
    if (mehr <= 0) return;
    for (QLabel* l : beschriftungen) l->resize(noetig, l->height());
    for (QLabel* l : werte) l->setGeometry(l->x() + mehr, l->y(), l->width() - mehr, l->height());
}

void FrmORVALIS::Zeigen() {
    fenster_->setWindowState(Qt::WindowNoState);
    fenster_->show();
}

void FrmORVALIS::Schliessen() {
    // Lets closeEvent accept this close instead of calling Abbrechen.
    fenster_->schliessenErlaubt = true;
    fenster_->close();
}

void FrmORVALIS::SetzeText(Anzeigefeld feld, const std::string& text) {
    QLabel* l = nullptr;
    switch (feld) {
        case Anzeigefeld::Austauschdatei: l = lblAustauschdatei_; break;
        case Anzeigefeld::Projekt: l = lblProjekt_; break;
        case Anzeigefeld::Dokument: l = lblDokument_; break;
        case Anzeigefeld::Fortschritt: l = lblFortschritt_; break;
    }
    l->setText(Q(text));
}

// Inner width of the track converted back to twips, the unit SetzeBalken takes; an inside of 473
// pixels at 15 twips per pixel gives 7095.
int32_t FrmORVALIS::Balkenspurbreite() const { return picFS_->contentsRect().width() * tppX_; }

void FrmORVALIS::SetzeBalken(bool sichtbar, int32_t breite) {
    // Most records move the bar by less than a pixel: then nothing changes.
    if (sichtbar) {
        // Twips to pixels, at least 1 and at most the track's inside: 0 twips show 1 pixel, 3000
        // twips at 15 give 200.
        const int b = std::min(std::max(1, static_cast<int>(std::lround(double(breite) / tppX_))),
                               picFS_->contentsRect().width());
        if (b != picFSBalken_->width()) {
            picFSBalken_->resize(b, picFSBalken_->height());
            balkenGeaendert_ = true;
        }
    }
    // Visibility is compared relative to the track, so a window not yet shown does not count as a
    // change.
    if (sichtbar != picFSBalken_->isVisibleTo(picFS_)) {
        picFSBalken_->setVisible(sichtbar);
        balkenGeaendert_ = true;
    }
}

// Drawn when the window's messages next run: the run lets them run at most
// every few milliseconds, so the bar follows without a paint per record.
void FrmORVALIS::BalkenNeuZeichnen() {
    // Clears the mark before asking for the repaint, so later SetzeBalken calls mark it anew.
    if (!balkenGeaendert_) return;
    balkenGeaendert_ = false;
    picFSBalken_->update();
}

}  // namespace orvalis::qt
