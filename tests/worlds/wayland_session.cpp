/*
 * Runs a headless sway compositor in the session's own folder and serves DisplaySession through
 * command-line tools: swaymsg for sway's tree, grim for screenshots and wtype for keys. The
 * constructor builds environment_ so that the processes it starts reach only this sway.
 * StartCompositor then writes the configuration, starts sway and waits until it answers; up_
 * records whether that worked, and error_ says why not. Under root, Prepare runs each program as
 * kUser through setpriv, and the folder is handed to that user. Each window query fetches the
 * whole tree afresh and searches it with FindNode.
 */
#include "wayland_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

#include <functional>

namespace {

// Missing fields read as 0.
QRect RectOf(const QJsonValue& value) {
    const QJsonObject rect = value.toObject();
    return QRect(rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(),
                 rect["height"].toInt());
}

// The first node of sway's tree, depth first, that `wanted` accepts.
std::optional<QJsonObject> FindNode(const QJsonObject& node,
                                    const std::function<bool(const QJsonObject&)>& wanted) {
    // The node itself is tested before its children.
    if (wanted(node)) {
        return node;
    }
    // Tiled children are searched before floating ones.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const auto& child : node[children].toArray()) {
            // cppcheck-suppress useStlAlgorithm
            if (auto found = FindNode(child.toObject(), wanted)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

WaylandSession::WaylandSession(QSize screen) : DisplaySession(screen) {
    if (!folder_.isValid()) {
        error_ = "cannot make the session's folder";
        return;
    }
    // sway will not run as root, so under root a separate user runs it and the programs, and that
    // user must own the folder where the sockets go.
    if (geteuid() == 0) {
        const passwd* user = getpwnam(kUser);
        if (user == nullptr) {
            error_ = QString(
                         "sway refuses to run as root, and there is no user %1 to run it "
                         "as: tools/install-deps.sh creates it")
                         .arg(kUser);
            return;
        }
        runAs_ = Account{user->pw_uid, user->pw_gid};
        if (chown(QFile::encodeName(folder_.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            error_ = "cannot hand the session's folder to " + QString(kUser);
            return;
        }
    }
    // Variables inherited from the caller would point clients at another display, bus or
    // configuration.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        environment_.remove(name);
    }
    // Wayland clients and sway look for their sockets under XDG_RUNTIME_DIR.
    environment_.insert("XDG_RUNTIME_DIR", folder_.path());
    environment_.insert("HOME", folder_.path());
    // A headless output with software rendering and no input devices, so neither a GPU nor real
    // input hardware is needed.
    environment_.insert("WLR_BACKENDS", "headless");
    environment_.insert("WLR_RENDERER", "pixman");
    environment_.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    environment_.insert("QT_QPA_PLATFORM", "wayland");
    up_ = StartCompositor();
    // Stops a sway that started but never answered.
    if (!up_) {
        Teardown({&compositor_});
    }
}

WaylandSession::~WaylandSession() {
    Teardown({&compositor_});
}

// sway makes its Wayland socket and its IPC socket in the session's folder, and answers on
// the latter once its output is up.
bool WaylandSession::StartCompositor() {
    const QString config = folder_.filePath("sway.config");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = "cannot write sway's configuration";
        return false;
    }
    // The output takes the screen's size, for example 1280x800. Windows get title bars with no
    // border, and X clients are not served.
    file.write(QString("output HEADLESS-1 mode --custom %1x%2\n"
                       "default_border normal 0\n"
                       "xwayland disable\n")
                   .arg(screen_.width())
                   .arg(screen_.height())
                   .toUtf8());
    file.close();

    compositor_ = std::make_unique<QProcess>();
    compositor_->setProcessEnvironment(environment_);
    Prepare(*compositor_, "sway", {"--config", config});
    compositor_->setStandardOutputFile(QProcess::nullDevice());
    compositor_->setStandardErrorFile(folder_.filePath("sway.log"));
    compositor_->start();
    if (!compositor_->waitForStarted(kStartTimeoutMs)) {
        error_ = "cannot start sway: " + compositor_->errorString();
        return false;
    }
    const bool answers = PollUntil(kStartTimeoutMs, [this] {
        const QDir folder(folder_.path());
        // The regular expression drops files such as wayland-1.lock that sit beside the socket.
        const QStringList displays = folder.entryList({"wayland-*"}, QDir::System)
                                         .filter(QRegularExpression("^wayland-\\d+$"));
        const QStringList ipc = folder.entryList({"sway-ipc.*.sock"}, QDir::System);
        // Returning true here also ends the poll early when sway has exited; the check after the
        // poll tells the two cases apart.
        if (compositor_->state() != QProcess::Running || displays.isEmpty() || ipc.isEmpty()) {
            return compositor_->state() != QProcess::Running;
        }
        // swaymsg finds sway through SWAYSOCK, and a successful get_outputs means the output is
        // up.
        environment_.insert("WAYLAND_DISPLAY", displays.front());
        environment_.insert("SWAYSOCK", folder.filePath(ipc.front()));
        bool ok = false;
        Run("swaymsg", {"-t", "get_outputs"}, &ok);
        return ok;
    });
    if (answers && compositor_->state() == QProcess::Running) {
        return true;
    }
    QFile log(folder_.filePath("sway.log"));
    log.open(QIODevice::ReadOnly);
    error_ = "sway did not come up: " + QString::fromLocal8Bit(log.readAll()).trimmed();
    return false;
}

// As the session's user, a program of the build tree runs from a copy in the session's folder.
bool WaylandSession::Prepare(QProcess& process, const QString& program,
                             const QStringList& arguments) {
    process.setWorkingDirectory(folder_.path());
    // When not running as root, the base class prepares the process as given.
    if (!runAs_) {
        return DisplaySession::Prepare(process, program, arguments);
    }
    QString path = program;
    // Relative names such as sway are left to the search path. An absolute one is copied into the
    // folder after removing any earlier copy, which QFile::copy would not overwrite.
    if (QFileInfo(program).isAbsolute()) {
        path = folder_.filePath(QFileInfo(program).fileName());
        QFile::remove(path);
        if (!QFile::copy(program, path)) {
            error_ = QString("cannot copy %1 into the session's folder").arg(program);
            return false;
        }
    }
    // setpriv switches to the user's ids and drops supplementary groups before running the
    // program.
    process.setProgram("setpriv");
    process.setArguments(QStringList{QString("--reuid=%1").arg(runAs_->uid),
                                     QString("--regid=%1").arg(runAs_->gid), "--clear-groups", "--",
                                     path} +
                         arguments);
    return true;
}

QImage WaylandSession::Screenshot() {
    bool ok = false;
    // grim writes the whole screen as PPM to its standard output.
    const QByteArray ppm = Run("grim", {"-t", "ppm", "-"}, &ok);
    const QImage image = ok ? QImage::fromData(ppm, "PPM") : QImage();
    if (image.isNull()) {
        error_ = "grim took no screenshot";
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QJsonObject> WaylandSession::Node(
    const std::function<bool(const QJsonObject&)>& wanted) {
    // -r asks for raw JSON; an unreadable answer gives an empty object and so no node.
    return FindNode(QJsonDocument::fromJson(Run("swaymsg", {"-t", "get_tree", "-r"})).object(),
                    wanted);
}

std::optional<QJsonObject> WaylandSession::Node(const QString& windowId) {
    return Node([&](const QJsonObject& node) {
        // Ids are compared as decimal strings, the form that WaitForWindow returns.
        return QString::number(node["id"].toInteger()) == windowId;
    });
}

QString WaylandSession::WaitForWindow(const QString& name, int timeoutMs, qint64 pid) {
    std::optional<QJsonObject> window;
    PollUntil(timeoutMs, [&] {
        window = Node([&](const QJsonObject& node) {
            // A pid of 0 matches any window with that name.
            return node["name"].toString() == name && node["visible"].toBool() &&
                   (pid == 0 || node["pid"].toInteger() == pid);
        });
        return window.has_value();
    });
    return window ? QString::number((*window)["id"].toInteger()) : QString();
}

// The node's rect is its area below the title bar; its window_rect, the client within it.
QRect WaylandSession::WindowGeometry(const QString& windowId) {
    const auto node = Node(windowId);
    if (!node) {
        return {};
    }
    const QRect area = RectOf((*node)["rect"]);
    const QRect client = RectOf((*node)["window_rect"]);
    // For example, rect (0, 20, 1280, 780) and window_rect (0, 0, 1280, 780) give a client at (0,
    // 20, 1280, 780).
    return client.translated(area.topLeft());
}

QString WaylandSession::WindowTitle(const QString& windowId) {
    const auto node = Node(windowId);
    return node ? (*node)["name"].toString() : QString();
}

bool WaylandSession::IsMaximised(const QString& windowId) {
    const auto node = Node(windowId);
    if (!node) {
        return false;
    }
    const QRect area = RectOf((*node)["rect"]);
    const QRect titleBar = RectOf((*node)["deco_rect"]);
    // The title bar's height is added back above the area. On a 1280x800 screen, a 20-pixel title
    // bar and rect (0, 20, 1280, 780) give (0, 0, 1280, 800), which counts as maximised.
    return area.adjusted(0, -titleBar.height(), 0, 0) == QRect(QPoint(0, 0), screen_);
}

bool WaylandSession::IsFullScreen(const QString& windowId) {
    const auto node = Node(windowId);
    // Any nonzero fullscreen_mode counts.
    return node && (*node)["fullscreen_mode"].toInt() != 0;
}

int WaylandSession::PressKey(const QString& /*windowId*/, const QString& key) {
    constexpr int kKeyboardKeptMs = 300;
    const QString kept = QString::number(kKeyboardKeptMs);
    bool ok = false;
    // wtype waits 300 ms, presses and releases the key, then waits 300 ms more, so the key goes
    // out 300 ms before the call returns. The key goes to whichever window has keyboard focus, not
    // to windowId.
    Run("wtype", {"-s", kept, "-k", key, "-s", kept}, &ok);
    // -1 when wtype failed.
    return ok ? kKeyboardKeptMs : -1;
}
