#pragma once

// A private Wayland desktop for tests that run the real program as a user would: a headless
// sway (no GPU, software rendering, no Xwayland) on a 1280 x 800 output, the programs
// launched on it with Qt's wayland platform, screenshots with grim, the tree of windows
// from swaymsg and keys typed with wtype.
//
//     WaylandSession wayland;
//     ASSERT_TRUE(wayland.IsUp()) << wayland.Error();
//     QProcess* app = wayland.Launch(program);
//     const QString id = wayland.WaitForWindow("Qorvelin", 10000);
//     QImage screen = wayland.Screenshot();
//
// sway refuses to run as root. Run by root, the session runs the compositor and every
// program on it as the unprivileged user kUser, which the project's set-up creates; the
// session's folder (its XDG_RUNTIME_DIR and HOME) belongs to that user, and a program is
// copied there first, as the build tree may be out of its reach.

#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

#include "display_session.h"

class WaylandSession : public DisplaySession {
  public:
    static constexpr const char* kUser = "qorvelin-test";

    explicit WaylandSession(QSize screen = QSize(1280, 800));
    ~WaylandSession() override;

    QImage Screenshot() override;
    // A window's id is its node id in sway's tree; its process is the node's pid.
    QString WaitForWindow(const QString& name, int timeoutMs, qint64 pid = 0) override;
    QRect WindowGeometry(const QString& windowId) override;
    QString WindowTitle(const QString& windowId) override;
    // A tiling compositor gives a lone window the whole output: its frame fills the output.
    bool IsMaximised(const QString& windowId) override;
    bool IsFullScreen(const QString& windowId) override;
    // wtype's virtual keyboard, kept a moment before and after the key, or the compositor
    // may never send it; the key goes to the focused window, the only one.
    int PressKey(const QString& windowId, const QString& key) override;

  protected:
    bool Prepare(QProcess& process, const QString& program, const QStringList& arguments) override;

  private:
    bool StartCompositor();
    std::optional<QJsonObject> Node(const std::function<bool(const QJsonObject&)>& wanted);
    std::optional<QJsonObject> Node(const QString& windowId);

    // The user to run as, when not the one running the test.
    struct Account {
        unsigned uid;
        unsigned gid;
    };
    std::optional<Account> runAs_;
    std::unique_ptr<QProcess> compositor_;
};
