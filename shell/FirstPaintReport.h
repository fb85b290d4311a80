#pragma once
// A sign for whoever measures the start of the program from outside (the
// start-up benchmark): with KORVEX_FIRST_PAINT set in the environment, the
// program writes the line "first page painted" to its standard output once
// the page it opens at start has been painted, and ends then if the value
// is "exit". Without the variable nothing is watched and nothing written.
class QWidget;

namespace FirstPaintReport {

inline constexpr char VARIABLE[] = "KORVEX_FIRST_PAINT";
inline constexpr char LINE[] = "first page painted";

// Watches the page and the widgets in it for their first paint, when the
// environment asks for the report.
void WatchIfAsked(QWidget* page);

} // namespace FirstPaintReport
