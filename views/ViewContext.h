#pragma once
// What the working views read of the application object, the main frame and
// the engine: the shell supplies them through the engine host, so pages and
// dialogs also run against a stand-in host.
#include "engine/EngineHost.h"
#include "engine/UiTextTable.h"

class CKorvexView;

namespace views {

// The settings of the application object, or nullptr before there is a host.
AppSettings* App();
// The main frame's shared state, or nullptr before there is a host.
MainFrameState* Frame();
// The UI texts of the chosen language (all empty before there is a host).
const UiTextTable& Texts();
// The drive engine, or nullptr.
CKorvexView* Engine();
// Whether the main frame is online, and whether the high-speed set is in use.
bool IsOnline();
bool IsHighSpeed();

} // namespace views
