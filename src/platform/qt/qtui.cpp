/*
 * Implements the Ui interface on Qt Widgets. It provides message boxes whose buttons, default,
 * Escape answer and icon come from the style bits, event pumping and timed waits, one program-wide
 * override cursor, and screen measurements in twips. MakeQtUi creates the QApplication the first
 * time it finds no Qt application object, then returns a fresh QtUi. A namespace-scope initializer
 * registers that factory when this file is linked in, and RegisterQtUi registers it again on
 * request. Each QtUi keeps its own pointer state, and MsgBox reads it to show the arrow over a
 * box.
 */
#include "platform/qt/qtui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/progenv.h"

namespace plat {

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
    // Maps an answer value to Qt's standard button; unknown values give NoButton.
    switch (answer) {
        case vbOK: return QMessageBox::Ok;
        case vbCancel: return QMessageBox::Cancel;
        case vbAbort: return QMessageBox::Abort;
        case vbRetry: return QMessageBox::Retry;
        case vbIgnore: return QMessageBox::Ignore;
        case vbYes: return QMessageBox::Yes;
        case vbNo: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(int style) {
    // The icon is a field of the style picked out by the mask, so the button and default bits
    // beside it do not change which icon is chosen.
    switch (style & 0x70) {
        case vbCritical: return QMessageBox::Critical;
        case vbQuestion: return QMessageBox::Question;
        case vbExclamation: return QMessageBox::Warning;
        case vbInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Texts of the original's boxes break lines with CR LF.
QString BoxText(const std::string& s) {
    QString t = QString::fromStdString(s);
    // CR LF pairs are replaced first, so each pair becomes one newline and not two. A CR left on
    // its own then becomes a newline too.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}

class QtUi : public Ui {
public:
    std::string Kind() const override { return "qt"; }

    int MsgBox(const std::string& prompt, int style, const std::string& title) override {
        // The style's button set gives the answers in order. An empty set falls back to a single
        // OK button.
        std::vector<int> answers = ButtonsOf(style);
        if (answers.empty()) answers = {vbOK};
        int def = DefaultAnswerOf(style);

        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(BoxTitle(title)));
        // Plain text, so characters that look like markup in the prompt are shown as typed.
        box.setTextFormat(Qt::PlainText);
        box.setText(BoxText(prompt));
        box.setIcon(IconOf(style));
        // Either of these style bits keeps the box above other windows.
        if (style & (vbSystemModal | vbMsgBoxSetForeground)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        // Each Qt button is paired with its answer, so a click is mapped back through this list
        // and not through Qt's return code.
        for (int a : answers) buttons.emplace_back(box.addButton(ButtonOf(a)), a);
        for (auto& [b, a] : buttons)
            if (a == def) box.setDefaultButton(static_cast<QPushButton*>(b));
        // Esc answers Cancel where the box has it, and the only button of a one-button box.
        int escape = 0;
        // For example, Yes/No/Cancel makes Escape answer Cancel, while Yes/No has no Escape answer
        // at all.
        for (auto& [b, a] : buttons)
            if (a == vbCancel) {
                box.setEscapeButton(b);
                escape = a;
            }
        if (!escape && buttons.size() == 1) {
            box.setEscapeButton(buttons[0].first);
            escape = buttons[0].second;
        }
        // The program's pointer belongs to its own windows; the box shows the arrow.
        if (overridden_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        // exec blocks in a nested event loop until the box is closed.
        box.exec();
        // Restored only after exec, so the arrow stays while the box is open and the program's
        // pointer comes back afterwards.
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        QAbstractButton* clicked = box.clickedButton();
        for (auto& [b, a] : buttons)
            if (b == clicked) return a;
        // When no listed button was clicked, the Escape answer is returned if there is one, and
        // the default answer otherwise.
        return escape ? escape : def;
    }

    void DoEvents() override {
        // Handles the events that are pending at this moment, without waiting for more.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Windows that went away inside their own handlers are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void WaitEvents(int32_t ms) override {
        // A wait of zero or less does not block: it pumps pending events once.
        if (ms <= 0) {
            DoEvents();
            return;
        }
        // A nested loop that sleeps in the window system until a message comes
        // or the time is up.
        QEventLoop loop;
        // The single-shot timer, with the loop as its context, ends exec after ms milliseconds.
        // Events that arrive meanwhile are handled inside exec.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        // As in DoEvents, windows deleted inside their own handlers during the wait are removed
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetMousePointer(int pointer) override {
        // One program-wide pointer, not a stack: one reset undoes any number of sets.
        if (pointer == vbDefault) {
            // Only an override that this object set is restored, so it never has more than one
            // entry on Qt's override stack.
            if (overridden_) QGuiApplication::restoreOverrideCursor();
            overridden_ = false;
        } else {
            // Pointer values with no listed shape become the arrow.
            QCursor c(static_cast<Qt::CursorShape>(QtCursorShapeOf(pointer)));
            // Replacing the top override instead of pushing another keeps one entry: setting 11
            // and then 3 leaves a single override showing the I-beam.
            if (overridden_)
                QGuiApplication::changeOverrideCursor(c);
            else
                QGuiApplication::setOverrideCursor(c);
            overridden_ = true;
        }
        // The requested value is kept as given, even when it maps to the arrow.
        pointer_ = pointer;
    }
    int GetMousePointer() const override { return pointer_; }

    int32_t ScreenWidthTwips() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        // Pixels times twips per pixel. With no screen, 1024 × 15 = 15360 twips is used, and 768 ×
        // 15 = 11520 for the height.
        return s ? s->geometry().width() * TwipsPerPixelX() : 1024 * 15;
    }
    int32_t ScreenHeightTwips() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry().height() * TwipsPerPixelY() : 768 * 15;
    }
    int32_t TwipsPerPixelX() const override { return Tpp(true); }
    int32_t TwipsPerPixelY() const override { return Tpp(false); }
    Rect VirtualScreenPixels() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return {0, 0, 1024, 768};
        // virtualGeometry covers the whole virtual desktop of the primary screen, so left or top
        // can be negative.
        QRect v = s->virtualGeometry();
        return {v.x(), v.y(), v.x() + v.width(), v.y() + v.height()};
    }
    int ScreenBitsPerPixel() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        // 0 when there is no screen.
        return s ? s->depth() : 0;
    }

private:
    // 1440 divided by the logical dpi, rounded and at least 1: 96 dpi gives 15, 120 gives 12 and
    // 144 gives 10. No screen, or a dpi of zero or less, gives 15.
    static int32_t Tpp(bool x) {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return 15;
        double dpi = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
        if (dpi <= 0) return 15;
        return std::max<int32_t>(1, static_cast<int32_t>(std::lround(1440.0 / dpi)));
    }
    // What GetMousePointer reports. overridden_ records separately whether this object has pushed
    // a Qt override.
    int pointer_ = vbDefault;
    bool overridden_ = false;
};

// QApplication keeps references to argc and argv for its whole life, so both live at namespace
// scope. argv holds one argument followed by the null terminator.
int g_argc = 1;
char g_arg0[] = "Lodrin4";
char* g_argv[] = {g_arg0, nullptr};

// Runs during static initialisation, so linking this file in registers the factory without any
// call.
const bool g_registered = [] {
    RegisterQtUiFactory([] { return MakeQtUi(); });
    return true;
}();

}  // namespace

int QtCursorShapeOf(int pointer) {
    switch (pointer) {
        case 1: return Qt::ArrowCursor;
        case 2: return Qt::CrossCursor;
        case 3: return Qt::IBeamCursor;
        case 5: return Qt::SizeAllCursor;
        case 6: return Qt::SizeBDiagCursor;
        case 7: return Qt::SizeVerCursor;
        case 8: return Qt::SizeFDiagCursor;
        case 9: return Qt::SizeHorCursor;
        case 10: return Qt::UpArrowCursor;
        case 11: return Qt::WaitCursor;
        case 12: return Qt::ForbiddenCursor;
        case 13: return Qt::BusyCursor;
        case 14: return Qt::WhatsThisCursor;
        case 15: return Qt::SizeAllCursor;
        case 99: return Qt::PointingHandCursor;
        // Values not listed give the arrow.
        default: return Qt::ArrowCursor;
    }
}

bool QtApplicationPresent() {
    // A QCoreApplication or QGuiApplication alone does not count, because qobject_cast to
    // QApplication fails for them.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::shared_ptr<Ui> MakeQtUi() {
    // An application object of any kind that already exists is left as it is.
    if (!QCoreApplication::instance()) {
        // Kept for the whole run: the program has one user-interface thread.
        static QApplication* app = new QApplication(g_argc, g_argv);
        (void)app;
    }
    // Each call returns a new QtUi with its own pointer state.
    return std::make_shared<QtUi>();
}

void RegisterQtUi() {
    (void)g_registered;
    // Repeats the registration that the static initializer already made.
    RegisterQtUiFactory([] { return MakeQtUi(); });
}

}  // namespace plat
