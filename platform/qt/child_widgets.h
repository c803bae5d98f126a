// The widgets that stand for the controls a window does not paint itself: the status
// panel with the labels on it, the buttons, the status bar, and the progress bars. Only
// the panel takes the mouse (and hands it to the model); the others are drawings of their
// controls that let the mouse through to what lies beneath them.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/qt/control_painter.h"
#include "platform/qt/forwarding_widget.h"

namespace panyon::qt {

class FontSubstitution;

// The status panel and its children: paints its background, caption and labels.
class FrameWidget : public ForwardingWidget {
public:
    FrameWidget(QtBackend& backend, Window& window, Frame& frame, QWidget* parent);
    Frame& frame() const { return frame_; }
    // Repaints the frame when its caption or one of its drawn controls changed.
    void syncFromModel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Frame& frame_;
    std::vector<Control*> drawn_;  // the labels it paints, topmost first
    std::vector<PaintedLook> looks_;
    std::vector<QRect> changedRects_;
    std::string paintedCaption_;
};

// A command button as the style draws a push button, pressed and showing the focus as the
// model says (Toolkit::pressedButton, Window::showsFocus): it takes neither the mouse nor
// the keyboard itself.
class ButtonWidget : public QPushButton {
public:
    ButtonWidget(const CommandButton& button, const QFont& font, QWidget* parent);
    // Repaints the button when the model's look of it changed.
    void syncFromModel();
    bool looksPressed() const { return pressed_; }
    bool showsFocus() const { return focusShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CommandButton& button_;
    bool pressed_ = false;
    bool focusShown_ = false;
};

// A status bar of one sunken panel with its text.
class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(const StatusBar& bar, const QFont& font, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* panel_;
    int panelWidth_;
};

// A progress bar in the classic look: a sunken box filled from the left by Value / Max of
// its length. Painted here rather than by the style, whose blocks leave a thin bar empty
// until it is full and which repaints only when a whole block changes.
class ClassicProgressBar : public QProgressBar {
public:
    explicit ClassicProgressBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The box without its filled part, at the size and scale it is shown.
    const QPixmap& emptyBar();
    QPixmap emptyBar_;
    qint64 emptyBarPalette_ = 0;
};

}  // namespace panyon::qt
