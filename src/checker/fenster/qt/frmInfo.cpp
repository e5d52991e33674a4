/*
 * Builds the about box as a fixed-size Qt dialog laid out from design values in twips. The
 * constructor places the German design captions. Laden translates every label and button through
 * Uebersetze, then sets the usage notice and appends the maker's name. So Laden comes before
 * ZeigeModal, which blocks until the box is closed, for example by OK.
 */
#include "checker/fenster/qt/frmInfo.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "platform/qt/qt_backend.h"

namespace orvalis::qt {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

FrmInfo::FrmInfo(Fenstertexte texte) : texte_(std::move(texte)), dialog_(std::make_unique<QDialog>()) {
    const int tx = plat::qt::TwipsPerPixelX();
    const int ty = plat::qt::TwipsPerPixelY();
    // Twips to pixels, rounded: at 15 twips per pixel, 7455 twips give 497 pixels.
    auto px = [tx](int tw) { return static_cast<int>(std::lround(double(tw) / tx)); };
    auto py = [ty](int tw) { return static_cast<int>(std::lround(double(tw) / ty)); };
    QDialog* d = dialog_.get();
    d->setObjectName("frmInfo");
    d->setWindowTitle(Q(kFenstertitel));
    d->setFixedSize(px(7455), py(4785));
    auto label = [&](const char* name, const char* text, int l, int t, int b, int h) {
        auto* w = new QLabel(Q(text), d);
        w->setObjectName(name);
        w->setTextFormat(Qt::PlainText);
        w->setGeometry(px(l), py(t), px(b), py(h));
        return w;
    };
    label("Label1", "Dieses Programm testet Austauschdateien gemäss IfA'92", 210, 315, 4845, 435)
        ->setWordWrap(true);
    // Starts empty; Laden overwrites it with the usage notice after the translation pass.
    QLabel* copyright = label("lblCopyright", "", 210, 945, 7050, 3165);
    copyright->setWordWrap(true);
    copyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label("lblProgrammhersteller", "Programmhersteller", 210, 4305, 5160, 225);
    auto* ok = new QPushButton(Q("OK"), d);
    ok->setObjectName("cmdOK");
    ok->setGeometry(px(5985), py(4305), px(1275), py(330));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
}

FrmInfo::~FrmInfo() = default;

QDialog* FrmInfo::Dialog() const { return dialog_.get(); }

void FrmInfo::Laden() {
    QDialog* d = dialog_.get();
    for (QLabel* l : d->findChildren<QLabel*>()) l->setText(Q(texte_.Uebersetze(S(l->text()))));
    for (QPushButton* b : d->findChildren<QPushButton*>()) b->setText(Q(texte_.Uebersetze(S(b->text()))));
    std::string hinweis = texte_.Nutzungshinweis;
    // Each \r\n pair becomes one \n, so "a\r\nb" turns into "a\nb"; the search restarts from the
    // beginning after each replacement.
    for (size_t p; (p = hinweis.find("\r\n")) != std::string::npos;) hinweis.replace(p, 2, "\n");
    d->findChild<QLabel*>("lblCopyright")->setText(Q(hinweis));
    QLabel* hersteller = d->findChild<QLabel*>("lblProgrammhersteller");
    // Runs after the translation loop, so only the caption is translated and the maker's name
    // itself is never passed to Uebersetze.
    hersteller->setText(hersteller->text() + Q(":   " + texte_.Programmhersteller));
    // Lets pending events run so the new texts are applied before the caller goes on.
    QCoreApplication::processEvents();
}

void FrmInfo::ZeigeModal() { dialog_->exec(); }

}  // namespace orvalis::qt
