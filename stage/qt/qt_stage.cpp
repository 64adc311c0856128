#include "stage/qt/qt_stage.h"

#include <QApplication>
#include <QTime>

#include "stage/failure_words.h"
#include "stage/qt/failure_report.h"
#include "stage/stage_trace.h"

QtStage::QtStage() : StageCore(ShowWindow::BlankDrawing()), window_(Drawing()) {
    // The program ends when its show is over, also when that is because the window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    panes_.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        panes_.push_back(std::make_unique<CardPaneWidget>(slot, window_));
    }
    connect(&wakeTimer_, &WakeTimer::Timeout, this, [this] { Wake(); });
    connect(&wakeTimer_, &WakeTimer::Failed, this,
            [this](const QString& why) { Fail(why.toStdString()); });
    connect(&window_, &ShowWindow::KeyTyped, this,
            [this](char16_t code) { KeyTyped(code, Now()); });
    connect(&window_, &ShowWindow::CloseRequested, this, [this] { EndShow(Outcome::Ended); });
    connect(&window_, &ShowWindow::FirstPainted, this, &QtStage::OnFirstPainted);
    preparation_.setSingleShot(true);
    connect(&preparation_, &QTimer::timeout, this, &QtStage::PrepareForTheShow);
    exit_.setSingleShot(true);
    connect(&exit_, &QTimer::timeout, this, [this] { QApplication::exit(exitStatus_); });
}

// The panes are the window's children; they go before it.
QtStage::~QtStage() = default;

int QtStage::Play(FormEvents& form) {
    Load(form);
    if (!Ending()) {
        window_.show();
    }
    return QApplication::exec();
}

void QtStage::SetWindowState(int state) {
    if (state == kMaximized) {
        window_.setWindowState(Qt::WindowMaximized);
    }
}

float QtStage::Timer() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0F;
}

ShowClock::Ms QtStage::Now() const {
    return Clock::now().time_since_epoch();
}

// A moment that has passed wakes the show as soon as the event loop has handled what is
// pending, the paint of what was drawn among it.
void QtStage::WakeAt(std::optional<ShowClock::Ms> at) {
    if (at) {
        wakeTimer_.StartAt(Clock::time_point(std::chrono::duration_cast<Clock::duration>(*at)));
    } else {
        wakeTimer_.Stop();
    }
}

void QtStage::StepStarting() {
    screenSaver_.Inhibit();
}

// Once the window is on the screen, the card images are decoded and the session bus is
// connected to while the show waits for its first tick, so that neither holds up a step.
void QtStage::OnFirstPainted() {
    Mark(StageMark::Paint);
    preparation_.start(0);
}

void QtStage::PrepareForTheShow() {
    for (const auto& pane : panes_) {
        pane->PrepareImage();
    }
    screenSaver_.Connect();
}

// --- the end of the show -------------------------------------------------------------------

// A failed show ends once its report has been read.
void QtStage::ShowOver() {
    wakeTimer_.Stop();
    screenSaver_.Release();
    if (ShowOutcome() == Outcome::Ended) {
        ExitSoon(0);
    }
}

void QtStage::SayWhatFailed(const std::string& what) {
    wakeTimer_.Stop();
    const QMessageBox* box = ReportFailure(kStoppedByAnErrorWords, QString::fromLocal8Bit(what));
    if (box != nullptr) {
        connect(box, &QMessageBox::finished, this, [this] { ExitSoon(1); });
    } else {
        ExitSoon(1);
    }
}

void QtStage::ExitSoon(int status) {
    exitStatus_ = status;
    exit_.start(0);
}
