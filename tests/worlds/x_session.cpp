#include "x_session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <mutex>

// Xlib's macros (None, Bool, Status) would clash with Qt's headers: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {

// Sessions may run in threads of their own, each with its own connection. An error on one
// (a window gone between two calls) must not end the test program, as Xlib's default does.
void PrepareXlib() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        XInitThreads();
        XSetErrorHandler([](::Display* /*display*/, XErrorEvent* /*error*/) { return 0; });
    });
}

}  // namespace

XSession::XSession(QSize screen) : DisplaySession(screen) {
    up_ = StartServer() && StartWindowManager();
    if (!up_) {
        Stop();
    }
}

XSession::~XSession() {
    Stop();
}

void XSession::Stop() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    Teardown({&windowManager_, &server_});
}

// Xvfb takes the first display number that nobody holds and says which; the session connects
// to it and points its programs at it. A desktop session has a private runtime folder; without
// one, Qt warns on stderr.
bool XSession::StartServer() {
    server_ = std::make_unique<QProcess>();
    server_->setStandardErrorFile(QProcess::nullDevice());
    const QString size = QString("%1x%2x24").arg(screen_.width()).arg(screen_.height());
    server_->start(
        "Xvfb", {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset", "-br"});
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!server_->canReadLine() && !deadline.hasExpired() &&
           server_->state() != QProcess::NotRunning) {
        server_->waitForReadyRead(kPollMs);
    }
    if (!server_->canReadLine()) {
        error_ = "Xvfb did not come up: " + server_->errorString();
        return false;
    }
    display_ = ":" + QString::fromLatin1(server_->readLine()).trimmed();
    environment_.insert("DISPLAY", display_);
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    environment_.insert("XDG_RUNTIME_DIR", folder_.path());
    environment_.remove("WAYLAND_DISPLAY");
    environment_.remove("DBUS_SESSION_BUS_ADDRESS");
    PrepareXlib();
    connection_ = XOpenDisplay(display_.toLocal8Bit().constData());
    if (connection_ == nullptr) {
        error_ = "cannot connect to " + display_;
    }
    return connection_ != nullptr;
}

// Openbox as installed, but without the animation of a window being minimised or restored: a
// window is judged where it ends up, and under load the animation may still be on its way. It
// handles windows once it has framed one of ours.
bool XSession::StartWindowManager() {
    QFile installed("/etc/xdg/openbox/rc.xml");
    if (!installed.open(QIODevice::ReadOnly) || !openboxConfig_.open()) {
        error_ = "cannot read openbox's configuration";
        return false;
    }
    openboxConfig_.write(installed.readAll().replace("<animateIconify>yes</animateIconify>",
                                                     "<animateIconify>no</animateIconify>"));
    openboxConfig_.close();
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment_);
    windowManager_->setStandardOutputFile(QProcess::nullDevice());
    windowManager_->setStandardErrorFile(QProcess::nullDevice());
    windowManager_->start("openbox", {"--config-file", openboxConfig_.fileName()});
    if (!windowManager_->waitForStarted(kStartTimeoutMs) || !FramesAWindow()) {
        error_ = QString("openbox did not take over %1").arg(display_);
        return false;
    }
    return true;
}

// Openbox may read events in its start and then wait for more before it handles them, leaving a
// window that asked to be mapped unmapped: a change to a property of the root window, which it
// watches, wakes it.
bool XSession::FramesAWindow() {
    const Window root = DefaultRootWindow(connection_);
    const Window probe = XCreateSimpleWindow(connection_, root, 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(connection_, probe);
    const Atom wake = XInternAtom(connection_, "_QORVELIN_WAKE", False);
    bool framed = false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!framed && !deadline.hasExpired() && windowManager_->state() == QProcess::Running) {
        const unsigned char none = 0;
        XChangeProperty(connection_, root, wake, XA_STRING, 8, PropModeReplace, &none, 0);
        XSync(connection_, False);
        QThread::msleep(kPollMs);
        Window treeRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(connection_, probe, &treeRoot, &parent, &children, &count) != 0) {
            framed = parent != root;
            XFree(children);
        }
    }
    XDestroyWindow(connection_, probe);
    XDeleteProperty(connection_, root, wake);
    XSync(connection_, False);
    return framed;
}

QImage XSession::Screenshot() {
    XImage* shot = XGetImage(connection_, DefaultRootWindow(connection_), 0, 0,
                             static_cast<unsigned>(screen_.width()),
                             static_cast<unsigned>(screen_.height()), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        error_ = "the X server gave no image of the screen";
        return {};
    }
    QImage image;
    // Xvfb at depth 24 keeps a pixel in 32 bits, blue in the lowest byte: Qt's RGB32.
    if (shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst) {
        image = QImage(reinterpret_cast<const uchar*>(shot->data), shot->width, shot->height,
                       shot->bytes_per_line, QImage::Format_RGB32)
                    .copy();
    } else {
        error_ = QString("cannot read a screen of %1 bits a pixel").arg(shot->bits_per_pixel);
    }
    XDestroyImage(shot);
    return image;
}

QString XSession::Xdotool(const QStringList& arguments, bool* ok) {
    return QString::fromLocal8Bit(Run("xdotool", arguments, ok)).trimmed();
}

QString XSession::WaitForWindow(const QString& name, int timeoutMs, qint64 pid) {
    const QString pattern = "^" + QRegularExpression::escape(name) + "$";
    // xdotool's conditions are alternatives unless --all is given, and the pattern comes last.
    QStringList search{"search", "--all", "--onlyvisible"};
    if (pid > 0) {
        search << "--pid" << QString::number(pid);
    }
    search << "--name" << pattern;
    QString found;
    PollUntil(timeoutMs, [&] {
        found = Xdotool(search).section('\n', 0, 0).trimmed();
        return !found.isEmpty();
    });
    return found;
}

// Where the window's corner lies on the screen, as xwininfo tells it, and its size.
QRect XSession::WindowGeometry(const QString& windowId) {
    const auto window = static_cast<Window>(windowId.toULong());
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(connection_, window, &attributes) == 0 ||
        XTranslateCoordinates(connection_, window, attributes.root, -attributes.border_width,
                              -attributes.border_width, &x, &y, &child) == 0) {
        return {};
    }
    return {x, y, attributes.width, attributes.height};
}

QStringList XSession::WindowStates(const QString& windowId) {
    const QString report = QString::fromLatin1(Run("xprop", {"-id", windowId, "_NET_WM_STATE"}));
    QStringList states;
    for (const QString& state : report.section('=', 1).split(',', Qt::SkipEmptyParts)) {
        states << state.trimmed();
    }
    return states;
}

QString XSession::WindowTitle(const QString& windowId) {
    return Xdotool({"getwindowname", windowId});
}

bool XSession::IsMaximised(const QString& windowId) {
    const QStringList states = WindowStates(windowId);
    return states.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           states.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool XSession::IsFullScreen(const QString& windowId) {
    return WindowStates(windowId).contains("_NET_WM_STATE_FULLSCREEN");
}

int XSession::PressKey(const QString& windowId, const QString& key) {
    Xdotool({"windowactivate", "--sync", windowId});
    bool pressed = false;
    Xdotool({"key", key}, &pressed);
    return pressed ? 0 : -1;
}

void XSession::CloseWindow(const QString& windowId) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = windowId.toULong();
    request.xclient.message_type = XInternAtom(connection_, "_NET_CLOSE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 2;  // from a user's direct action, as a taskbar sends it
    XSendEvent(connection_, DefaultRootWindow(connection_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(connection_);
}

std::optional<bool> XSession::PointerIsBlank() {
    int eventBase = 0;
    int errorBase = 0;
    XFixesCursorImage* image = XFixesQueryExtension(connection_, &eventBase, &errorBase) != 0
                                   ? XFixesGetCursorImage(connection_)
                                   : nullptr;
    if (image == nullptr) {
        return std::nullopt;
    }
    // ARGB, one pixel to a long: transparent where alpha is 0.
    const bool blank =
        std::all_of(image->pixels, image->pixels + std::ptrdiff_t{image->width} * image->height,
                    [](unsigned long pixel) { return (pixel >> 24 & 0xFF) == 0; });
    XFree(image);
    return blank;
}
