// The Qt dialog of the error report window. It holds no logic of its own:
// every user action goes to the form's handler, and the form's state is
// shown again afterwards.
#include "trace/qt/report_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui.h"

namespace trace::qt {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Text boxes of the window keep CR LF line ends; Qt's editors use LF.
QString ToEditor(const std::string& s) {
    QString t = Q(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}
std::string FromEditor(const QString& t) {
    QString s = t;
    s.replace(QChar('\n'), QStringLiteral("\r\n"));
    return s.toStdString();
}

// Positions and sizes of the design, in twips: left, top, width, height.
struct Twips {
    int32_t left, top, width, height;
};
const Twips kTxtErrInfo{135, 90, 6090, 645};
const Twips kLblKorvoVersion{6390, 90, 1365, 300};
const Twips kTabErrInfo{90, 900, 7665, 3300};
const Twips kText1{45, 90, 7410, 2205};
const Twips kErrType{1425, 120, 5895, 300};
const Twips kErrProject{1425, 450, 5895, 300};
const Twips kErrModule{1425, 795, 5895, 300};
const Twips kErrProcedure{1425, 1140, 5895, 300};
const Twips kErrLine{1425, 1485, 5895, 300};
const Twips kErrNo{1440, 1830, 5895, 285};
const Twips kErrtext{1440, 2160, 5895, 705};
const int32_t kCaptionTops[] = {120, 450, 795, 1140, 1485, 1830, 2175};  // Category ... Description
const Twips kNsCtrlCalls{45, 90, 7410, 2205};
const Twips kNsCtrlArgs{45, 90, 7425, 2250};
const Twips kFsPrint{3960, 4320, 1155, 375};
const Twips kNsCtrlContinue{5220, 4320, 1275, 375};
const Twips kCmdEnde{6615, 4320, 1155, 375};

int32_t TppX() { return std::max<int32_t>(1, plat::qt::TwipsPerPixelX()); }
int32_t TppY() { return std::max<int32_t>(1, plat::qt::TwipsPerPixelY()); }
int Px(int32_t twips, int32_t tpp) { return int(std::lround(double(twips) / tpp)); }
QRect PixelRect(const Twips& t) {
    return QRect(Px(t.left, TppX()), Px(t.top, TppY()), Px(t.width, TppX()), Px(t.height, TppY()));
}

QFont DialogFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(8.25);
    return f;
}

void WhiteBackground(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The frame line of a box, drawn over the box on its outermost whole device
// pixels. The box's own frame is a line of one logical pixel; at a
// fractional scale (1.25, 1.5, 1.75) its edge falls between two device
// pixels, and the rounding of the box's area and of its inner viewport's area
// can give the viewport the very device pixel the line was drawn on, so that
// the line is painted over on that side. Drawn here, above the viewport and
// the scroll bars and on the device pixels the box's area starts and ends
// with, the line stays on every side at every scale.
class FrameLine : public QWidget {
public:
    explicit FrameLine(QWidget* box) : QWidget(box) {
        setObjectName(box->objectName() + QStringLiteral("_frame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(box->rect());
        box->installEventFilter(this);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
            // A child the box makes later (a scroll bar's) stays below the line.
            else if (event->type() == QEvent::ChildAdded) raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // From here on in device pixels. The box's area ends at the device
        // pixel its edges round to; where an edge falls on the middle of a
        // pixel, the line goes on the pixel inside, whichever way Qt rounds.
        const QTransform toDevice = p.deviceTransform();
        const QRectF edges = toDevice.mapRect(QRectF(rect()));
        const QRect area(QPoint(int(std::floor(edges.left() + 0.5)), int(std::floor(edges.top() + 0.5))),
                         QPoint(int(std::ceil(edges.right() - 0.5)) - 1, int(std::ceil(edges.bottom() - 0.5)) - 1));
        const qreal ratio = devicePixelRatioF();
        p.setWorldTransform(toDevice.inverted());
        const int thickness = std::max(1, qRound(ratio));
        const QColor colour = parentWidget()->palette().color(QPalette::WindowText);
        p.fillRect(QRect(area.left(), area.top(), area.width(), thickness), colour);
        p.fillRect(QRect(area.left(), area.bottom() - thickness + 1, area.width(), thickness), colour);
        p.fillRect(QRect(area.left(), area.top(), thickness, area.height()), colour);
        p.fillRect(QRect(area.right() - thickness + 1, area.top(), thickness, area.height()), colour);
    }
};

// The frame of a box as a plain line in the colour of the style's frames: the
// box keeps a plain frame of one logical pixel (its contents stay where they
// were), and the line is drawn over it on whole device pixels (FrameLine).
void PlainFrame(QFrame* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Window).darker(140).lighter(108));
    box->setPalette(p);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    new FrameLine(box);
}

class ReportDialog : public QDialog {
public:
    ReportDialog(frmFAILSAFE& form, ReportFormEvents& events) : form_(form), events_(events) {
        setObjectName(QStringLiteral("frmFAILSAFE"));
        // Fixed dialog border: a close box (refused while up), no minimise or maximise.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setFont(DialogFont());
        setFixedSize(Px(frmFAILSAFE::kClientWidth, TppX()), Px(frmFAILSAFE::kClientHeight, TppY()));
        setModal(true);

        txtErrInfo_ = new QPlainTextEdit(this);
        txtErrInfo_->setObjectName(QStringLiteral("txtErrInfo"));
        txtErrInfo_->setGeometry(PixelRect(kTxtErrInfo));
        txtErrInfo_->setReadOnly(true);
        txtErrInfo_->setFocusPolicy(Qt::NoFocus);
        txtErrInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        txtErrInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        {
            QPalette p = txtErrInfo_->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            txtErrInfo_->setPalette(p);
        }
        lblKorvoVersion_ = MakeLabel(this, "lblKorvoVersion", kLblKorvoVersion, false);

        tab_ = new QTabWidget(this);
        tab_->setObjectName(QStringLiteral("tabErrInfo"));
        tab_->setGeometry(PixelRect(kTabErrInfo));
        // The four captions side by side, as the design shows them.
        tab_->setUsesScrollButtons(false);
        tab_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 7px; }"));
        for (int i = 0; i < 4; ++i) {
            pages_[i] = new QWidget;
            pages_[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
            tab_->addTab(pages_[i], QString());
        }

        Text1_ = new QPlainTextEdit(pages_[0]);
        Text1_->setObjectName(QStringLiteral("Text1"));
        Text1_->setGeometry(PixelRect(kText1));

        ErrType_ = MakeReadOnlyLine(pages_[1], "ErrType", kErrType);
        errProject_ = MakeReadOnlyLine(pages_[1], "errProject", kErrProject);
        ErrModule_ = MakeLabel(pages_[1], "ErrModule", kErrModule, true);
        ErrProcedure_ = MakeLabel(pages_[1], "ErrProcedure", kErrProcedure, true);
        ErrLine_ = MakeLabel(pages_[1], "ErrLine", kErrLine, true);
        ErrNo_ = MakeLabel(pages_[1], "ErrNo", kErrNo, true);
        errtext_ = new QPlainTextEdit(pages_[1]);
        errtext_->setObjectName(QStringLiteral("errtext"));
        errtext_->setGeometry(PixelRect(kErrtext));
        errtext_->setReadOnly(true);
        errtext_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        WhiteBackground(errtext_);
        const char* captionNames[] = {"nsCtrlLabel7", "nsCtrlProjLab", "nsCtrlLabel1", "nsCtrlLabel2",
                                      "nsCtrlLabel4", "nsCtrlLabel5", "nsCtrlLabel6"};
        for (int i = 0; i < 7; ++i)
            captions_[i] = MakeLabel(pages_[1], captionNames[i], Twips{135, kCaptionTops[i], 1275, 300}, false);

        nsCtrlCalls_ = new QListWidget(pages_[2]);
        nsCtrlCalls_->setObjectName(QStringLiteral("nsCtrlCalls"));
        nsCtrlCalls_->setGeometry(PixelRect(kNsCtrlCalls));
        // Long call lines scroll sideways (see SyncCalls).
        nsCtrlCalls_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        nsCtrlCalls_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        nsCtrlCalls_->setUniformItemSizes(true);

        nsCtrlArgs_ = new QPlainTextEdit(pages_[3]);
        nsCtrlArgs_->setObjectName(QStringLiteral("nsCtrlArgs"));
        nsCtrlArgs_->setGeometry(PixelRect(kNsCtrlArgs));
        nsCtrlArgs_->setLineWrapMode(QPlainTextEdit::NoWrap);
        nsCtrlArgs_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        nsCtrlArgs_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

        fsPrint_ = MakeButton("fsPrint", kFsPrint);
        nsCtrlContinue_ = MakeButton("nsCtrlContinue", kNsCtrlContinue);
        cmdEnde_ = MakeButton("cmdEnde", kCmdEnde);
        nsCtrlContinue_->setDefault(true);

        for (QFrame* box : std::initializer_list<QFrame*>{txtErrInfo_, Text1_, errtext_, nsCtrlCalls_, nsCtrlArgs_})
            PlainFrame(box);

        // Focus order of the design. The boxes are plain text boxes, not
        // editors of tabulated text: Tab and Shift+Tab move the focus in
        // every one of them and never type a tab.
        QWidget* order[] = {Text1_, ErrType_, errProject_, errtext_, nsCtrlCalls_, nsCtrlArgs_,
                            fsPrint_, nsCtrlContinue_, cmdEnde_, tab_};
        for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
        for (QPlainTextEdit* box : {txtErrInfo_, Text1_, errtext_, nsCtrlArgs_}) box->setTabChangesFocus(true);

        connect(Text1_, &QPlainTextEdit::textChanged, this, [this] {
            if (!syncing_) form_.Text1.Text = FromEditor(Text1_->toPlainText());
        });
        connect(nsCtrlArgs_, &QPlainTextEdit::textChanged, this, [this] {
            if (!syncing_) form_.nsCtrlArgs.Text = FromEditor(nsCtrlArgs_->toPlainText());
        });
        connect(nsCtrlCalls_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!syncing_) form_.nsCtrlCalls.ListIndex = row;
        });
        connect(tab_, &QTabWidget::currentChanged, this, [this](int index) {
            if (syncing_) return;
            events_.tabErrInfo_TabChange(int16_t(index));
            Sync();
        });
        connect(fsPrint_, &QPushButton::clicked, this, [this] {
            events_.fsPrint_Click();
            Sync();
        });
        connect(nsCtrlContinue_, &QPushButton::clicked, this, [this] {
            events_.nsCtrlContinue_Click();
            Sync();
        });
        connect(cmdEnde_, &QPushButton::clicked, this, [this] {
            events_.cmdEnde_Click();
            Sync();
        });
    }

    // Shows the form's state; user input already reached the form.
    void Sync() {
        syncing_ = true;
        setWindowTitle(Q(form_.Caption));
        SetEditor(txtErrInfo_, form_.txtErrInfo.Text);
        lblKorvoVersion_->setText(Q(form_.lblKorvoVersion.Caption));
        FitVersionLabel();
        const QStringList tabTexts = Q(form_.tabCaptions).split(QChar('|'));
        for (int i = 0; i < 4; ++i) tab_->setTabText(i, i < tabTexts.size() ? tabTexts[i] : QString());
        if (tab_->currentIndex() != form_.tabErrInfo) tab_->setCurrentIndex(form_.tabErrInfo);
        SetEditor(Text1_, form_.Text1.Text);
        ErrType_->setText(Q(form_.ErrType.Text));
        errProject_->setText(Q(form_.errProject.Text));
        ErrModule_->setText(Q(form_.ErrModule.Caption));
        ErrProcedure_->setText(Q(form_.ErrProcedure.Caption));
        ErrLine_->setText(Q(form_.ErrLine.Caption));
        ErrNo_->setText(Q(form_.ErrNo.Caption));
        SetEditor(errtext_, form_.errtext.Text);
        const Label* captionLabels[] = {&form_.nsCtrlLabel7, &form_.nsCtrlProjLab, &form_.nsCtrlLabel1,
                                        &form_.nsCtrlLabel2, &form_.nsCtrlLabel4, &form_.nsCtrlLabel5,
                                        &form_.nsCtrlLabel6};
        for (int i = 0; i < 7; ++i) captions_[i]->setText(Q(captionLabels[i]->Caption));
        SyncCalls();
        SetEditor(nsCtrlArgs_, form_.nsCtrlArgs.Text);
        fsPrint_->setText(Q(form_.fsPrint.Caption));
        nsCtrlContinue_->setText(Q(form_.nsCtrlContinue.Caption));
        cmdEnde_->setText(Q(form_.cmdEnde.Caption));
        if (form_.MousePointer == plat::vbDefault)
            unsetCursor();
        else
            setCursor(Qt::CursorShape(form_.MousePointer == plat::vbHourglass ? Qt::WaitCursor : Qt::ArrowCursor));
        // Focus, selection and caret only when the form asked anew.
        if (form_.selectionRequests != seenSelection_) {
            seenSelection_ = form_.selectionRequests;
            Select(Text1_, form_.Text1);
        }
        if (form_.argsCaretRequests != seenArgsCaret_) {
            seenArgsCaret_ = form_.argsCaretRequests;
            Select(nsCtrlArgs_, form_.nsCtrlArgs);
        }
        if (form_.focusRequests != seenFocus_) {
            seenFocus_ = form_.focusRequests;
            if (QWidget* w = WidgetOf(form_.focus)) w->setFocus(Qt::OtherFocusReason);
        }
        syncing_ = false;
    }

    void ShowModalAt(int32_t leftTwips, int32_t topTwips) {
        Sync();
        move(Px(leftTwips, TppX()), Px(topTwips, TppY()));
        exec();
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // After the show, from the dialog's own message loop.
        QTimer::singleShot(0, this, [this] { Activate(); });
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) Activate();
        if (e->type() == QEvent::WindowDeactivate) active_ = false;
        return QDialog::event(e);
    }

    void paintEvent(QPaintEvent* e) override {
        QDialog::paintEvent(e);
        // The paint that follows the activation places the focus; one that
        // comes while the activation lets messages run waits for the next.
        if (!active_ || activating_) return;
        const uint32_t before = form_.focusRequests;
        events_.Form_Paint();
        if (form_.focusRequests != before) QTimer::singleShot(0, this, [this] { Sync(); });
    }

    // The close box, Alt+F4 and the window system's close: refused while up.
    void closeEvent(QCloseEvent* e) override {
        if (form_.Form_QueryUnload())
            e->ignore();
        else
            e->accept();
    }

    // Esc is Abbruch.
    void reject() override {
        events_.cmdEnde_Click();
        Sync();
    }

private:
    void Activate() {
        if (active_ || !isVisible()) return;
        active_ = true;
        activating_ = true;
        events_.Form_Activate();
        activating_ = false;
        Sync();
        update();  // the paint that follows the activation
    }

    // The version label is wider than the design's box where the dialog font
    // is wider than the original's: it keeps its right edge and grows to the
    // left, and the message box beside it gives up as much of its right part
    // as it can spare (its own lines stay whole), so the gap between the two
    // stays as designed.
    void FitVersionLabel() {
        const QRect label = PixelRect(kLblKorvoVersion);
        const QRect message = PixelRect(kTxtErrInfo);
        const QFontMetrics fm(txtErrInfo_->font());
        int widest = 0;
        for (const QString& line : txtErrInfo_->toPlainText().split(QChar('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const int messageNeeds = widest + 2 * int(std::ceil(txtErrInfo_->document()->documentMargin())) +
                                 2 * txtErrInfo_->frameWidth() + txtErrInfo_->cursorWidth() + 1;
        const int spare = std::max(0, message.width() - messageNeeds);
        const int more = std::clamp(lblKorvoVersion_->sizeHint().width() - label.width(), 0, spare);
        lblKorvoVersion_->setGeometry(label.adjusted(-more, 0, 0, 0));
        txtErrInfo_->setGeometry(message.adjusted(0, 0, -more, 0));
    }

    static QLabel* MakeLabel(QWidget* parent, const char* name, const Twips& t, bool valueBox) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(PixelRect(t));
        l->setTextFormat(Qt::PlainText);  // error texts may hold "<"
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (valueBox) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            WhiteBackground(l);
        }
        return l;
    }

    static QLineEdit* MakeReadOnlyLine(QWidget* parent, const char* name, const Twips& t) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(PixelRect(t));
        e->setReadOnly(true);
        WhiteBackground(e);
        return e;
    }

    // A button that has the focus takes Enter itself; elsewhere (the call
    // list, a read-only box) Enter goes to the default button, OK.
    QPushButton* MakeButton(const char* name, const Twips& t) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(PixelRect(t));
        b->setAutoDefault(true);
        return b;
    }

    static void SetEditor(QPlainTextEdit* e, const std::string& text) {
        const QString t = ToEditor(text);
        if (e->toPlainText() != t) e->setPlainText(t);
    }

    // Selects in an editor what the form's box selects. The form counts
    // characters with CR LF as two; the editor holds LF alone.
    static void Select(QPlainTextEdit* e, const TextBox& box) {
        const std::u32string text = Q(box.Text).toStdU32String();
        const int last = int(e->toPlainText().size());
        auto position = [&](int32_t chars) {
            int pos = 0;
            for (size_t i = 0; i < text.size() && int32_t(i) < chars; ++i) {
                if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
                pos += text[i] > 0xFFFF ? 2 : 1;
            }
            return std::min(pos, last);
        };
        QTextCursor c = e->textCursor();
        c.setPosition(position(box.SelStart));
        c.setPosition(position(box.SelStart + box.SelLength), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    }

    void SyncCalls() {
        const auto& list = form_.nsCtrlCalls.List;
        bool same = nsCtrlCalls_->count() == int(list.size());
        for (int i = 0; same && i < nsCtrlCalls_->count(); ++i) same = nsCtrlCalls_->item(i)->text() == Q(list[size_t(i)]);
        if (!same) {
            nsCtrlCalls_->clear();
            for (const auto& line : list) new QListWidgetItem(Q(line), nsCtrlCalls_);
            // The sideways extent is the width of 128 letters "w", or that of
            // the longest line as the list draws it (its tabs expanded) where
            // that is wider, so that every line can be scrolled to its end.
            const QFontMetrics fm(nsCtrlCalls_->font());
            const int extent =
                std::max(fm.horizontalAdvance(QString(128, QChar('w'))), nsCtrlCalls_->sizeHintForColumn(0));
            for (int i = 0; i < nsCtrlCalls_->count(); ++i)
                nsCtrlCalls_->item(i)->setSizeHint(QSize(extent, fm.height() + 2));
        }
        if (nsCtrlCalls_->currentRow() != form_.nsCtrlCalls.ListIndex) {
            if (form_.nsCtrlCalls.ListIndex < 0) {
                nsCtrlCalls_->setCurrentRow(-1);
                nsCtrlCalls_->clearSelection();
            } else {
                nsCtrlCalls_->setCurrentRow(form_.nsCtrlCalls.ListIndex);
            }
        }
    }

    QWidget* WidgetOf(ReportControl c) const {
        switch (c) {
            case ReportControl::Text1: return Text1_;
            case ReportControl::ErrType: return ErrType_;
            case ReportControl::errProject: return errProject_;
            case ReportControl::errtext: return errtext_;
            case ReportControl::nsCtrlCalls: return nsCtrlCalls_;
            case ReportControl::nsCtrlArgs: return nsCtrlArgs_;
            case ReportControl::fsPrint: return fsPrint_;
            case ReportControl::nsCtrlContinue: return nsCtrlContinue_;
            case ReportControl::cmdEnde: return cmdEnde_;
            case ReportControl::tabErrInfo: return tab_;
            case ReportControl::None: break;
        }
        return nullptr;
    }

    frmFAILSAFE& form_;
    ReportFormEvents& events_;  // the form's handlers, called through the interface
    bool syncing_ = false;
    bool active_ = false;
    bool activating_ = false;
    uint32_t seenFocus_ = 0, seenSelection_ = 0, seenArgsCaret_ = 0;
    QPlainTextEdit* txtErrInfo_ = nullptr;
    QLabel* lblKorvoVersion_ = nullptr;
    QTabWidget* tab_ = nullptr;
    QWidget* pages_[4] = {};
    QPlainTextEdit* Text1_ = nullptr;
    QLineEdit* ErrType_ = nullptr;
    QLineEdit* errProject_ = nullptr;
    QLabel* ErrModule_ = nullptr;
    QLabel* ErrProcedure_ = nullptr;
    QLabel* ErrLine_ = nullptr;
    QLabel* ErrNo_ = nullptr;
    QPlainTextEdit* errtext_ = nullptr;
    QLabel* captions_[7] = {};
    QListWidget* nsCtrlCalls_ = nullptr;
    QPlainTextEdit* nsCtrlArgs_ = nullptr;
    QPushButton* fsPrint_ = nullptr;
    QPushButton* nsCtrlContinue_ = nullptr;
    QPushButton* cmdEnde_ = nullptr;
};

// The margins of a PDF printout, all four sides.
constexpr double kPdfMarginMm = 15;

// How long the windows behind a hidden dialog get to repaint before the
// screen is captured.
constexpr int kRepaintWaitMs = 150;

class QtReportView : public ReportView {
public:
    explicit QtReportView(ReportOptions options) : options_(std::move(options)) {}
    ~QtReportView() override { Unload(); }

    void Load(frmFAILSAFE& form, ReportFormEvents& events) override {
        form_ = &form;
        dialog_ = std::make_unique<ReportDialog>(form, events);
    }
    void ShowModal() override {
        if (dialog_ && form_) dialog_->ShowModalAt(form_->Left, form_->Top);
    }
    // The mail's screen picture follows at once: the hide must have reached
    // the display and the windows behind must have repainted what the dialog
    // covered, or the picture shows the dialog (or black) where they stand.
    void Hide() override {
        if (!dialog_) return;
        dialog_->hide();
        QElapsedTimer waited;
        waited.start();
        do {
            QGuiApplication::sync();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            QThread::msleep(10);
        } while (waited.elapsed() < kRepaintWaitMs);
        QGuiApplication::sync();
    }
    void Sync() override {
        if (dialog_) dialog_->Sync();
    }
    Printout Print(const trace::PrintDocument& doc) override { return PrintReport(doc, options_); }
    void Unload() override { dialog_.reset(); }

private:
    ReportOptions options_;
    frmFAILSAFE* form_ = nullptr;
    std::unique_ptr<ReportDialog> dialog_;
};

}  // namespace

std::unique_ptr<ReportView> ReportParts::MakeView() { return std::make_unique<QtReportView>(options_); }

void AddReportWindow(plat::qt::QtBackend& backend) {
    static ReportParts parts;
    backend.AddExtension(kReportWindowExtension, static_cast<ReportWindowParts*>(&parts));
}

std::optional<ScreenGrab> ReportParts::GrabScreen(int32_t width, int32_t height) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || width <= 0 || height <= 0) return std::nullopt;
    const QPixmap pixmap = screen->grabWindow(0, 0, 0, width, height);
    if (pixmap.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0) return std::nullopt;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    ScreenGrab g;
    g.width = image.width();
    g.height = image.height();
    g.rgb.reserve(size_t(g.width) * size_t(g.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) g.rgb.push_back(row[x] & 0xFFFFFFu);
    }
    // Qt offers no palette devices: a capture is always true colour.
    return g;
}

namespace {

// Lays the document out on the pages of the device and paints it; false when
// the device could not be painted on or did not take it whole.
bool PaintReport(const trace::PrintDocument& doc, QPagedPaintDevice& device, int resolution) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    QFont font = QApplication::font();
    font.setPointSizeF(doc.fontSize);
    painter.setFont(font);
    const QFontMetricsF fm(font, &device);
    const double lineHeight = fm.lineSpacing();
    const QRectF paper = device.pageLayout().paintRectPixels(resolution);
    const int linesPerPage = std::max(1, int(paper.height() / lineHeight));
    int page = 0;
    LayOutPrintDocument(
        doc, kPrintZoneChars * fm.averageCharWidth(),
        [&](const std::string& s) { return fm.horizontalAdvance(Q(s)); },
        [&](int line, double x, const std::string& text) {
            while (line / linesPerPage > page) {
                device.newPage();
                ++page;
            }
            const double y = (line % linesPerPage) * lineHeight;
            // Each piece at its own place: the layout has already moved every
            // TAB to its print zone and wrapped what passes the right margin.
            // Never clipped: a piece the layout measured to fit stays whole
            // where the painted glyphs come out a fraction wider.
            painter.drawText(QRectF(x, y, paper.width() - x, lineHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, Q(text));
        },
        paper.width());
    return painter.end();
}

}  // namespace

Printout PrintReport(const trace::PrintDocument& doc, const ReportOptions& options) {
    const QString program = doc.docName.empty() ? QCoreApplication::applicationName() : Q(doc.docName);
    Printout out;
    const QPrinterInfo info = options.usePrinters ? QPrinterInfo::defaultPrinter() : QPrinterInfo();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(program);
        out.printed = PaintReport(doc, printer, printer.resolution());
        return out;
    }
    // No printer: a PDF document, made in memory; the form stores it whole
    // or not at all.
    QString folder = Q(options.pdfFolder);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return out;
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(program);
        pdf.setCreator(program);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                      QPageLayout::Millimeter));
        if (!PaintReport(doc, pdf, pdf.resolution())) return out;
    }
    buffer.close();
    out.pdf = bytes.toStdString();
    out.pdfFolder = folder.toStdString();
    return out;
}

}  // namespace trace::qt
