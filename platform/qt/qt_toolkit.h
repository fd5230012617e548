// The dialogs, their controls and the message boxes on Qt Widgets. The
// program loads this as a module (see dialogs.h); tests link it directly.
// Only files in this folder include Qt's headers.
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "platform/posix/dialogs.h"

class QWidget;

namespace vx::platform {

// Starts the toolkit on the platform plugin (null: Qt's own choice, or
// QT_QPA_PLATFORM), with the loop's timers and descriptors served by Qt's
// event dispatcher from now on. The loop may be null (tests without one).
// Null, after one line on stderr, when the toolkit cannot start. The one
// toolkit of the process: asking again gives the same one.
DialogToolkit* OpenQtDialogs(LoopCallbacks* loop, const char* platform);

// A dialog's native window, and a control's: a frame's widget is the parent
// of the controls inside it, and a test driver reaches through them to click
// and type.
class QtDialog;
QWidget* WidgetOf(NativeWindow& window);
QWidget* WidgetOf(ControlPeer& control);

}  // namespace vx::platform
