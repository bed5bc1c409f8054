// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyEventPoster.h"

#include <QList>
#include <QObject>

#include <memory>

namespace platform::linux_impl {

class SelectionHandover;

// Posts key events through the XTEST extension on the program's own X connection. The paste
// chord's command flag becomes Control here. Modifiers the user still holds would turn the chord
// into another one, so they are released before the key-down and pressed again after the key-up.
// Without an X display (offscreen, Wayland-only) no event can be made.
// Posting may happen on a later turn of the event loop (see the constructor).
class XTestKeyEventPoster final : public KeyEventPoster
{
public:
    // With `handover`, posted events wait until it has seen the selections the program claimed
    // (the paste's text), so the program in front knows what it is pasting when the keys come.
    explicit XTestKeyEventPoster(std::shared_ptr<SelectionHandover> handover = nullptr);
    ~XTestKeyEventPoster() override;

    std::unique_ptr<KeyEventSource> createSource() override;
    std::optional<KeyEvent> createKeyboardEvent(KeyEventSource *source, quint16 virtualKey,
                                                bool keyDown) override;
    void post(const KeyEvent &event) override;

private:
    void postNow(const KeyEvent &event);

    std::shared_ptr<SelectionHandover> m_handover;
    // Events posted while the handover was still waiting, in order.
    QList<KeyEvent> m_held;
    // Gone with the poster, so a wait that ends later posts nothing.
    QObject m_alive;
    // X key codes of the user's modifiers that the last key-down took out of the way.
    QList<quint8> m_releasedModifiers;
    // X key codes of the modifiers the last key-down pressed for its flags.
    QList<quint8> m_pressedModifiers;
};

} // namespace platform::linux_impl
