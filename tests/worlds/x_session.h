#pragma once

// A private X display: an Xvfb server on a display number nobody holds, with an openbox window
// manager on it; screenshots read straight from the server, and xdotool commands against it.
//
//     XSession x;                              // Xvfb 1280x800x24 on a free display, openbox
//     ASSERT_TRUE(x.IsUp()) << x.Error();
//     QProcess* app = x.Launch(program);       // DISPLAY and QT_QPA_PLATFORM=xcb set
//     const QString id = x.WaitForWindow("Qorvelin", 10000);
//     x.Xdotool({"key", "--window", id, "space"});

#include <QTemporaryFile>

#include <memory>
#include <optional>

#include "display_session.h"

// Xlib's Display, by the name Xlib gives it; its header would bring its macros along.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

class XSession : public DisplaySession {
  public:
    // On failure IsUp() is false and Error() says why.
    explicit XSession(QSize screen = QSize(1280, 800));
    ~XSession() override;

    const QString& Display() const { return display_; }  // ":93"
    QImage Screenshot() override;
    // A window's process is its _NET_WM_PID.
    QString WaitForWindow(const QString& name, int timeoutMs, qint64 pid = 0) override;
    QRect WindowGeometry(const QString& windowId) override;
    QString WindowTitle(const QString& windowId) override;
    // Maximised both ways in its _NET_WM_STATE.
    bool IsMaximised(const QString& windowId) override;
    bool IsFullScreen(const QString& windowId) override;
    // Activates the window, then types the key.
    int PressKey(const QString& windowId, const QString& key) override;

    // xdotool's output, trimmed.
    QString Xdotool(const QStringList& arguments, bool* ok = nullptr);
    // Asks the window manager to close the window, as its title bar's close button does
    // (_NET_CLOSE_WINDOW); the request has gone out to the server when this returns.
    void CloseWindow(const QString& windowId);
    // Whether the mouse pointer's image, as XFIXES reports it, is wholly transparent; no
    // answer if the server cannot tell.
    std::optional<bool> PointerIsBlank();

  private:
    // The atoms of the window's _NET_WM_STATE, e.g. "_NET_WM_STATE_MAXIMIZED_VERT".
    QStringList WindowStates(const QString& windowId);
    bool StartServer();
    bool StartWindowManager();
    bool FramesAWindow();
    void Stop();

    QString display_;
    std::unique_ptr<QProcess> server_;
    // The test's own connection to the server, for screenshots and the pointer's image.
    _XDisplay* connection_ = nullptr;
    std::unique_ptr<QProcess> windowManager_;
    QTemporaryFile openboxConfig_;
};
