#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

#include "stage/pointer_rule.h"

// Hides the mouse pointer over a window and its children once it has stood still for a
// while (kHidePointerAfterMs), and brings it back as soon as the mouse moves over them, as
// presentation programs do. It only watches: the motion goes on to wherever it went before.
// Needs a QApplication.
class IdlePointer : public QObject {
  public:
    explicit IdlePointer(QWidget& window);
    ~IdlePointer() override;
    IdlePointer(const IdlePointer&) = delete;
    IdlePointer& operator=(const IdlePointer&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    QTimer stillness_;
};
