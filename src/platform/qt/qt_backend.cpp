/*
 * Starts Qt for the program and serves the window layer through a single QtBackend. Start creates
 * the one QApplication with the requested platforms, adds offscreen as a last resort, and refuses
 * when Qt had to fall back to a platform that was not asked for. StartModuleBackend checks the
 * module version and keeps the backend for the rest of the run. The backend shows message boxes,
 * pumps events including deferred deletions, keeps one program-wide override cursor, reports
 * screen facts, builds windows from registered design builders and hands out named extension
 * objects. SetLanguage swaps in Qt's own translation catalog for a locale.
 */
#include "platform/qt/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/qt_window.h"

namespace plat::qt {

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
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

QMessageBox::Icon IconOf(int icon) {
    switch (icon) {
        case vbCritical: return QMessageBox::Critical;
        case vbQuestion: return QMessageBox::Question;
        case vbExclamation: return QMessageBox::Warning;
        case vbInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Texts of the original's boxes break lines with CR LF.
QString BoxText(const std::string& s) {
    // CR LF is replaced before lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
    QString t = QString::fromStdString(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}

// 1440 twips per inch divided by the logical DPI: 96 gives 15, 120 gives 12 and 144 gives 10.
// Without a screen or DPI the result is 15, and it never goes below 1.
int32_t Tpp(bool x) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return 15;
    double dpi = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    if (dpi <= 0) return 15;
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(1440.0 / dpi)));
}

// A platform entry without its options ("xcb:nomitshm").
std::string PlatformName(const std::string& entry) { return entry.substr(0, entry.find(':')); }

// The application's arguments live as long as the application: Qt keeps them.
struct Arguments {
    // values own the strings and pointers points into them, followed by a null terminator that
    // count leaves out; the storage is static because QApplication keeps referring to it.
    std::vector<std::string> values;
    std::vector<char*> pointers;
    int count = 0;
};

}  // namespace

std::shared_ptr<QtBackend> QtBackend::Start(const WindowModuleStart& start, std::string& error) {
    // An empty platform list fails before any application exists.
    if (start.platforms.empty()) {
        error = "no display platform";
        return nullptr;
    }
    // Only the first start creates the application; later calls just check the platform.
    if (!QCoreApplication::instance()) {
        // The offscreen platform comes last, so that Qt never ends the program
        // when the display went away since it was tried: a run that gets it
        // instead of one it asked for has no display (below).
        std::string platforms;
        bool offscreen = false;
        for (const std::string& p : start.platforms) {
            platforms += (platforms.empty() ? "" : ";") + p;
            offscreen = offscreen || PlatformName(p) == "offscreen";
        }
        // offscreen is appended only when it isn't in the list already.
        if (!offscreen) platforms += ";offscreen";
        // The program's name is the windows' application name and window class.
        static Arguments args;
        args.values = {start.program.empty() ? std::string("Lodrin4") : start.program, "-platform", platforms};
        // The pointers point into values, which must not change after this point.
        for (std::string& v : args.values) args.pointers.push_back(v.data());
        args.pointers.push_back(nullptr);
        args.count = int(args.values.size());
        // Kept for the whole run: the program has one user-interface thread.
        static QApplication* app = new QApplication(args.count, args.pointers.data());
        (void)app;
        QCoreApplication::setApplicationName(QString::fromStdString(args.values[0]));
    }
    // Qt falls through the list until a platform opens, so the running one shows which entry was
    // taken: a run that asked for "xcb" and got "offscreen" fails here.
    const std::string running = QGuiApplication::platformName().toStdString();
    bool asked = false;
    for (const std::string& p : start.platforms) asked = asked || PlatformName(p) == running;
    if (!asked) {
        error = "the display cannot be opened";
        return nullptr;
    }
    std::shared_ptr<QtBackend> backend(new QtBackend);
    backend->SetLanguage(start.language);
    return backend;
}

QtBackend::~QtBackend() {
    // The translator is removed before the unique_ptr deletes it.
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

// Any previous catalog is removed first. An empty language means the system locale, and
// loadedLanguage_ stays empty when no catalog loads; for "de" it becomes "de".
void QtBackend::SetLanguage(const std::string& language) {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    loadedLanguage_.clear();
    const QLocale locale = language.empty() ? QLocale::system() : QLocale(QString::fromStdString(language));
    auto t = std::make_unique<QTranslator>();
    if (t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t.get());
        translator_ = std::move(t);
        loadedLanguage_ = QLocale::languageToCode(locale.language()).toStdString();
    }
}

int QtBackend::MessageBox(const BoxRequest& request) {
    std::vector<int> answers = request.buttons;
    // A request without buttons gets a single OK.
    if (answers.empty()) answers = {vbOK};

    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(BoxText(request.text));
    box.setIcon(IconOf(request.icon));
    if (request.topMost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int a : answers) buttons.emplace_back(box.addButton(ButtonOf(a)), a);
    // When answers repeat, the last matching button becomes the default or escape button.
    for (auto& [b, a] : buttons) {
        if (a == request.defaultAnswer) box.setDefaultButton(static_cast<QPushButton*>(b));
        if (a == request.escapeAnswer) box.setEscapeButton(b);
    }
    // The program's pointer belongs to its own windows; the box shows the arrow.
    if (overridden_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box.exec();
    if (overridden_) QGuiApplication::restoreOverrideCursor();
    // The clicked button's answer is returned; when none matches, the escape answer, or the
    // default answer when the escape answer is 0.
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [b, a] : buttons)
        if (b == clicked) return a;
    return request.escapeAnswer ? request.escapeAnswer : request.defaultAnswer;
}

void QtBackend::DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Windows that went away inside their own handlers are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtBackend::WaitEvents(int32_t ms) {
    // A wait of 0 or less only pumps what is pending.
    if (ms <= 0) {
        DoEvents();
        return;
    }
    // A nested loop that sleeps in the window system until a message comes
    // or the time is up.
    QEventLoop loop;
    // The timer's context is the loop, so the single shot ends this loop and no other.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtBackend::SetPointer(int pointer) {
    // One program-wide pointer, not a stack: one reset undoes any number of sets.
    if (pointer == vbDefault) {
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
        return;
    }
    // CursorShapeOf turns the pointer code into a Qt shape; one already overridden is changed in
    // place.
    QCursor c(static_cast<Qt::CursorShape>(CursorShapeOf(pointer)));
    if (overridden_)
        QGuiApplication::changeOverrideCursor(c);
    else
        QGuiApplication::setOverrideCursor(c);
    overridden_ = true;
}

ScreenFacts QtBackend::Screen() const {
    ScreenFacts f;
    f.twipsPerPixelX = Tpp(true);
    f.twipsPerPixelY = Tpp(false);
    // Without a primary screen the size, virtual area and depth keep the ScreenFacts defaults.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        f.widthPx = s->geometry().width();
        f.heightPx = s->geometry().height();
        QRect v = s->virtualGeometry();
        // Stored as left, top, right, bottom with right = x + width.
        f.virtualPx = {v.x(), v.y(), v.x() + v.width(), v.y() + v.height()};
        f.bitsPerPixel = s->depth();
    }
    return f;
}

NativeWindow* QtBackend::CreateWindow(const std::string& design, WindowEvents& events) {
    // A window is created even for an unknown design, only without controls.
    auto* window = new QtWindow(events);
    auto it = designs_.find(design);
    if (it != designs_.end()) window->SetControls(it->second(window->Widget()));
    return window;
}

void* QtBackend::Extension(const std::string& name) {
    auto it = extensions_.find(name);
    // An unknown name gives nullptr.
    return it == extensions_.end() ? nullptr : it->second;
}

// Adding under an existing name replaces the builder.
void QtBackend::AddDesign(const std::string& name, DesignBuilder builder) { designs_[name] = std::move(builder); }

void QtBackend::AddExtension(const std::string& name, void* object) { extensions_[name] = object; }

WindowBackend* StartModuleBackend(int version, const WindowModuleStart& start, std::string& error,
                                  void (*addParts)(QtBackend& backend)) {
    // The version is checked on every call. The backend is created once, and addParts runs only
    // after a successful start; a failed start leaves it null, so a later call tries again.
    if (version != kWindowModuleVersion) {
        error = "window module of version " + std::to_string(kWindowModuleVersion) + ", not " + std::to_string(version);
        return nullptr;
    }
    static std::shared_ptr<QtBackend> backend;
    if (!backend) {
        backend = QtBackend::Start(start, error);
        if (backend && addParts) addParts(*backend);
    }
    return backend.get();
}

int32_t TwipsPerPixelX() { return Tpp(true); }
int32_t TwipsPerPixelY() { return Tpp(false); }

// Codes without a case, like code 1, give the arrow; codes 5 and 15 both give the size-all shape.
int CursorShapeOf(int pointer) {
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
        default: return Qt::ArrowCursor;
    }
}

}  // namespace plat::qt
