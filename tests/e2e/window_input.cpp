#include "window_input.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#else
#include <QTest>
#endif

namespace tamselgp::testing {

#ifdef _WIN32

// The key's messages posted to the window's own HWND: the windows platform plugin reads them from the
// message queue and turns them into Qt's key events, shortcuts first, as it does a key the operator presses.
void PressFunctionKey(QWidget& window, Qt::Key key) {
  const auto hwnd = reinterpret_cast<HWND>(window.winId());
  const UINT virtualKey = VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  const auto scanCode = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  const LPARAM down = 1 | (scanCode << 16);                        // one press, not repeated
  const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);  // was down, now released
  PostMessageW(hwnd, WM_KEYDOWN, virtualKey, down);
  PostMessageW(hwnd, WM_KEYUP, virtualKey, up);
}

#else

// Qt Test's key click: a spontaneous key event that tries the window's shortcuts first.
void PressFunctionKey(QWidget& window, Qt::Key key) {
  QTest::keyClick(&window, key);
}

#endif

}  // namespace tamselgp::testing
