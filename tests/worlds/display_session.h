#pragma once

// A private display server for tests that run the real program as a user would: the
// program launched on it, screenshots of the whole screen, its window found, measured and
// typed into. XSession serves an X server with a window manager, WaylandSession a Wayland
// compositor. Every call blocks; none needs an event loop. Everything a session started
// ends with it, launched programs first.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class DisplaySession {
  public:
    virtual ~DisplaySession() = default;
    DisplaySession(const DisplaySession&) = delete;
    DisplaySession& operator=(const DisplaySession&) = delete;

    bool IsUp() const { return up_; }
    // Why the session is not up, or why the last call failed.
    const QString& Error() const { return error_; }
    QSize ScreenSize() const { return screen_; }
    // A folder that the programs on the display can write to, which goes with the session.
    QString Folder() const { return folder_.path(); }
    // What programs on the display get: this process's environment, pointed at the display,
    // without a session bus.
    const QProcessEnvironment& Environment() const { return environment_; }

    // Starts `program` on the display, with the variables of `environment` ("NAME=value")
    // besides. The session owns the process and ends it at teardown if it is still running.
    // Returns nullptr (and Error() says why) if it cannot be started, or the session is not up.
    // Its output goes to this process's unless other `channels` are asked for.
    QProcess* Launch(const QString& program, const QStringList& arguments = {},
                     const QStringList& environment = {},
                     QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    // Runs a command on the display to its end: its standard output, `ok` (if given) telling
    // whether it exited with status 0 within `timeoutMs`.
    QByteArray Run(const QString& program, const QStringList& arguments, bool* ok = nullptr,
                   int timeoutMs = 10000);

    // The whole screen as RGB32; a null image (and Error()) if the capture failed.
    virtual QImage Screenshot() = 0;
    // The id of the first visible window whose title matches `name` exactly, once there is
    // one; an empty string if none appears within `timeoutMs`. With a `pid`, only a window of
    // that process counts, for telling several copies of a program apart.
    virtual QString WaitForWindow(const QString& name, int timeoutMs, qint64 pid = 0) = 0;
    // The window's client area on the screen, without its frame; an empty rectangle if it
    // cannot be read.
    virtual QRect WindowGeometry(const QString& windowId) = 0;
    virtual QString WindowTitle(const QString& windowId) = 0;
    // Whether the window manager or compositor has the window maximised, or full screen.
    virtual bool IsMaximised(const QString& windowId) = 0;
    virtual bool IsFullScreen(const QString& windowId) = 0;
    // Presses and releases a key for the window, as a user at the keyboard would: "space",
    // "F11" (the key's name in X11 and XKB). Returns how many ms before its own return the key
    // went out, or -1 if it could not.
    virtual int PressKey(const QString& windowId, const QString& key) = 0;

  protected:
    explicit DisplaySession(QSize screen) : screen_(screen) {}
    // Makes `process` run `program arguments` on the display; false (and Error()) if it cannot.
    virtual bool Prepare(QProcess& process, const QString& program, const QStringList& arguments);
    // Ends the launched programs, then `servers` in turn; the session is then down.
    void Teardown(std::initializer_list<std::unique_ptr<QProcess>*> servers);

    static constexpr int kStartTimeoutMs = 10000;
    static constexpr int kPollMs = 20;

    QSize screen_;
    QString error_;
    bool up_ = false;
    QTemporaryDir folder_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();

  private:
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// The environment `base` with the variables of `environment` ("NAME=value") set.
QProcessEnvironment WithVariables(QProcessEnvironment base, const QStringList& environment);

// Asks a process to end, and makes it end if it does not within a few seconds.
void StopProcess(QProcess& process);

// Whether `found` holds, asked every 20 ms for up to `timeoutMs`.
bool PollUntil(int timeoutMs, const std::function<bool()>& found);
